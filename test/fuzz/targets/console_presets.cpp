// RVZConsole's preset file "Settings.dat". A refused file adds nothing to the
// store; a file the store writes reads back to the same presets.
#include "FuzzSupport.h"
#include "rvzconsole/PresetStore.h"

namespace {

using fuzz::Input;
using rvzconsole::Parameter;
using rvzconsole::PresetStore;

Parameter Sample(float volts) {
    Parameter p;
    p.m_iSettingsM = 2;
    p.m_fFrequenceLow = 45, p.m_fFrequenceUpper = 65, p.m_fOutputFrequence = 50;
    p.m_fVoltageLow = 0, p.m_fVoltageUpper = 300, p.m_fOutputVoltage = volts;
    p.m_fAlarmCurrent = 2.5f, p.m_fAlarmPower = 500;
    p.m_iRangeU = 1, p.m_bCurrentEn = 1, p.m_bOuterISample = true;
    return p;
}

void Run(Input in) {
    PresetStore store;
    store.Add(Sample(220), "Temp1");
    const auto before = store.Serialize();
    const int r = store.LoadSettingsFile(fuzz::WriteScratch("Settings.dat", in));
    if (r != 1) {
        fuzz::Check(store.Serialize() == before, "a refused preset file changed the store");
        return;
    }
    // The store as written reads back whole into an empty store (when its
    // count is one a file may hold).
    if (store.Count() > rvzconsole::kMaxFilePresets) return;
    const auto once = store.Serialize();
    PresetStore back;
    fuzz::Check(back.LoadSettingsFile(fuzz::WriteScratch("Settings2.dat", fuzz::Input(once))) == 1,
                "the store's own preset file is refused");
    fuzz::Check(back.Serialize() == once, "presets written and read back differ");
}

std::vector<fuzz::Reader> Table() {
    return {
        {"settings", Run,
         [](fuzz::SeedSink& s) {
             PresetStore store;
             store.Add(Sample(220), "Temp1");
             store.Add(Sample(110), "预设1");
             s.Add("two", store.Serialize());
             s.Add("empty", PresetStore().Serialize());
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
