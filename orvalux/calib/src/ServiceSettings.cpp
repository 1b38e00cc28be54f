/*
 * Ties the fields of three settings structs to named profile keys and loads or saves each struct
 * as one section. Each table is shared by the Load and Save of its struct, so a field added to the
 * table takes part in both directions. Several key names, such as IntTime and PathName, occur in
 * more than one table; the section name is what keeps them apart.
 */
#include "calib/ServiceSettings.h"

#include "platform/profilekeys.h"

namespace calib {

namespace {
using K1 = platform::ProfileKey<Debug1Settings>;
// The key strings are what stored profiles are searched by, so renaming one cuts off the values
// saved under the old name. The casts are there because a pointer to an inherited member has the
// type of the base class that declares it, while the table needs pointers to members of
// Debug1Settings.
const K1 kDebug1Keys[] = {
    {"IntTime", &Debug1Settings::m_fIntTime, "%f"},
    {"AvgN", &Debug1Settings::m_iAvgN},
    {"Line", &Debug1Settings::m_bLine},
    {"Pix", &Debug1Settings::m_iPix},
    {"SetZ", &Debug1Settings::m_bSetZ},
    {"X1", &Debug1Settings::m_iX1},
    {"X2", &Debug1Settings::m_iX2},
    {"m_iPerType", &Debug1Settings::m_iPerType},
    {"m_iPer", &Debug1Settings::m_iPer},
    {"m_iPer2", &Debug1Settings::m_iPer2},
    {"m_iPixSele", static_cast<int Debug1Settings::*>(&Debug1Settings::m_iPixSele)},
    {"m_iPixSele2", static_cast<int Debug1Settings::*>(&Debug1Settings::m_iPixSele2)},
    {"m_fIntTime1", static_cast<float Debug1Settings::*>(&Debug1Settings::m_fIntTime1)},
    {"m_fIntTime2", static_cast<float Debug1Settings::*>(&Debug1Settings::m_fIntTime2)},
    {"m_fIntervalTime", static_cast<float Debug1Settings::*>(&Debug1Settings::m_fIntervalTime)},
    {"PathName", &Debug1Settings::m_strPathName},
};

using K2 = platform::ProfileKey<Debug2Settings>;
// The key StaWL holds m_iLine; the key and the field differ in name but belong together.
const K2 kDebug2Keys[] = {
    {"IntTime", &Debug2Settings::m_fIntTime, "%f"}, {"AvgN", &Debug2Settings::m_iAvgN},
    {"Pix", &Debug2Settings::m_fPix, "%f"},         {"StaWL", &Debug2Settings::m_iLine},
    {"HALF", &Debug2Settings::m_fHalf, "%f"},       {"PathName", &Debug2Settings::m_strPathName},
};

using K3 = platform::ProfileKey<Debug3Settings>;
const K3 kDebug3Keys[] = {
    {"Driver", &Debug3Settings::m_strInfoDriver},
    {"Eprom", &Debug3Settings::m_strInfoEprom},
    {"SoftVer", &Debug3Settings::m_strInfoVer},
};
}  // namespace

void Debug1Settings::Load(const platform::Profile& p) {
    // The last argument is a newly built Debug1Settings, so what is taken from it are the struct's
    // initial values and not what this object held before.
    platform::LoadKeys<Debug1Settings>(p, "Start_Debug1_A", kDebug1Keys, *this, Debug1Settings{});
}
bool Debug1Settings::Save(platform::Profile& p) const {
    return platform::SaveKeys<Debug1Settings>(p, "Start_Debug1_A", kDebug1Keys, *this);
}
void Debug2Settings::Load(const platform::Profile& p) {
    platform::LoadKeys<Debug2Settings>(p, "Start_Debug2_A", kDebug2Keys, *this, Debug2Settings{});
}
bool Debug2Settings::Save(platform::Profile& p) const {
    return platform::SaveKeys<Debug2Settings>(p, "Start_Debug2_A", kDebug2Keys, *this);
}
void Debug3Settings::Load(const platform::Profile& p) {
    // This section has no Start_ prefix, unlike the other two. Load and Save have to spell it
    // alike.
    platform::LoadKeys<Debug3Settings>(p, "Debug3_A", kDebug3Keys, *this, Debug3Settings{});
}
bool Debug3Settings::Save(platform::Profile& p) const {
    return platform::SaveKeys<Debug3Settings>(p, "Debug3_A", kDebug3Keys, *this);
}

}  // namespace calib
