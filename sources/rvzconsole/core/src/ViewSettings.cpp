#include "rvzconsole/ViewSettings.h"

#include "platform/profile.h"

namespace rvzconsole {
namespace {

struct FloatKey {
    const char* key;
    float Parameter::*member;
};
struct IntKey {
    const char* key;
    int32_t Parameter::*member;
};
struct BoolKey {
    const char* key;
    bool Parameter::*member;
};

constexpr FloatKey kFloats[] = {
    {"m_fAlarmCurrent", &Parameter::m_fAlarmCurrent},       {"m_fAlarmPower", &Parameter::m_fAlarmPower},
    {"m_fFrequenceLow", &Parameter::m_fFrequenceLow},       {"m_fFrequenceUpper", &Parameter::m_fFrequenceUpper},
    {"m_fOuterIFactor", &Parameter::m_fOuterIFactor},       {"m_fOutputFrequence", &Parameter::m_fOutputFrequence},
    {"m_fOutputVoltage", &Parameter::m_fOutputVoltage},     {"m_fVoltageLow", &Parameter::m_fVoltageLow},
    {"m_fVoltageUpper", &Parameter::m_fVoltageUpper},
};
constexpr IntKey kInts[] = {
    {"m_bCurrentEn", &Parameter::m_bCurrentEn}, {"m_bHamonicEn", &Parameter::m_bHamonicEn},
    {"m_bVoltageEn", &Parameter::m_bVoltageEn}, {"m_iSettingsM", &Parameter::m_iSettingsM},
    {"m_iRangeU", &Parameter::m_iRangeU},
};
constexpr BoolKey kBools[] = {
    {"m_bOuterUSample", &Parameter::m_bOuterUSample},
    {"m_bOuterISample", &Parameter::m_bOuterISample},
};
constexpr const char* kNameKey = "m_strSettingsName";

}  // namespace

Parameter ViewSettings::Defaults() {
    Parameter p;
    p.m_fAlarmCurrent = 2;
    p.m_fAlarmPower = 100;
    p.m_fFrequenceLow = 45;
    p.m_fFrequenceUpper = 60;
    p.m_fOuterIFactor = 0;
    p.m_fOutputFrequence = 50;
    p.m_fOutputVoltage = 60;
    p.m_fVoltageLow = 15;
    p.m_fVoltageUpper = 220;
    return p;
}

void ViewSettings::Load(const platform::Profile& profile) {
    const Parameter d = Defaults();
    for (const FloatKey& k : kFloats)
        form.*k.member = static_cast<float>(profile.GetFloat(kViewSection, k.key, d.*k.member));
    for (const IntKey& k : kInts) form.*k.member = profile.GetInt(kViewSection, k.key, d.*k.member);
    for (const BoolKey& k : kBools) form.*k.member = profile.GetInt(kViewSection, k.key, d.*k.member) != 0;
    // Indexes of the form's lists: one the lists do not have takes the default.
    if (form.m_iRangeU < 0 || form.m_iRangeU > 1) form.m_iRangeU = d.m_iRangeU;
    if (form.m_iSettingsM < 0 || form.m_iSettingsM > 2) form.m_iSettingsM = d.m_iSettingsM;
    m_strSettingsName = profile.GetString(kViewSection, kNameKey, "");
    // Kept in the profile, but the form starts with no preset chosen.
    m_strSettingsName.clear();
}

bool ViewSettings::Save(platform::Profile& profile) const {
    bool ok = true;
    for (const IntKey& k : kInts) ok = profile.WriteInt(kViewSection, k.key, form.*k.member) && ok;
    for (const BoolKey& k : kBools) ok = profile.WriteInt(kViewSection, k.key, form.*k.member ? 1 : 0) && ok;
    for (const FloatKey& k : kFloats) ok = profile.WriteFloat(kViewSection, k.key, form.*k.member, "%g") && ok;
    ok = profile.WriteString(kViewSection, kNameKey, m_strSettingsName) && ok;
    return ok;
}

}  // namespace rvzconsole
