/*
 * Stands in for USB devices behind the usb backend interface: the backend opens a handle, the
 * handle forwards its calls to a shared device, and the device serves descriptors, records vendor
 * requests and bulk writes, and hands out queued input. A vendor request typically queues bytes
 * through QueueIn, which a later bulk read collects. The mutex guards the records and the queue,
 * and is released before the OnVendor and OnBulkOut hooks run.
 */
#include "FakeUsb.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace sim {

std::vector<uint8_t> DeviceDescriptor(uint16_t vendor, uint16_t product, uint8_t numConfigs, uint16_t bcdDevice) {
    // Numbers of two bytes go low byte first, as USB requires: vendor 0x0EFE becomes FE 0E.
    return {18, 1, 0x00, 0x02, 0xFF, 0, 0, 64, uint8_t(vendor), uint8_t(vendor >> 8), uint8_t(product),
            uint8_t(product >> 8), uint8_t(bcdDevice), uint8_t(bcdDevice >> 8), 1, 2, 3, numConfigs};
}

std::vector<uint8_t> InterfaceDescriptor(uint8_t number, uint8_t alt, uint8_t numEndpoints) {
    return {9, 4, number, alt, numEndpoints, 0xFF, 0, 0, 0};
}

std::vector<uint8_t> EndpointDescriptor(uint8_t address, uint8_t attributes, uint16_t maxPacket) {
    return {7, 5, address, attributes, uint8_t(maxPacket), uint8_t(maxPacket >> 8), 0};
}

std::vector<uint8_t> ConfigDescriptor(uint8_t value, uint8_t numInterfaces, const std::vector<uint8_t>& body) {
    // The total covers the 9-byte head and all that follows. One interface with two endpoints
    // gives 9 + 9 + 7 + 7 = 32.
    const size_t total = 9 + body.size();
    std::vector<uint8_t> c(total);
    const uint8_t head[9] = {9, 2, uint8_t(total), uint8_t(total >> 8), numInterfaces, value, 0, 0x80, 50};
    std::copy(head, head + 9, c.begin());
    std::copy(body.begin(), body.end(), c.begin() + 9);
    return c;
}

namespace {
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

FakeUsbDevice::FakeUsbDevice(uint16_t vendor, uint16_t product, std::string n) : name(std::move(n)) {
    deviceDescriptor = DeviceDescriptor(vendor, product, 1);
    // One configuration with a bulk endpoint each way: 0x02 is out, and the top bit makes 0x86 an
    // in endpoint.
    configs.push_back(ConfigDescriptor(
        1, 1, Cat({InterfaceDescriptor(0, 0, 2), EndpointDescriptor(0x02, 2, 512), EndpointDescriptor(0x86, 2, 512)})));
    strings = {u"Maker", u"Instrument", u"0001"};
}

std::vector<VendorRequest> FakeUsbDevice::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::vector<uint8_t>> FakeUsbDevice::BulkWrites() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bulkWrites;
}

void FakeUsbDevice::QueueIn(const std::vector<uint8_t>& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_in.insert(m_in.end(), bytes.begin(), bytes.end());
    }
    // Wakes a reader waiting in Transfer, after the mutex is released so that it can go on at
    // once.
    m_cv.notify_all();
}

usb::Status FakeUsbDevice::Control(uint8_t type, uint8_t req, uint16_t value, uint16_t index, uint8_t* data,
                                   uint16_t len, unsigned timeoutMs, int& transferred) {
    transferred = 0;
    if (type == 0x80 && req == 6) {  // GET_DESCRIPTOR
        std::vector<uint8_t> d;
        // The high byte selects the kind and the low byte the index. 0x0302 asks for string 2,
        // which is strings[1], since string 0 is the list of languages.
        const uint8_t kind = value >> 8, idx = value & 0xFF;
        if (kind == 1) d = deviceDescriptor;
        else if (kind == 2 && idx < configs.size()) d = configs[idx];
        else if (kind == 3 && idx == 0) d = {4, 3, 0x09, 0x04};
        else if (kind == 3 && idx <= strings.size()) {
            const auto& s = strings[idx - 1];
            // Two bytes of head and two for each character: "Maker" takes 12 bytes.
            d = {uint8_t(2 + 2 * s.size()), 3};
            for (char16_t c : s) {
                d.push_back(uint8_t(c));
                d.push_back(uint8_t(c >> 8));
            }
        } else
            return usb::Status::Stall;
        // A shorter request gets the beginning only, so a host can read 9 bytes of a
        // configuration, learn its total length and ask again.
        transferred = static_cast<int>(std::min<size_t>(len, d.size()));
        if (transferred) std::memcpy(data, d.data(), static_cast<size_t>(transferred));
        return usb::Status::Ok;
    }
    // Bits 5 and 6 give the request's type, and 0x40 means vendor. Other requests stall and are
    // not recorded.
    if ((type & 0x60) != 0x40) return usb::Status::Stall;
    VendorRequest r{type, req, value, index, len, {}};
    // Only a request towards the device carries data worth keeping; for an in request the buffer
    // is still to be filled.
    if (!(type & 0x80) && len && data) r.data.assign(data, data + len);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Recorded before the failure switches are looked at, so a test also sees the requests
        // that time out or stall.
        m_requests.push_back(r);
        if (neverComplete) {
            // There is no condition on this wait, so a notification may end it early; the result
            // is Timeout either way.
            m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs));
            return usb::Status::Timeout;
        }
        if (failVendor) return usb::Status::Stall;
    }
    // Called without the mutex, because FakeHead's OnVendor calls QueueIn, which locks it.
    return OnVendor(r, data, transferred);
}

usb::Status FakeUsbDevice::Transfer(uint8_t ep, uint8_t, uint8_t* data, int length, unsigned timeoutMs,
                                    int& transferred) {
    transferred = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Checked before the write is stored, so a stalled write leaves no trace in BulkWrites.
    if (stallBulk) return usb::Status::Stall;
    if (neverComplete) {
        m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs));
        return usb::Status::Timeout;
    }
    if (!(ep & 0x80)) {
        std::vector<uint8_t> bytes(data, data + length);
        m_bulkWrites.push_back(bytes);
        transferred = length;
        lock.unlock();
        OnBulkOut(bytes);
        return usb::Status::Ok;
    }
    // IN: what the device has, up to `length` (a short packet ends the transfer).
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_in.empty(); }))
        return usb::Status::Timeout;
    // With 8 bytes queued, a read of 512 returns 8. With more queued than asked for, the rest
    // waits for the next read.
    const size_t n = std::min<size_t>(static_cast<size_t>(length), m_in.size());
    for (size_t i = 0; i < n; ++i) {
        data[i] = m_in.front();
        m_in.pop_front();
    }
    transferred = static_cast<int>(n);
    return usb::Status::Ok;
}

FakeHead::FakeHead() : FakeUsbDevice(0x0EFE, 0x2001, "ORVA2000 HV2.15A") {}

usb::Status FakeHead::OnVendor(const VendorRequest& r, uint8_t*, int&) {
    // Builds n words, low byte first, and queues them as one block for the bulk read that follows.
    auto words = [this](int n, const std::function<uint16_t(int)>& f) {
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i) {
            uint16_t w = f(i);
            out.push_back(uint8_t(w));
            out.push_back(uint8_t(w >> 8));
        }
        QueueIn(out);
    };
    switch (r.request) {
        case 0xB0: QueueIn(std::vector<uint8_t>(identity, identity + 8)); break;
        case 0xB2: cooler = r.value == 128; break;
        // Arms the next bulk write: if it is exactly 8 bytes long it becomes the new identity.
        case 0xB3: m_expectRecord = true; break;
        case 0xB6:
            words(r.index, [this](int i) {
                // The index counts words, not pairs: 4 words are the first and second value of
                // pair 0, then those of pair 1.
                auto p = pair(i / 2);
                return (i % 2) ? p.second : p.first;
            });
            break;
        case 0xB8: words(r.index, tempWord); break;
        case 0xB9: words(11, photoWord); break;
        default: break;
    }
    return usb::Status::Ok;
}

void FakeHead::OnBulkOut(const std::vector<uint8_t>& bytes) {
    if (m_expectRecord && bytes.size() == 8) std::memcpy(identity, bytes.data(), 8);
    // Cleared by a write of any length, so one request never admits more than one record.
    m_expectRecord = false;
}

FakePhotometer::FakePhotometer() : FakeUsbDevice(0x0EFE, 0x8001, "Photometer") {}

usb::Status FakePhotometer::OnVendor(const VendorRequest& r, uint8_t* data, int& transferred) {
    if (r.bmRequestType & 0x80) {
        // A pattern the tests can predict, wrapping at 256: request 0xFE with length 3 gives FE FF
        // 00.
        for (int i = 0; i < r.length; ++i) data[i] = static_cast<uint8_t>(r.request + i);
        transferred = r.length;
    }
    return usb::Status::Ok;
}

namespace {
// Holds a share of the device, so the device outlives any handle still open on it, and its records
// stay readable after a handle is closed.
class FakeHandle : public usb::BackendDevice {
public:
    explicit FakeHandle(std::shared_ptr<FakeUsbDevice> d) : m_d(std::move(d)) {}
    usb::Status Control(uint8_t type, uint8_t req, uint16_t value, uint16_t index, uint8_t* data, uint16_t len,
                        unsigned timeoutMs, int& transferred) override {
        return m_d->Control(type, req, value, index, data, len, timeoutMs, transferred);
    }
    usb::Status Transfer(uint8_t ep, uint8_t type, uint8_t* data, int length, unsigned timeoutMs,
                         int& transferred) override {
        return m_d->Transfer(ep, type, data, length, timeoutMs, transferred);
    }
    bool Abort(uint8_t) override {
        m_d->Abort();
        return true;
    }
    int AltSetting() override { return m_d->altSetting; }
    uint8_t Address() override { return 7; }
    std::string Name() override { return m_d->name; }
    std::string FriendlyName() override { return "Fake " + m_d->name; }
    uint32_t DriverVersion() override { return 0x01001A00; }
    uint32_t UsbdiVersion() override { return 0x0200; }

private:
    std::shared_ptr<FakeUsbDevice> m_d;
};
}  // namespace

std::unique_ptr<usb::BackendDevice> FakeUsbBackend::Open(int index) {
    // Counts attempts, including those that fail on a bad index or on openFails.
    ++opens;
    if (index < 0 || index >= Count() || m_devices[static_cast<size_t>(index)]->openFails) return nullptr;
    return std::make_unique<FakeHandle>(m_devices[static_cast<size_t>(index)]);
}

}  // namespace sim
