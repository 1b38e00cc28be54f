#pragma once
// A fake USB backend: devices described by their descriptors, answering the
// standard descriptor requests, and instruments that answer vendor requests on
// their bulk IN pipe. Every wait ends at the transfer's time-out.
#include "usb/UsbBackend.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct VendorRequest {
    uint8_t bmRequestType, request;
    uint16_t value, index, length;
    std::vector<uint8_t> data;  // what the host sent
};

class FakeUsbDevice {
public:
    FakeUsbDevice(uint16_t vendor, uint16_t product, std::string name = "FakeDevice      ");
    virtual ~FakeUsbDevice() = default;

    // Descriptors (filled with a default of one configuration, interface 0
    // alternate 0 with bulk OUT 0x02 and bulk IN 0x86).
    std::vector<uint8_t> deviceDescriptor;
    std::vector<std::vector<uint8_t>> configs;
    std::vector<std::u16string> strings;  // index 1.. (index 0 is the language list)
    std::string name;
    int altSetting = 0;
    bool openFails = false;

    // Faults.
    bool stallBulk = false;          // every bulk transfer stalls
    bool neverComplete = false;      // bulk and vendor transfers hang until their time-out
    bool failVendor = false;         // vendor requests fail

    std::vector<VendorRequest> Requests();
    std::vector<std::vector<uint8_t>> BulkWrites();
    int Aborts() const { return m_aborts; }
    void QueueIn(const std::vector<uint8_t>& bytes);  // bytes for the bulk IN pipe

    // Called by the backend.
    usb::Status Control(uint8_t type, uint8_t req, uint16_t value, uint16_t index, uint8_t* data, uint16_t len,
                        unsigned timeoutMs, int& transferred);
    usb::Status Transfer(uint8_t ep, uint8_t type, uint8_t* data, int length, unsigned timeoutMs, int& transferred);
    void Abort() { ++m_aborts; }

protected:
    // A vendor request; the default records it. Answers go through QueueIn.
    virtual usb::Status OnVendor(const VendorRequest& r, uint8_t* data, int& transferred) { return usb::Status::Ok; }
    virtual void OnBulkOut(const std::vector<uint8_t>&) {}

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<uint8_t> m_in;
    std::vector<VendorRequest> m_requests;
    std::vector<std::vector<uint8_t>> m_bulkWrites;
    int m_aborts = 0;
};

// The spectroradiometer head 0x0EFE:0x2001.
class FakeHead : public FakeUsbDevice {
public:
    FakeHead();
    uint8_t identity[8] = {'S', 'N', '0', '0', '1', '2', '3', 5};
    // Word pair i of an exposure: (dark, light).
    std::function<std::pair<uint16_t, uint16_t>(int)> pair = [](int i) {
        return std::make_pair(static_cast<uint16_t>(100 + i % 7), static_cast<uint16_t>(1000 + 3 * i));
    };
    std::function<uint16_t(int)> tempWord = [](int) { return uint16_t(20000); };
    std::function<uint16_t(int)> photoWord = [](int i) { return static_cast<uint16_t>(500 + i); };
    bool cooler = false;

protected:
    usb::Status OnVendor(const VendorRequest& r, uint8_t* data, int& transferred) override;
    void OnBulkOut(const std::vector<uint8_t>& bytes) override;
    bool m_expectRecord = false;
};

// The USB photometer 0x0EFE:0x8001: answers control IN reads with a counter.
class FakePhotometer : public FakeUsbDevice {
public:
    FakePhotometer();

protected:
    usb::Status OnVendor(const VendorRequest& r, uint8_t* data, int& transferred) override;
};

class FakeUsbBackend : public usb::Backend {
public:
    void Add(std::shared_ptr<FakeUsbDevice> dev) { m_devices.push_back(std::move(dev)); }
    int Count() override { return static_cast<int>(m_devices.size()); }
    std::unique_ptr<usb::BackendDevice> Open(int index) override;
    int opens = 0;

private:
    std::vector<std::shared_ptr<FakeUsbDevice>> m_devices;
};

// Standard descriptors for tests that build their own devices.
std::vector<uint8_t> DeviceDescriptor(uint16_t vendor, uint16_t product, uint8_t numConfigs, uint16_t bcdDevice = 0x0100);
std::vector<uint8_t> InterfaceDescriptor(uint8_t number, uint8_t alt, uint8_t numEndpoints);
std::vector<uint8_t> EndpointDescriptor(uint8_t address, uint8_t attributes, uint16_t maxPacket);
// A configuration descriptor around `body` (wTotalLength filled in).
std::vector<uint8_t> ConfigDescriptor(uint8_t value, uint8_t numInterfaces, const std::vector<uint8_t>& body);

}  // namespace sim
