// The test page's settings in the profile.
#include "ScanTRSettings.h"

#include "platform/profilekeys.h"

namespace {
// One table serves both Load and Save, so a member added here is read and written under the same
// key. The space in "Test Type" belongs to the key.
const platform::ProfileKey<ScanTRSettings> kKeys[] = {
    {"IntTime2", &ScanTRSettings::intTime, "%f"}, {"DrawType", &ScanTRSettings::drawType},
    {"AveN", &ScanTRSettings::aveN},              {"Test Type", &ScanTRSettings::testType},
    {"Show", &ScanTRSettings::show},              {"LAMP", &ScanTRSettings::lamp},
};
}  // namespace

void ScanTRSettings::Load(const platform::Profile& p) {
    // A default-constructed ScanTRSettings is handed over beside the target.
    platform::LoadKeys<ScanTRSettings>(p, kSection, kKeys, *this, ScanTRSettings{});
}

bool ScanTRSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<ScanTRSettings>(p, kSection, kKeys, *this);
}
