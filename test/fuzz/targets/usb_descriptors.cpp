// The USB descriptor walk: a device whose device, configuration and string
// descriptors come from the input (the three parts split at "\n--\n"), opened
// through the fake backend, its settings and endpoints selected and mapped.
#include "FakeUsb.h"
#include "FuzzSupport.h"
#include "usb/UsbDevice.h"

namespace {

using fuzz::Input;

// Joins byte pairs into UTF-16 units, low byte first: 0x48 0x00 becomes u'H'. The casts to uint8_t
// keep bytes of 0x80 and above from sign-extending into the other half. An odd last byte is
// dropped, and empty input gives an empty string.
std::u16string Utf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(char16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8));
    return out;
}

void RunWalk(Input in) {
    auto parts = fuzz::SplitParts(in, 4);
    // Part 0 becomes the device descriptor, parts 1 and 2 the two configurations. Part 3 serves
    // twice: as the first string and, through its first byte modulo 3, as the device's alternate
    // setting, which so stays within the 0 to 2 that the loops below select.
    auto dev = std::make_shared<sim::FakeUsbDevice>(0x0EFE, 0x2001);
    dev->deviceDescriptor.assign(parts[0].begin(), parts[0].end());
    dev->configs = {std::vector<uint8_t>(parts[1].begin(), parts[1].end()),
                    std::vector<uint8_t>(parts[2].begin(), parts[2].end())};
    dev->strings = {Utf16(parts[3]), u"Head"};
    dev->altSetting = parts[3].empty() ? 0 : uint8_t(parts[3][0]) % 3;
    auto backend = std::make_shared<sim::FakeUsbBackend>();
    backend->Add(dev);
    usb::CUsbDevice usb(backend, false);
    if (!usb.Open(0)) return;
    // Results of the selections are ignored on purpose of coverage: mapping and lookup must also
    // cope with a setting the descriptors don't define. The inner loop asks for one endpoint index
    // past the count.
    for (uint8_t cfg = 0; cfg < 2; ++cfg) {
        usb.SelectConfig(cfg);
        for (uint8_t alt = 0; alt < 3; ++alt) {
            usb.SelectAltSetting(alt);
            usb.MapEndpoints();
            for (int i = 0; i < usb.EndpointCount() + 1; ++i) (void)usb.EndPoint(i);
            (void)usb.LastEndPoint(2, true);
        }
    }
    usb.Close();
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::vector<fuzz::Reader> Table() {
    return {
        {"walk", RunWalk,
         [](fuzz::SeedSink& s) {
             using namespace sim;
             std::vector<uint8_t> body = InterfaceDescriptor(0, 0, 2);
             for (const auto& ep : {EndpointDescriptor(0x02, 2, 512), EndpointDescriptor(0x86, 2, 512)})
                 body.insert(body.end(), ep.begin(), ep.end());
             // Alternate 1 declares one endpoint where alternate 0 declares two, so switching
             // between them changes the endpoint count that the walk sees.
             std::vector<uint8_t> alt = InterfaceDescriptor(0, 1, 1);
             const auto in = EndpointDescriptor(0x81, 3, 64);
             alt.insert(alt.end(), in.begin(), in.end());
             std::vector<uint8_t> two = body;
             two.insert(two.end(), alt.begin(), alt.end());
             s.Add("one", fuzz::JoinParts({AsString(DeviceDescriptor(0x0EFE, 0x2001, 1)),
                                           AsString(ConfigDescriptor(1, 1, body)), "", "H\0e\0a\0d\0"}));
             s.Add("alternates", fuzz::JoinParts({AsString(DeviceDescriptor(0x0EFE, 0x2001, 2)),
                                                  AsString(ConfigDescriptor(1, 1, two)),
                                                  AsString(ConfigDescriptor(2, 1, body)), std::string("\x01", 1)}));
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
