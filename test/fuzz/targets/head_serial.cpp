// The spectroradiometer head over its serial line: each of the library's
// commands against a pseudo-terminal that answers from the input.
#include "HeadDevice.h"
#include "OrvaBus.h"
#include "ScriptDevice.h"

namespace {

using fuzz::Input;

// Points the head library at the scripted pseudo-terminal and runs one library command per reader
// against it. Table calls Setup before it builds the readers, since the commands rely on the
// timing, port and baud rate set there. Command then wraps a library call so that the device plays
// the input while the call runs, and turns a list of scripted replies into the seed. Results of
// the calls are dropped: the readers exercise the reply handling and do not judge the values.
void Setup() {
    orvabus::Timing t;
    // An input may leave a command without an answer, so the waits set here are 8 ms at most;
    // longer ones would slow down such runs.
    t.handshakeMs = 4;
    t.addressPauseMs = 0;
    t.replyMs = 8;
    t.filterMs = 8;
    t.blockByteMs = 4;
    t.mode0BaseMs = 8;
    t.mode0PerTimeMs = 0;
    t.afterExposureMs = 0;
    t.triggerMs = 8;
    orvabus::State().timing = t;
    ORVA_GetCommMode(0, fuzz::Device().Path().c_str());
    ORVA_SetCommBaud(115200);
}

// The call and the seed are captured by value because the reader outlives this function. The name
// is captured as a bare pointer, so it must be a string literal or live as long.
template <class Call>
fuzz::Reader Command(const char* name, Call call, std::vector<std::pair<uint8_t, std::string>> seed) {
    return {name, [call](Input in) { fuzz::Device().Run(in, call); },
            [name, seed](fuzz::SeedSink& s) { s.Add(name, fuzz::ScriptDevice::Script(seed)); }};
}

// The head answers its address with the complement, then each command.
const std::string kAck(1, char(0xFF ^ 0x01));

std::vector<fuzz::Reader> Table() {
    Setup();
    return {
        Command("type", [] {
            int fullScale = 0, pixels = 0;
            ORVA_GetType(&fullScale, &pixels, 1);
        }, {{1, kAck}, {0, std::string(8, '\x04')}}),
        Command("temperature", [] {
            float t = 0;
            int ad = 0;
            ORVA_TestTMP(0, 3, &t, &ad);
        }, {{1, kAck}, {0, std::string(6, '\x10')}}),
        Command("serialnumber", [] {
            // As long as the scripted record: seven characters and a final byte 5, with no
            // terminating zero.
            char record[8] = {};
            ORVA_SN_Read(record);
        }, {{1, kAck}, {0, std::string("SN00123\x05", 8)}}),
        Command("cooler", [] { ORVA_SetCool(1); }, {{1, kAck}, {0, std::string(2, '\x01')}}),
        Command("sample", [] {
            std::vector<float> pixels(4096);
            int saturated = 0;
            ORVA_Sample(1, 0, 0, 10, pixels.data(), &saturated);
        }, {{1, kAck}, {0, std::string(2048 + 4, '\x02')}}),
        Command("filter", [] { ORVA_SeleColor(2, 0); }, {{1, kAck}, {0, std::string(2, '\x02')}}),
        Command("photometer", [] {
            float v = 0;
            ORVA_SamplePH(1, &v, 0);
        }, {{1, kAck}, {0, std::string(4, '\x20')}}),
        Command("version", [] {
            char version[64] = {};
            ORVA_GetDriverVer(version, sizeof version);
        }, {{1, kAck}, {0, "V1.0"}}),
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
