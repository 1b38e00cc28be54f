/*
 * Loads and saves the parameter form through a profile section. Values pass through Stored, a
 * plain struct whose members the key table binds to profile names; ToForm and FromForm convert
 * between it and Parameter. Range checks happen on the way in, not on the way out.
 */
#include "rvzconsole/ViewSettings.h"

#include "platform/profile.h"
#include "platform/profilekeys.h"

namespace rvzconsole {
namespace {

// The stored form as the profile holds it: switches as integers.
struct Stored {
    int m_bCurrentEn = 0, m_bHamonicEn = 0, m_bOuterUSample = 0, m_bVoltageEn = 0, m_bOuterISample = 0;
    int m_iSettingsM = 0, m_iRangeU = 0;
    // The initial values fit together: output frequency 50 lies within 45 to 60, and output
    // voltage 60 within 15 to 220.
    float m_fAlarmCurrent = 2, m_fAlarmPower = 100, m_fFrequenceLow = 45, m_fFrequenceUpper = 60;
    float m_fOuterIFactor = 0, m_fOutputFrequence = 50, m_fOutputVoltage = 60, m_fVoltageLow = 15,
          m_fVoltageUpper = 220;
    std::string m_strSettingsName;
};

// Each row ties a profile key to a Stored member. A new setting needs the member, a row here and a
// line in both ToForm and FromForm; without the row it is neither loaded nor saved. Renaming a key
// string cuts the link to values already stored under the old one.
const platform::ProfileKey<Stored> kKeys[] = {
    {"m_bCurrentEn", &Stored::m_bCurrentEn},         {"m_bHamonicEn", &Stored::m_bHamonicEn},
    {"m_bOuterUSample", &Stored::m_bOuterUSample},   {"m_bVoltageEn", &Stored::m_bVoltageEn},
    {"m_bOuterISample", &Stored::m_bOuterISample},   {"m_iSettingsM", &Stored::m_iSettingsM},
    {"m_iRangeU", &Stored::m_iRangeU},               {"m_fAlarmCurrent", &Stored::m_fAlarmCurrent},
    {"m_fAlarmPower", &Stored::m_fAlarmPower},       {"m_fFrequenceLow", &Stored::m_fFrequenceLow},
    {"m_fFrequenceUpper", &Stored::m_fFrequenceUpper}, {"m_fOuterIFactor", &Stored::m_fOuterIFactor},
    {"m_fOutputFrequence", &Stored::m_fOutputFrequence}, {"m_fOutputVoltage", &Stored::m_fOutputVoltage},
    {"m_fVoltageLow", &Stored::m_fVoltageLow},       {"m_fVoltageUpper", &Stored::m_fVoltageUpper},
    {"m_strSettingsName", &Stored::m_strSettingsName},
};

// The two outer-sample switches become true for any nonzero number, while the other switches are
// assigned directly. The preset name has no place in Parameter and is dropped here.
Parameter ToForm(const Stored& s) {
    Parameter p;
    p.m_bCurrentEn = s.m_bCurrentEn;
    p.m_bHamonicEn = s.m_bHamonicEn;
    p.m_bOuterUSample = s.m_bOuterUSample != 0;
    p.m_bVoltageEn = s.m_bVoltageEn;
    p.m_bOuterISample = s.m_bOuterISample != 0;
    // Indexes of the form's lists: one the lists do not have takes the default.
    p.m_iSettingsM = s.m_iSettingsM >= 0 && s.m_iSettingsM <= 2 ? s.m_iSettingsM : 0;
    // The list has two entries, so a stored 1 stays 1 and anything else, such as 2 or -1, becomes
    // 0.
    p.m_iRangeU = s.m_iRangeU == 1 ? 1 : 0;
    p.m_fAlarmCurrent = s.m_fAlarmCurrent;
    p.m_fAlarmPower = s.m_fAlarmPower;
    p.m_fFrequenceLow = s.m_fFrequenceLow;
    p.m_fFrequenceUpper = s.m_fFrequenceUpper;
    p.m_fOuterIFactor = s.m_fOuterIFactor;
    p.m_fOutputFrequence = s.m_fOutputFrequence;
    p.m_fOutputVoltage = s.m_fOutputVoltage;
    p.m_fVoltageLow = s.m_fVoltageLow;
    p.m_fVoltageUpper = s.m_fVoltageUpper;
    return p;
}

// Indexes are written unchecked; an out-of-range one is corrected only when ToForm reads it back.
Stored FromForm(const Parameter& p, const std::string& name) {
    Stored s;
    s.m_bCurrentEn = p.m_bCurrentEn;
    s.m_bHamonicEn = p.m_bHamonicEn;
    s.m_bOuterUSample = p.m_bOuterUSample ? 1 : 0;
    s.m_bVoltageEn = p.m_bVoltageEn;
    s.m_bOuterISample = p.m_bOuterISample ? 1 : 0;
    s.m_iSettingsM = p.m_iSettingsM;
    s.m_iRangeU = p.m_iRangeU;
    s.m_fAlarmCurrent = p.m_fAlarmCurrent;
    s.m_fAlarmPower = p.m_fAlarmPower;
    s.m_fFrequenceLow = p.m_fFrequenceLow;
    s.m_fFrequenceUpper = p.m_fFrequenceUpper;
    s.m_fOuterIFactor = p.m_fOuterIFactor;
    s.m_fOutputFrequence = p.m_fOutputFrequence;
    s.m_fOutputVoltage = p.m_fOutputVoltage;
    s.m_fVoltageLow = p.m_fVoltageLow;
    s.m_fVoltageUpper = p.m_fVoltageUpper;
    s.m_strSettingsName = name;
    return s;
}

}  // namespace

// Goes through ToForm so that the defaults have one source, the member initialisers of Stored.
Parameter ViewSettings::Defaults() { return ToForm(Stored{}); }

void ViewSettings::Load(const platform::Profile& profile) {
    Stored s;
    // Reads into a local Stored, so the form is replaced in one step with values ToForm has
    // already checked.
    platform::LoadKeys<Stored>(profile, kViewSection, kKeys, s, Stored{});
    form = ToForm(s);
    // Kept in the profile, but the form starts with no preset chosen.
    m_strSettingsName.clear();
}

// The name is saved as it stands now. Since Load clears it, loading and saving straight away does
// not carry the earlier name over.
bool ViewSettings::Save(platform::Profile& profile) const {
    return platform::SaveKeys<Stored>(profile, kViewSection, kKeys, FromForm(form, m_strSettingsName));
}

}  // namespace rvzconsole
