/*
 * Turns raw USB descriptors into configurations, interfaces and endpoints, and runs transfers on
 * them through a replaceable backend. CUsbDevice::Open takes a handle, reads the descriptors
 * through it, builds at most two CUsbConfig trees and selects the first, which passes through
 * SelectConfig and SelectAltSetting to MapEndpoints. Interfaces own their endpoints, while the
 * device's endpoint list and its first-of-a-kind pointers only borrow them. Endpoints hold a raw
 * pointer to the opened backend device, so an endpoint pointer must not be used after Close or
 * another Open. The one mutex here covers the default backend, not the state of a device.
 */
#include "usb/UsbDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace usb {

namespace {
std::mutex g_backendMutex;
std::shared_ptr<Backend> g_backend;

// Builds the value byte by byte, so it works at odd offsets and on hosts of either byte order:
// 0x34, 0x12 gives 0x1234. The caller must have checked that two bytes are there.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Creation happens under the lock, so two threads asking first at the same time still share one
// backend.
std::shared_ptr<Backend> DefaultBackend() {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    if (!g_backend) g_backend = MakeLibusbBackend();
    return g_backend;
}

// Only later DefaultBackend calls see the change; a shared_ptr already handed out keeps the
// earlier backend alive. After a null argument the next DefaultBackend call makes a new libusb
// one.
void SetDefaultBackend(std::shared_ptr<Backend> backend) {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    g_backend = std::move(backend);
}

// ---------------------------------------------------------------- endpoints

CUsbEndPoint::CUsbEndPoint(BackendDevice* dev, const uint8_t* d) : m_dev(dev) {
    if (!d) return;
    bLength = d[0];
    bDescriptorType = d[1];
    Address = d[2];
    Attributes = d[3];
    const uint16_t w = Le16(d + 4);
    // Bits 11 and 12 count the extra packets in a microframe and the low 11 bits give the size of
    // one. For w = 0x1400 that is 1 + 2 = 3 packets of 1024 bytes, so MaxPktSize becomes 3072.
    PktsPerFrame = 1 + ((w >> 11) & 3);
    MaxPktSize = (w & 0x7FF) * PktsPerFrame;
    Interval = d[6];
    bIn = (Address & 0x80) != 0;
}

// length is the wanted size on entry and the bytes moved on return, even after a failure, so a
// caller that needs its full amount must compare the two. Refused arguments set it to 0.
bool CUsbEndPoint::Transfer(uint8_t* buffer, long& length) {
    BytesWritten = 0;
    if (!m_dev || length < 0 || (length > 0 && !buffer)) {
        length = 0;
        LastStatus = Status::Error;
        return false;
    }
    int moved = 0;
    // long may be 64 bits wide while the backend takes an int. A larger request is cut to this
    // limit and can still succeed with fewer bytes than asked.
    const int want = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
    LastStatus = m_dev->Transfer(Address, Attributes & 3, buffer, want, TimeOut, moved);
    if (LastStatus == Status::Timeout) m_dev->Abort(Address);  // a transfer never left pending
    // Only a stall has its own code in UsbdStatus and only a timeout has its own in NtStatus;
    // other failures share the general one. A timeout thus gives 0xC0000000 here and 0xC0000120
    // below.
    UsbdStatus = LastStatus == Status::Ok ? 0 : (LastStatus == Status::Stall ? 0xC0000004u : 0xC0000000u);
    NtStatus = LastStatus == Status::Ok ? 0 : (LastStatus == Status::Timeout ? 0xC0000120u : 0xC0000001u);
    length = moved;
    BytesWritten = moved;
    return LastStatus == Status::Ok;
}

bool CUsbEndPoint::Abort() { return m_dev && m_dev->Abort(Address); }

// Isochronous endpoints appear in the endpoint list but refuse every transfer; the zeroed length
// tells the caller that nothing moved.
bool CUsbIsoEndPoint::Transfer(uint8_t*, long& length) {
    length = 0;
    BytesWritten = 0;
    LastStatus = Status::Error;
    return false;
}

// The base gets a null descriptor because endpoint 0 has none on the device. For a control
// endpoint listed in an interface, CUsbInterface overwrites these values afterwards.
CUsbControlEndPoint::CUsbControlEndPoint(BackendDevice* dev, int maxPacket) : CUsbEndPoint(dev, nullptr) {
    bLength = 7;
    bDescriptorType = kDescEndpoint;
    MaxPktSize = maxPacket;
    DirectMethod = false;
}

bool CUsbControlEndPoint::Transfer(uint8_t* buffer, long& length) {
    BytesWritten = 0;
    // The length field of a control request has 16 bits, so anything above 0xFFFF is refused
    // rather than cut by the cast below.
    if (!m_dev || length < 0 || length > 0xFFFF || (length > 0 && !buffer)) {
        length = 0;
        LastStatus = Status::Error;
        return false;
    }
    // Type goes to bits 5 and 6, recipient to the low five bits and direction to bit 7. ReqType 2,
    // Target 0 and Direction 1 give 0x40 | 0x80 = 0xC0, a vendor read from the device.
    const uint8_t bmRequestType =
        static_cast<uint8_t>(((ReqType << 5) & 0x60) | (Target & 0x1F) | ((Direction & 1) << 7));
    int moved = 0;
    LastStatus = m_dev->Control(bmRequestType, ReqCode, Value, Index, buffer, static_cast<uint16_t>(length), TimeOut,
                                moved);
    UsbdStatus = LastStatus == Status::Ok ? 0 : 0xC0000000u;
    NtStatus = LastStatus == Status::Ok ? 0 : 0xC0000001u;
    length = moved;
    BytesWritten = moved;
    return LastStatus == Status::Ok;
}

// Read and Write set Direction themselves, replacing whatever the caller stored; the other request
// fields must be filled in before the call.
bool CUsbControlEndPoint::Read(uint8_t* buffer, long& length) {
    Direction = 1;
    return Transfer(buffer, length);
}

bool CUsbControlEndPoint::Write(uint8_t* buffer, long& length) {
    Direction = 0;
    return Transfer(buffer, length);
}

// ---------------------------------------------------------------- interfaces

CUsbInterface::CUsbInterface(BackendDevice* dev, const uint8_t* d, size_t avail) {
    if (avail < 9 || d[0] < 9) {
        // Too short to be an interface descriptor: no endpoints are read, but a length is still
        // reported so that the caller can step over it.
        TotalLength = (avail >= 2 && d[0] >= 2 && d[0] <= avail) ? d[0] : avail;
        return;
    }
    bLength = d[0];
    bDescriptorType = d[1];
    bInterfaceNumber = d[2];
    bAlternateSetting = d[3];
    bNumEndpoints = d[4];
    bInterfaceClass = d[5];
    bInterfaceSubClass = d[6];
    bInterfaceProtocol = d[7];
    iInterface = d[8];
    // Slot 0 is kept for the device's control endpoint, which leaves kSlots - 1 for the endpoints
    // found here.
    const int wanted = std::min<int>(bNumEndpoints, kSlots - 1);
    size_t off = bLength;
    int skipped = 0;
    while (EndpointsFound < wanted && off + 2 <= avail) {
        const uint8_t len = d[off];
        const uint8_t type = d[off + 1];
        // A length that cannot be right, or that runs past the data, ends the walk.
        if (len < 2 || off + len > avail) break;
        if (type == kDescInterface) break;  // the next interface's descriptors are not ours
        // Seven bytes are needed because the interval is read at offset 6. A shorter endpoint
        // descriptor is counted as skipped, like those of other types.
        if (type == kDescEndpoint && len >= 7) {
            CUsbEndPoint* ep = nullptr;
            switch (d[off + 3] & 3) {
                case 0: ep = new CUsbControlEndPoint(dev, Le16(d + off + 4) & 0x7FF); break;
                case 1: ep = new CUsbIsoEndPoint(dev, d + off); break;
                case 2: ep = new CUsbBulkEndPoint(dev, d + off); break;
                default: ep = new CUsbInterruptEndPoint(dev, d + off); break;
            }
            if ((d[off + 3] & 3) == 0) {
                // Keep the descriptor's own values on a control endpoint of the interface.
                ep->bLength = len;
                ep->Address = d[off + 2];
                ep->Attributes = d[off + 3];
                ep->Interval = d[off + 6];
                ep->bIn = (ep->Address & 0x80) != 0;
            }
            // The increment comes first, so the first endpoint lands in slot 1.
            EndPoints[static_cast<size_t>(++EndpointsFound)] = ep;
        } else if (++skipped > 11) {
            off += len;
            break;
        }
        off += len;
    }
    TotalLength = off;
}

// Starts at 1 because MapEndpoints puts the device's own ControlEndPt in slot 0; deleting it here
// too would free it twice.
CUsbInterface::~CUsbInterface() {
    for (int i = 1; i < kSlots; ++i) delete EndPoints[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------- configurations

CUsbConfig::CUsbConfig(BackendDevice* dev, const uint8_t* d, size_t len) {
    if (len < 9 || d[0] < 9) return;
    bLength = d[0];
    bDescriptorType = d[1];
    wTotalLength = Le16(d + 2);
    bNumInterfaces = d[4];
    bConfigurationValue = d[5];
    iConfiguration = d[6];
    bmAttributes = d[7];
    MaxPower = d[8];
    // Neither the declared nor the received length is enough alone: with 64 declared and 32
    // received, parsing stops at 32.
    const size_t end = std::min<size_t>(wTotalLength, len);
    size_t off = bLength;
    while (off + 2 <= end) {
        const uint8_t l = d[off];
        if (l < 2 || off + l > end) break;
        if (d[off + 1] == kDescInterface && AltInterfaces < kMaxInterfaces) {
            auto* itf = new CUsbInterface(dev, d + off, end - off);
            Interfaces[static_cast<size_t>(AltInterfaces++)] = itf;
            // Jumps past the endpoints the interface consumed. Taking at least l, which is 2 or
            // more here, keeps the loop moving forward.
            off += std::max<size_t>(itf->TotalLength, l);
        } else {
            off += l;
        }
    }
    // Gives each entry the number of alternate settings that share its interface number, itself
    // included: numbers 0, 0, 1 yield 2, 2, 1.
    for (int i = 0; i < AltInterfaces; ++i) {
        int same = 0;
        for (int j = 0; j < AltInterfaces; ++j)
            if (Interfaces[static_cast<size_t>(j)]->bInterfaceNumber == Interfaces[static_cast<size_t>(i)]->bInterfaceNumber)
                ++same;
        Interfaces[static_cast<size_t>(i)]->AltInterfaces = same;
    }
}

CUsbConfig::~CUsbConfig() {
    for (auto* i : Interfaces) delete i;
}

// ---------------------------------------------------------------- device

CUsbDevice::CUsbDevice(std::shared_ptr<Backend> backend, bool openNow) : m_backend(std::move(backend)) {
    if (openNow) Open(0);
}

CUsbDevice::~CUsbDevice() {
    try {
        Close();
    } catch (...) {
    }
}

uint8_t CUsbDevice::Count() {
    if (!m_backend) return 0;
    const int n = m_backend->Count();
    // Indexes are eight bits wide, so 300 devices are reported as 255 and a negative count as 0.
    m_devices = static_cast<uint8_t>(std::clamp(n, 0, 255));
    return m_devices;
}

bool CUsbDevice::OpenHandle(uint8_t index) {
    CloseHandle();
    // Counts again just before indexing, so an index from before a device was unplugged is checked
    // against the present list.
    if (Count() == 0 || index >= m_devices) return false;
    m_handle = m_backend->Open(index);
    if (!m_handle) {
        DevNum = 0;
        return false;
    }
    DevNum = index;
    return true;
}

void CUsbDevice::CloseHandle() { m_handle.reset(); }

bool CUsbDevice::GetDescriptor(uint16_t wValue, uint16_t wIndex, uint8_t* buf, uint16_t len, int& got) {
    got = 0;
    if (!m_handle) return false;
    // A standard GET_DESCRIPTOR request to the device. Success does not mean that len bytes came,
    // so callers must check got as well.
    return m_handle->Control(0x80, 6, wValue, wIndex, buf, len, 5000, got) == Status::Ok;
}

void CUsbDevice::ReadDeviceDescriptor() {
    uint8_t d[18] = {};
    int got = 0;
    // On a failed or short read no field is touched. NumConfigs then stays at the 0 set by Close,
    // so Open reads no configuration and returns false.
    if (!GetDescriptor(0x0100, 0, d, 18, got) || got < 18) return;
    std::memcpy(DeviceDescriptor.data(), d, 18);
    BcdUSB = Le16(d + 2);
    DevClass = d[4];
    DevSubClass = d[5];
    DevProtocol = d[6];
    MaxPacketSize = d[7];
    VendorID = Le16(d + 8);
    ProductID = Le16(d + 10);
    BcdDevice = Le16(d + 12);
    NumConfigs = d[17];
}

void CUsbDevice::ReadLanguages() {
    uint8_t head[2] = {};
    int got = 0;
    // String descriptor 0 lists the language ids. The first read only learns its length, and below
    // 4 bytes there is no room for even one id.
    if (!GetDescriptor(0x0300, 0, head, 2, got) || got < 2 || head[0] < 4) return;
    uint8_t buf[256] = {};
    if (!GetDescriptor(0x0300, 0, buf, head[0], got) || got < 4) return;
    const int n = (std::min<int>(got, buf[0]) - 2) / 2;
    LanguageId = Le16(buf + 2);
    // The first listed language is the fallback, and US English (0x0409) replaces it wherever it
    // stands in the list.
    for (int i = 0; i < n; ++i)
        if (Le16(buf + 2 + 2 * i) == 0x0409) LanguageId = 0x0409;
}

std::u16string CUsbDevice::ReadString(uint8_t index) {
    // Index 0 in a descriptor means that the device has no such string.
    if (index == 0) return {};
    uint8_t head[2] = {};
    int got = 0;
    if (!GetDescriptor(static_cast<uint16_t>(0x0300 + index), LanguageId, head, 2, got) || got < 2 || head[0] < 2)
        return {};
    uint8_t buf[256] = {};
    if (!GetDescriptor(static_cast<uint16_t>(0x0300 + index), LanguageId, buf, head[0], got) || got < 2) return {};
    // The text follows a two-byte header and has no terminator: 10 bytes give (10 - 2) / 2 = 4
    // UTF-16 units. The smaller of the received and declared lengths counts.
    const int chars = (std::min<int>(got, buf[0]) - 2) / 2;
    std::u16string s;
    for (int i = 0; i < chars; ++i) s.push_back(static_cast<char16_t>(Le16(buf + 2 + 2 * i)));
    return s;
}

// Reads the nine-byte header to learn the total length, then the whole block. index must be 0 or
// 1, the two slots held; on failure the slot stays null.
void CUsbDevice::ReadConfigDescriptor(int index) {
    uint8_t head[9] = {};
    int got = 0;
    const uint16_t wValue = static_cast<uint16_t>(0x0200 + index);
    if (!GetDescriptor(wValue, 0, head, 9, got) || got < 9) return;
    const uint16_t total = Le16(head + 2);
    if (total < 9) return;
    std::vector<uint8_t> raw(total);
    if (!GetDescriptor(wValue, 0, raw.data(), total, got) || got < 9) return;
    // Drops the tail that the device did not send, so that its zero bytes are not parsed as
    // descriptors.
    raw.resize(static_cast<size_t>(got));
    m_rawConfigs[static_cast<size_t>(index)] = raw;
    m_configs[static_cast<size_t>(index)] = new CUsbConfig(m_handle.get(), raw.data(), raw.size());
}

// Returns true only when configuration 0 has an interface. If that fails after the handle was
// opened, the handle and the fields already read stay until the next Open or Close.
bool CUsbDevice::Open(uint8_t index) {
    Close();
    if (!OpenHandle(index)) return false;
    // 64 is provisional; the packet size from the device descriptor replaces it below.
    ControlEndPt = new CUsbControlEndPoint(m_handle.get(), 64);
    ReadDeviceDescriptor();
    // Must come before the strings, which are requested in the language chosen here.
    ReadLanguages();
    const uint8_t* d = DeviceDescriptor.data();
    Manufacturer = ReadString(d[14]);
    Product = ReadString(d[15]);
    SerialNumber = ReadString(d[16]);
    USBAddress = m_handle->Address();
    DeviceName = m_handle->Name();
    FriendlyName = m_handle->FriendlyName();
    DriverVersion = m_handle->DriverVersion();
    UsbdiVersion = m_handle->UsbdiVersion();
    for (int i = 0; i < std::min<int>(NumConfigs, 2); ++i) ReadConfigDescriptor(i);
    if (MaxPacketSize) ControlEndPt->MaxPktSize = MaxPacketSize;
    if (m_configs[0] && m_configs[0]->AltInterfaces > 0) {
        SelectConfig(0);
        return true;
    }
    return false;
}

// Can be called repeatedly or on a device never opened, since each pointer is cleared once
// deleted. The borrowed endpoint pointers are cleared too, as their targets went with the
// configurations.
void CUsbDevice::Close() {
    CloseHandle();
    DeviceDescriptor.fill(0);
    for (size_t i = 0; i < 2; ++i) {
        delete m_configs[i];
        m_configs[i] = nullptr;
        m_rawConfigs[i].clear();
    }
    delete ControlEndPt;
    ControlEndPt = nullptr;
    m_endpoints.clear();
    IsocInEndPt = IsocOutEndPt = BulkInEndPt = BulkOutEndPt = InterruptInEndPt = InterruptOutEndPt = nullptr;
    Interfaces = AltInterfaces = 0;
    NumConfigs = 0;
    VendorID = ProductID = 0;
}

// cfg is a position in m_configs, 0 or 1, not the device's own bConfigurationValue.
bool CUsbDevice::SelectConfig(uint8_t cfg) {
    if (cfg > 1 || !m_configs[cfg] || !m_handle) return false;
    CfgNum = cfg;
    const CUsbConfig* c = m_configs[cfg];
    ConfigValue = c->bConfigurationValue;
    ConfigAttrib = c->bmAttributes;
    MaxPower = c->MaxPower;
    Interfaces = c->bNumInterfaces;
    AltInterfaces = static_cast<uint8_t>(c->AltInterfaces);
    IntfcNum = c->AltInterfaces > 0 ? c->Interfaces[0]->bInterfaceNumber : 0;
    // Starts from the alternate setting the handle reports instead of assuming 0, so the endpoint
    // map follows it.
    const int alt = m_handle->AltSetting();
    return SelectAltSetting(static_cast<uint8_t>(alt));
}

// Takes the first entry with this alternate setting, whatever its interface number. AltIntfcNum
// becomes its position in the list: for settings 0, 1, 0, asking for 1 gives position 1. Without a
// match it keeps its value, and the endpoints are mapped from it again.
bool CUsbDevice::SelectAltSetting(uint8_t alt) {
    const CUsbConfig* c = m_configs[CfgNum];
    if (!c) return false;
    bool found = false;
    for (int i = 0; i < c->AltInterfaces; ++i)
        if (c->Interfaces[static_cast<size_t>(i)]->bAlternateSetting == alt) {
            AltIntfcNum = static_cast<uint8_t>(i);
            const CUsbInterface* itf = c->Interfaces[static_cast<size_t>(i)];
            IntfcClass = itf->bInterfaceClass;
            IntfcSubClass = itf->bInterfaceSubClass;
            IntfcProtocol = itf->bInterfaceProtocol;
            found = true;
            break;
        }
    MapEndpoints();
    return found;
}

void CUsbDevice::MapEndpoints() {
    m_endpoints.clear();
    IsocInEndPt = IsocOutEndPt = BulkInEndPt = BulkOutEndPt = InterruptInEndPt = InterruptOutEndPt = nullptr;
    const CUsbConfig* c = m_configs[CfgNum];
    if (!c || c->AltInterfaces == 0 || AltIntfcNum >= c->AltInterfaces) return;
    CUsbInterface* itf = c->Interfaces[AltIntfcNum];
    // Only lent to the interface; Close deletes it through ControlEndPt.
    itf->EndPoints[0] = ControlEndPt;
    m_endpoints.push_back(ControlEndPt);
    for (int i = 1; i <= itf->EndpointsFound; ++i) {
        CUsbEndPoint* ep = itf->EndPoints[static_cast<size_t>(i)];
        if (!ep) continue;
        m_endpoints.push_back(ep);
        // Relies on Open having stored DriverVersion before it selects a configuration.
        if (DriverVersion < 0x01050500) ep->DirectMethod = false;
        CUsbEndPoint** first = nullptr;
        switch (ep->Attributes & 3) {
            case 1: first = ep->bIn ? &IsocInEndPt : &IsocOutEndPt; break;
            case 2: first = ep->bIn ? &BulkInEndPt : &BulkOutEndPt; break;
            case 3: first = ep->bIn ? &InterruptInEndPt : &InterruptOutEndPt; break;
            default: break;
        }
        // The first endpoint of each kind and direction wins; later ones are reached through
        // EndPoint or LastEndPoint.
        if (first && !*first) *first = ep;
    }
}

uint8_t CUsbDevice::EndpointCount() const { return static_cast<uint8_t>(m_endpoints.size()); }

CUsbEndPoint* CUsbDevice::EndPoint(int i) const {
    return (i >= 0 && static_cast<size_t>(i) < m_endpoints.size()) ? m_endpoints[static_cast<size_t>(i)] : nullptr;
}

CUsbEndPoint* CUsbDevice::LastEndPoint(uint8_t type, bool in) const {
    CUsbEndPoint* last = nullptr;
    // Skips the control endpoint at position 0. With bulk IN endpoints 0x81 and 0x82 in that order
    // this returns 0x82, while BulkInEndPt is 0x81; null when none fits.
    for (size_t i = 1; i < m_endpoints.size(); ++i)
        if ((m_endpoints[i]->Attributes & 3) == type && m_endpoints[i]->bIn == in) last = m_endpoints[i];
    return last;
}

}  // namespace usb
