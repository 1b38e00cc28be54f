#pragma once
// What the USB classes need from the system: the instruments present, and
// control, bulk and interrupt transfers on an opened one. The real backend is
// libusb-1.0; tests install a fake one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usb {

enum class Status { Ok, Timeout, Stall, NoDevice, Error };

class BackendDevice {
public:
    virtual ~BackendDevice() = default;
    // A transfer on endpoint 0. `transferred` gets the bytes moved in the data stage.
    virtual Status Control(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex, uint8_t* data,
                           uint16_t wLength, unsigned timeoutMs, int& transferred) = 0;
    // A bulk (type 2) or interrupt (type 3) transfer; the direction is bit 7 of
    // the endpoint address. A transfer that does not complete within timeoutMs
    // is cancelled and reported as Timeout with the bytes moved until then.
    virtual Status Transfer(uint8_t endpoint, uint8_t type, uint8_t* data, int length, unsigned timeoutMs,
                            int& transferred) = 0;
    // Ends whatever is pending on the endpoint.
    virtual bool Abort(uint8_t endpoint) = 0;
    virtual int AltSetting() = 0;  // of interface 0; 0xFF when it cannot be read
    virtual uint8_t Address() = 0;
    virtual std::string Name() = 0;  // the device name (the product string)
    virtual std::string FriendlyName() = 0;
    virtual uint32_t DriverVersion() = 0;
    virtual uint32_t UsbdiVersion() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual int Count() = 0;  // instruments present, 0 to 255
    virtual std::unique_ptr<BackendDevice> Open(int index) = 0;
};

// libusb-1.0, counting the devices of the given vendors (the instruments that
// the udev rule hands to the user).
std::shared_ptr<Backend> MakeLibusbBackend(std::vector<uint16_t> vendors = {0x0EFE});

// The backend that new devices use: libusb unless a test set another.
std::shared_ptr<Backend> DefaultBackend();
void SetDefaultBackend(std::shared_ptr<Backend> backend);

}  // namespace usb
