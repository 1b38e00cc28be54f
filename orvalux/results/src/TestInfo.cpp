/*
 * Fills the descriptive text fields of a result from the application profile and writes them back,
 * both driven by one table that ties each profile key to a member and its default. The two
 * CSpecData methods go through the overloads that open the profile themselves.
 */
#include "TestInfo.h"

#include "AppGlobals.h"
#include "SpecData.h"

#include <platform/profile.h>

const TestInfoKey kTestInfoKeys[kTestInfoKeyCount] = {
    {"Model", &CSpecData::m_strModel, "LIGHT"},
    {"Number", &CSpecData::m_strNumber, "N-00000"},
    {"Factory", &CSpecData::m_strFactory, "OSTRELIN"},
    {"T", &CSpecData::m_strT, "25.3"},
    {"H", &CSpecData::m_strH, "65.0"},
    {"Tester", &CSpecData::m_strTester, "TORVEK"},
    {"Remark", &CSpecData::m_strRemark, "---"},
    {"m_strSampleName", &CSpecData::m_strSampleName, ""},
    {"m_strSampleStandard", &CSpecData::m_strSampleStandard, ""},
    {"m_strSampleState", &CSpecData::m_strSampleState, ""},
};

platform::Profile OrvaluxTestInfoProfile() { return OpenAppProfile(); }

void ReadTestInfoDefaults(CSpecData& d, const platform::Profile& profile) {
    for (const TestInfoKey& k : kTestInfoKeys) d.*k.field = profile.GetString(kTestInfoSection, k.key, k.def);
}

void ReadTestInfoDefaults(CSpecData& d) { ReadTestInfoDefaults(d, OrvaluxTestInfoProfile()); }

bool WriteTestInfoDefaults(const CSpecData& d, platform::Profile& profile) {
    bool ok = true;
    // The write stands before "&& ok" so that it runs even after an earlier failure: if Number
    // fails, Factory is still written and the result is false.
    for (const TestInfoKey& k : kTestInfoKeys) ok = profile.WriteString(kTestInfoSection, k.key, d.*k.field) && ok;
    return ok;
}

bool WriteTestInfoDefaults(const CSpecData& d) {
    // The profile needs a name here, as a temporary cannot bind to the non-const reference.
    platform::Profile p = OrvaluxTestInfoProfile();
    return WriteTestInfoDefaults(d, p);
}

void CSpecData::LoadTestInfo() { ReadTestInfoDefaults(*this); }

bool CSpecData::SaveTestInfo() const { return WriteTestInfoDefaults(*this); }
