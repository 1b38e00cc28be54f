#pragma once
// USB instruments: the device, its configurations, interfaces (one object per
// alternate setting) and endpoints, built from the descriptors the device
// reports. Transfers go through the backend (libusb-1.0, or a fake in tests).
#include "usb/UsbBackend.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usb {

constexpr uint8_t kDescDevice = 1, kDescConfig = 2, kDescString = 3, kDescInterface = 4, kDescEndpoint = 5;

class CUsbEndPoint {
public:
    CUsbEndPoint(BackendDevice* dev, const uint8_t* descriptor);  // 7 bytes of an endpoint descriptor
    virtual ~CUsbEndPoint() = default;

    // The whole transfer; length in: bytes to move, out: bytes moved.
    virtual bool Transfer(uint8_t* buffer, long& length);
    bool Abort();

    uint8_t bLength = 0, bDescriptorType = 0, Address = 0, Attributes = 0, Interval = 0;
    int MaxPktSize = 0;  // (wMaxPacketSize & 0x7FF) x (1 + extra transactions)
    int PktsPerFrame = 1;
    unsigned TimeOut = 10000;  // ms
    uint32_t UsbdStatus = 0, NtStatus = 0;
    long BytesWritten = 0;
    bool bIn = false;
    bool DirectMethod = true;  // kept for callers; the backend moves the data either way
    Status LastStatus = Status::Ok;

protected:
    BackendDevice* m_dev;
};

class CUsbControlEndPoint : public CUsbEndPoint {
public:
    CUsbControlEndPoint(BackendDevice* dev, int maxPacket);
    bool Transfer(uint8_t* buffer, long& length) override;
    bool Read(uint8_t* buffer, long& length);
    bool Write(uint8_t* buffer, long& length);

    uint8_t Target = 0;   // recipient: 0 device
    uint8_t ReqType = 2;  // 2 vendor, 0 standard
    uint8_t Direction = 0;
    uint8_t ReqCode = 0;
    uint16_t Value = 0, Index = 0;
};

class CUsbIsoEndPoint : public CUsbEndPoint {
public:
    using CUsbEndPoint::CUsbEndPoint;
    bool Transfer(uint8_t* buffer, long& length) override;  // not carried by this backend: fails
};
class CUsbBulkEndPoint : public CUsbEndPoint {
public:
    using CUsbEndPoint::CUsbEndPoint;
};
class CUsbInterruptEndPoint : public CUsbEndPoint {
public:
    using CUsbEndPoint::CUsbEndPoint;
};

class CUsbInterface {
public:
    static constexpr int kSlots = 16;  // slot 0: the control endpoint
    // `data` starts at an interface descriptor; `avail` bytes may be read.
    CUsbInterface(BackendDevice* dev, const uint8_t* data, size_t avail);
    ~CUsbInterface();
    CUsbInterface(const CUsbInterface&) = delete;
    CUsbInterface& operator=(const CUsbInterface&) = delete;

    uint8_t bLength = 0, bDescriptorType = 0, bInterfaceNumber = 0, bAlternateSetting = 0, bNumEndpoints = 0,
            bInterfaceClass = 0, bInterfaceSubClass = 0, bInterfaceProtocol = 0, iInterface = 0;
    std::array<CUsbEndPoint*, kSlots> EndPoints{};  // 1..15 owned
    int EndpointsFound = 0;
    int AltInterfaces = 0;
    size_t TotalLength = 0;
};

class CUsbConfig {
public:
    static constexpr int kMaxInterfaces = 8;
    CUsbConfig(BackendDevice* dev, const uint8_t* data, size_t len);
    ~CUsbConfig();
    CUsbConfig(const CUsbConfig&) = delete;
    CUsbConfig& operator=(const CUsbConfig&) = delete;

    uint8_t bLength = 0, bDescriptorType = 0, bNumInterfaces = 0, bConfigurationValue = 0, iConfiguration = 0,
            bmAttributes = 0, MaxPower = 0;
    uint16_t wTotalLength = 0;
    std::array<CUsbInterface*, kMaxInterfaces> Interfaces{};
    int AltInterfaces = 0;  // interface objects built
};

class CUsbDevice {
public:
    explicit CUsbDevice(std::shared_ptr<Backend> backend = DefaultBackend(), bool openNow = true);
    ~CUsbDevice();  // never throws
    CUsbDevice(const CUsbDevice&) = delete;
    CUsbDevice& operator=(const CUsbDevice&) = delete;

    uint8_t Count();
    bool Open(uint8_t index);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    bool SelectConfig(uint8_t cfg);
    bool SelectAltSetting(uint8_t alt);
    void MapEndpoints();
    uint8_t EndpointCount() const;
    CUsbEndPoint* EndPoint(int i) const;  // 0 = the control endpoint

    // The last endpoint of a kind and direction in the current list (nullptr if none).
    CUsbEndPoint* LastEndPoint(uint8_t type, bool in) const;

    std::string ReadDeviceName() const { return DeviceName; }

    // Identity, as read at Open.
    uint16_t BcdUSB = 0, VendorID = 0, ProductID = 0, BcdDevice = 0;
    uint8_t DevClass = 0, DevSubClass = 0, DevProtocol = 0, MaxPacketSize = 0, NumConfigs = 0;
    std::array<uint8_t, 18> DeviceDescriptor{};
    uint16_t LanguageId = 0;
    std::u16string Manufacturer, Product, SerialNumber;
    std::string DeviceName, FriendlyName;
    uint32_t DriverVersion = 0, UsbdiVersion = 0;
    uint8_t USBAddress = 0;
    uint8_t ConfigValue = 0, ConfigAttrib = 0, MaxPower = 0, IntfcClass = 0, IntfcSubClass = 0, IntfcProtocol = 0;
    uint8_t Interfaces = 0, AltInterfaces = 0;
    uint8_t DevNum = 0, CfgNum = 0, IntfcNum = 0, AltIntfcNum = 0;

    CUsbControlEndPoint* ControlEndPt = nullptr;
    CUsbEndPoint *IsocInEndPt = nullptr, *IsocOutEndPt = nullptr, *BulkInEndPt = nullptr, *BulkOutEndPt = nullptr,
                 *InterruptInEndPt = nullptr, *InterruptOutEndPt = nullptr;
    CUsbConfig* Config(int i) const { return (i >= 0 && i < 2) ? m_configs[i] : nullptr; }
    const std::vector<uint8_t>& RawConfig(int i) const { return m_rawConfigs[i]; }

private:
    bool OpenHandle(uint8_t index);
    void CloseHandle();
    bool GetDescriptor(uint16_t wValue, uint16_t wIndex, uint8_t* buf, uint16_t len, int& got);
    void ReadDeviceDescriptor();
    void ReadLanguages();
    std::u16string ReadString(uint8_t index);
    void ReadConfigDescriptor(int index);

    std::shared_ptr<Backend> m_backend;
    std::unique_ptr<BackendDevice> m_handle;
    std::array<CUsbConfig*, 2> m_configs{};
    std::array<std::vector<uint8_t>, 2> m_rawConfigs;
    std::vector<CUsbEndPoint*> m_endpoints;  // the selected setting's slots, slot 0 the control endpoint
    uint8_t m_devices = 0;
};

}  // namespace usb
