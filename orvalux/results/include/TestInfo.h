#pragma once
// Test information: the texts that describe the sample and the test. Their
// defaults for the next results live in Orvalux's profile, section
// "ORVA_Test Info" (the test time has no key: each result keeps its own).
#include <string>

namespace platform {
class Profile;
}

class CSpecData;

inline constexpr const char* kTestInfoSection = "ORVA_Test Info";

struct TestInfoKey {
    const char* key;
    std::string CSpecData::*field;
    const char* def;
};
inline constexpr int kTestInfoKeyCount = 10;
extern const TestInfoKey kTestInfoKeys[kTestInfoKeyCount];

// Orvalux keeps its profile where the registry key of the program stood.
platform::Profile OrvaluxTestInfoProfile();

// Reads the ten defaults into the record, each with its built-in default.
void ReadTestInfoDefaults(CSpecData& d, const platform::Profile& profile);
void ReadTestInfoDefaults(CSpecData& d);
// Writes the record's ten texts as the new defaults; false when the profile
// cannot be written.
bool WriteTestInfoDefaults(const CSpecData& d, platform::Profile& profile);
bool WriteTestInfoDefaults(const CSpecData& d);
