// The USB instruments through libusb-1.0.
//
// The instruments of the system are the devices of the maker's vendor id; the
// udev rule in data/udev gives them to the user. Only those count, so a machine
// full of other USB devices still reports "no instrument".
//
// Facts of the Windows driver that have no Linux meaning are given these values:
//   device name     the product string (the head's version text is taken from it)
//   friendly name   manufacturer and product strings
//   driver version  the libusb version, packed as major.minor.micro.nano bytes
//   USBDI version   bcdUSB of the device
#include "usb/UsbBackend.h"

#include <libusb.h>

#include <algorithm>
#include <mutex>

namespace usb {
namespace {

Status FromLibusb(int r) {
    switch (r) {
        case LIBUSB_SUCCESS: return Status::Ok;
        case LIBUSB_ERROR_TIMEOUT: return Status::Timeout;
        case LIBUSB_ERROR_PIPE: return Status::Stall;
        case LIBUSB_ERROR_NO_DEVICE: return Status::NoDevice;
        default: return r >= 0 ? Status::Ok : Status::Error;
    }
}

class LibusbDevice : public BackendDevice {
public:
    LibusbDevice(std::shared_ptr<libusb_context> ctx, libusb_device_handle* h) : m_ctx(std::move(ctx)), m_h(h) {
        libusb_set_auto_detach_kernel_driver(m_h, 1);
        m_claimed = libusb_claim_interface(m_h, 0) == LIBUSB_SUCCESS;
        libusb_get_device_descriptor(libusb_get_device(m_h), &m_desc);
    }
    ~LibusbDevice() override {
        if (m_claimed) libusb_release_interface(m_h, 0);
        libusb_close(m_h);
    }

    Status Control(uint8_t type, uint8_t req, uint16_t value, uint16_t index, uint8_t* data, uint16_t len,
                   unsigned timeoutMs, int& transferred) override {
        transferred = 0;
        int r = libusb_control_transfer(m_h, type, req, value, index, data, len, timeoutMs);
        if (r >= 0) {
            transferred = r;
            return Status::Ok;
        }
        return FromLibusb(r);
    }

    Status Transfer(uint8_t ep, uint8_t type, uint8_t* data, int length, unsigned timeoutMs,
                    int& transferred) override {
        transferred = 0;
        int r = LIBUSB_ERROR_NOT_SUPPORTED;
        // libusb cancels a transfer that runs past its time-out before returning.
        if (type == 2) r = libusb_bulk_transfer(m_h, ep, data, length, &transferred, timeoutMs);
        else if (type == 3) r = libusb_interrupt_transfer(m_h, ep, data, length, &transferred, timeoutMs);
        return FromLibusb(r);
    }

    bool Abort(uint8_t) override { return true; }  // nothing stays pending after a synchronous transfer

    int AltSetting() override {
        uint8_t alt = 0xFF;
        int r = libusb_control_transfer(m_h, 0x81, LIBUSB_REQUEST_GET_INTERFACE, 0, 0, &alt, 1, 1000);
        return r == 1 ? alt : 0xFF;
    }
    uint8_t Address() override { return libusb_get_device_address(libusb_get_device(m_h)); }
    std::string Name() override { return Text(m_desc.iProduct); }
    std::string FriendlyName() override {
        std::string m = Text(m_desc.iManufacturer), p = Text(m_desc.iProduct);
        return m.empty() ? p : (p.empty() ? m : m + " " + p);
    }
    uint32_t DriverVersion() override {
        const libusb_version* v = libusb_get_version();
        return (uint32_t(v->major & 0xFF) << 24) | (uint32_t(v->minor & 0xFF) << 16) | (uint32_t(v->micro & 0xFF) << 8) |
               (v->nano & 0xFF);
    }
    uint32_t UsbdiVersion() override { return m_desc.bcdUSB; }

private:
    std::string Text(uint8_t index) {
        if (!index) return {};
        unsigned char buf[256] = {};
        int r = libusb_get_string_descriptor_ascii(m_h, index, buf, sizeof buf);
        return r > 0 ? std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(r)) : std::string();
    }

    std::shared_ptr<libusb_context> m_ctx;
    libusb_device_handle* m_h;
    bool m_claimed = false;
    libusb_device_descriptor m_desc{};
};

class LibusbBackend : public Backend {
public:
    explicit LibusbBackend(std::vector<uint16_t> vendors) : m_vendors(std::move(vendors)) {
        libusb_context* ctx = nullptr;
        if (libusb_init(&ctx) == LIBUSB_SUCCESS) m_ctx.reset(ctx, [](libusb_context* c) { libusb_exit(c); });
    }

    int Count() override { return static_cast<int>(List().size()); }

    std::unique_ptr<BackendDevice> Open(int index) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ctx) return nullptr;
        libusb_device** list = nullptr;
        ssize_t n = libusb_get_device_list(m_ctx.get(), &list);
        std::unique_ptr<BackendDevice> out;
        int seen = 0;
        for (ssize_t i = 0; i < n; ++i) {
            if (!Ours(list[i])) continue;
            if (seen++ != index) continue;
            libusb_device_handle* h = nullptr;
            if (libusb_open(list[i], &h) == LIBUSB_SUCCESS) out = std::make_unique<LibusbDevice>(m_ctx, h);
            break;
        }
        if (n >= 0) libusb_free_device_list(list, 1);
        return out;
    }

private:
    bool Ours(libusb_device* d) const {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(d, &desc) != LIBUSB_SUCCESS) return false;
        return std::find(m_vendors.begin(), m_vendors.end(), desc.idVendor) != m_vendors.end();
    }

    std::vector<int> List() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> ours;
        if (!m_ctx) return ours;
        libusb_device** list = nullptr;
        ssize_t n = libusb_get_device_list(m_ctx.get(), &list);
        for (ssize_t i = 0; i < n && ours.size() < 255; ++i)
            if (Ours(list[i])) ours.push_back(static_cast<int>(i));
        if (n >= 0) libusb_free_device_list(list, 1);
        return ours;
    }

    std::vector<uint16_t> m_vendors;
    std::shared_ptr<libusb_context> m_ctx;
    std::mutex m_mutex;
};

}  // namespace

std::shared_ptr<Backend> MakeLibusbBackend(std::vector<uint16_t> vendors) {
    return std::make_shared<LibusbBackend>(std::move(vendors));
}

}  // namespace usb
