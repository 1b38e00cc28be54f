// Exchanges with the instruments that the protocols and the engine's station
// code hold themselves: the AC sources' and supplies' letter protocols, the
// source meter's text lines, the photometer, the external test box and the
// spectrometer's serial link, each against a pseudo-terminal that answers
// from the input (the replies' decoders have their own target).
#include "ExTestBox.h"
#include "ScriptDevice.h"
#include "Serial.h"
#include "SerialSpectrometer.h"
#include "gvk/Gvk.h"
#include "hlx/Hlx.h"
#include "keithley/Keithley.h"
#include "plk.h"
#include "plk_testing.h"
#include "rvz/Rvz.h"
#include "zj/Zj.h"

namespace {

using fuzz::Input;
using Replies = std::vector<std::pair<uint8_t, std::string>>;

constexpr const char* kPort = "COM9";  // the ports profile points it at the device

// A port form of the protocols with their own waits at a hundredth.
Serial& Port() {
    static Serial* serial = [] {
        auto* s = new Serial(Serial::SupplyForm());
        s->SetTimeScale(0.01);
        return s;
    }();
    return *serial;
}

void Setup() {
    const std::string ports = std::string("[Ports]\nCOM9=") + fuzz::Device().Path() + "\n";
    Serial::SetPortsProfile(fuzz::WriteScratch("ports.ini", ports));
    plk_SetTimeScale(0.01);
}

template <class Call>
fuzz::Reader Exchange(const char* name, Call call, Replies seed) {
    return {name, [call](Input in) { fuzz::Device().Run(in, call); },
            [seed](fuzz::SeedSink& s) { s.Add("reply", fuzz::ScriptDevice::Script(seed)); }};
}

std::string Ack(char letter) { return std::string(1, char(~uint8_t(letter))); }

std::vector<fuzz::Reader> Table() {
    Setup();
    return {
        Exchange("hlx", [] {
            hlx::Reading r;
            hlx::Read(Port(), kPort, "68", r);
        }, {{1, Ack(0x44)}, {2, Ack('B') + std::string(hlx::kReadingBytes, '1')}}),
        Exchange("zj", [] {
            zj::Reading r;
            zj::Set(Port(), kPort, zj::kAddress, false, 12.5f, 0.35f, {0, 20, 100, nullptr}, &r);
        }, {{1, Ack(100)}, {1, Ack('V')}, {10, "12.500:0.3500."}}),
        Exchange("gvk", [] {
            gvk::Coefficients c{};
            gvk::Upload(Port(), kPort, "67", c);
        }, {{1, Ack(67)}, {2, Ack('U') + std::string(gvk::kBlockBytes, '\x10')}}),
        Exchange("rvz", [] {
            rvz::Reading r;
            rvz::ReadValues(Port(), rvz::Line{kPort, rvz::kAddress, rvz::kBaud}, r);
        }, {{1, Ack(27)}, {1, Ack('R') + std::string("N220.0 1.000 220.0 1.000 ")}}),
        Exchange("keithley", [] {
            float v = 0;
            keithley::OutputOn(Port(), kPort, v);
        }, {{5, "0,\"No error\"\r\n"}, {5, "+1.2345E-02\r\n"}}),
        Exchange("lumo", [] {
            float v = 0;
            plk_INS_LUMO2000Z(kPort, 1, &v, 0, nullptr, 1);
        }, {{1, Ack(0x31)}, {0, std::string(8, '\x20')}}),
        Exchange("testbox", [] {
            CExTestBox box(nullptr);
            box.SetTimeScale(0.01);
            uint8_t in = 0;
            box.ReadIO(kPort, &in);
            box.WriteIO(kPort, 0x55);
        }, {{1, Ack(53)}, {6, std::string("\x01\x02\x03", 3)}}),
        Exchange("serialspec", [] {
            CSerialSpec link;
            link.SetTiming({5, 5});
            if (!link.Open(kPort, 115200)) return;
            std::vector<float> pixels(CSerialSpec::kPixels);
            link.ReadSpectrum(1, 1, pixels.data());
        }, {{1, "K"}, {1, "K"}, {1, std::string(2 * CSerialSpec::kPixels, '\x01')}}),
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
