/*
 * Offers one globally held USB device as plain C calls that answer 1 or 0. USB_Open searches the
 * devices and keeps the match, the transfer calls look up their endpoint on it each time, and
 * USB_Close releases it. A nonzero skip makes opening and closing succeed without using the
 * device, while transfers return 0. Nothing locks the shared object, so callers must not overlap
 * their calls.
 */
#include "UsbLink.h"

#include "usb/UsbDevice.h"

#include <cstring>
#include <memory>

namespace {

// The library's one link object, alive from load to unload.
class CUsbLink {
public:
    virtual ~CUsbLink() = default;
    int m_iSkip = 0;
    std::unique_ptr<usb::CUsbDevice> m_pDevice;
};

CUsbLink g_UsbLink;

}  // namespace

extern "C" {

int USB_Open(int skip, int productId, int vendorId) {
    g_UsbLink.m_iSkip = skip;
    if (skip) return 1;
    auto dev = std::make_unique<usb::CUsbDevice>(usb::DefaultBackend(), true);
    const int n = dev->Count();
    for (int i = 0; i < n; ++i) {
        // One object tries every index, as each Open closes the candidate before it. The ids are
        // compared only after Open succeeds, because it is what fills them.
        if (dev->Open(static_cast<uint8_t>(i)) && dev->VendorID == static_cast<uint16_t>(vendorId) &&
            dev->ProductID == static_cast<uint16_t>(productId)) {
            g_UsbLink.m_pDevice = std::move(dev);
            return 1;
        }
    }
    // A search without a match also drops the device held from an earlier call.
    g_UsbLink.m_pDevice.reset();
    return 0;
}

int USB_Close(void) {
    if (g_UsbLink.m_iSkip) return 1;
    if (g_UsbLink.m_pDevice) {
        g_UsbLink.m_pDevice->Close();
        g_UsbLink.m_pDevice.reset();
    }
    return 1;
}

int USB_Input(unsigned char* buffer, long length) {
    usb::CUsbDevice* dev = g_UsbLink.m_pDevice.get();
    if (g_UsbLink.m_iSkip || !dev || !buffer || length < 0) return 0;
    usb::CUsbEndPoint* ep = dev->LastEndPoint(2, true);
    if (!ep) return 0;
    ep->TimeOut = 100000;
    long moved = length;
    // Transfer overwrites moved with the real count, so 32 bytes for a request of 64 give 0 even
    // though the transfer itself succeeded.
    return (ep->Transfer(buffer, moved) && moved == length) ? 1 : 0;
}

int USB_Output(unsigned char* buffer, long length) {
    usb::CUsbDevice* dev = g_UsbLink.m_pDevice.get();
    if (g_UsbLink.m_iSkip || !dev || (!buffer && length > 0)) return 0;
    usb::CUsbEndPoint* ep = dev->LastEndPoint(2, false);
    if (!ep) return 0;
    // The instrument takes 7-byte blocks; never read past the caller's bytes.
    uint8_t block[7] = {};
    // A length of 3 sends those three bytes and four zeros; a length of 0 or less sends seven
    // zeros.
    if (length > 0) std::memcpy(block, buffer, static_cast<size_t>(length < 7 ? length : 7));
    ep->TimeOut = 100000;
    long moved = 7;
    return ep->Transfer(block, moved) ? 1 : 0;
}

int USB_CM(int request, int value, int index, int dirIn, long length, unsigned char* buffer) {
    usb::CUsbDevice* dev = g_UsbLink.m_pDevice.get();
    if (g_UsbLink.m_iSkip || !dev || !dev->ControlEndPt) return 0;
    if (length < 0 || length > 0xFFFF || (length > 0 && !buffer)) return 0;
    usb::CUsbControlEndPoint* ep = dev->ControlEndPt;
    ep->Target = 0;
    ep->ReqType = 2;
    ep->Direction = dirIn ? 1 : 0;
    // Only the low eight bits are sent: request 0x1B2 goes out as 0xB2. Value and Index keep their
    // low 16 bits.
    ep->ReqCode = static_cast<uint8_t>(request & 0xFF);
    ep->Value = static_cast<uint16_t>(value & 0xFFFF);
    ep->Index = static_cast<uint16_t>(index & 0xFFFF);
    long len = length;
    if (dirIn == 1) {
        ep->TimeOut = 2000;
        return ep->Read(buffer, len) ? 1 : 0;
    }
    return ep->Write(buffer, len) ? 1 : 0;
}

}  // extern "C"
