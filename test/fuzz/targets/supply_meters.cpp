// SupplyLib's readings of its 25 kinds of power meter, ballast and source,
// each against a pseudo-terminal that answers from the input. A failed
// reading reports failure (1) and leaves the caller's values as they were.
#include <cstring>

#include "ScriptDevice.h"
#include "Serial.h"
#include "SupplyLib.h"
#include "SupplyLib_testing.h"
#include "SupplyTypes.h"

namespace {

using fuzz::Input;

void RunType(const sim::TypeSpec& t, Input in) {
    fuzz::Device().Run(in, [&] {
        int kind = -7;
        float v[8];
        for (float& x : v) x = -1.0f;
        const int failed = SupplyLib_GetPower("COM9", t.name, kind, v[0], v[1], v[2], v[3], v[4], v[5],
                                              v[6], v[7], nullptr, 0);
        if (failed) {
            // The kind is told from the type name alone, whatever the meter answered.
            bool kept = true;
            for (float x : v) kept = kept && x == -1.0f;
            fuzz::Check(kept, "a failed reading changed the caller's values");
        }
    });
}

void SeedType(const sim::TypeSpec& t, fuzz::SeedSink& sink) {
    // The complement of the first byte the program sends, then a block of
    // digits as long as the type reads.
    const uint8_t first = t.address >= 0 ? uint8_t(t.address) : t.command;
    const std::string block(size_t(t.length > 0 ? t.length : 16), '1');
    sink.Add("reply", fuzz::ScriptDevice::Script({{1, std::string(1, char(~first))}, {0, block}}));
    sink.Add("late", fuzz::ScriptDevice::Script({{1, std::string(1, char(~first))}, {1, block}}));
}

// The meters are read on "COM9", which the ports profile points at the device.
void Setup() {
    const std::string ini = fuzz::WriteScratch("ports.ini", "[Ports]\nCOM9=" + fuzz::Device().Path() + "\n");
    Serial::SetPortsProfile(ini);
    SupplyLib_SetTimeScale(0.002);
}

std::vector<fuzz::Reader> Table() {
    Setup();
    std::vector<fuzz::Reader> table;
    for (const sim::TypeSpec& t : sim::SupplyTypes())
        table.push_back({t.name, [&t](Input in) { RunType(t, in); }, [&t](fuzz::SeedSink& s) { SeedType(t, s); }});
    return table;
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
