/*
 * Connects the stored ballast settings with the lamp table of CLampSupply and runs the warm-up.
 * The remembered lamp and power are list positions, held within the loaded table before use.
 * CheckRememberedSettings must accept the values before BallastWarmup, because CheckLimits also
 * stores in the supply what the exchange then sends.
 */
#include "talvex/Ballast.h"

#include "platform/message.h"
#include "platform/profile.h"
#include "platform/profilekeys.h"
#include "talvex/Clock.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

const platform::ProfileKey<BallastSettings> kKeys[] = {
    {"Curr", &BallastSettings::m_fCurr, "%f"}, {"Freq", &BallastSettings::m_fFreq, "%f"},
    {"AutoAdd", &BallastSettings::m_iAutoAdd}, {"Power", &BallastSettings::m_iPower},
    {"Lamp", &BallastSettings::m_iLamp},
};

}  // namespace

void BallastSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<BallastSettings>(p, kBallastSection, kKeys, *this, BallastSettings{});
}

void BallastSettings::Save(platform::Profile& p) const {
    platform::SaveKeys<BallastSettings>(p, kBallastSection, kKeys, *this);
}

// Index 7 of 5 entries becomes 4 and -1 becomes 0. An empty list also gives 0, so callers must
// test for empty before indexing.
int HoldIndex(int index, int count) {
    if (count <= 0 || index < 0) return 0;
    return index >= count ? count - 1 : index;
}

// The pointer leads into supply.m_types and dies when ReadBTsta replaces that table.
const LampEntry* ChosenEntry(const CLampSupply& supply, const BallastSettings& s) {
    if (supply.m_types.empty()) return nullptr;
    const LampType& type = supply.m_types[size_t(HoldIndex(s.m_iLamp, int(supply.m_types.size())))];
    if (type.entries.empty()) return nullptr;
    return &type.entries[size_t(HoldIndex(s.m_iPower, int(type.entries.size())))];
}

int CheckRememberedSettings(CLampSupply& supply, const BallastSettings& s) {
    const LampEntry* e = ChosenEntry(supply, s);
    if (!e) {
        platform::ShowMessage2(g_bEnglish, "未找到btsta.dat文件", "Can't find the btsta.dat file",
                               platform::MsgButtons::Ok, platform::MsgIcon::Info);
        return 0;
    }
    // The entry's rated current is in A, the set current m_fCurr in mA.
    return supply.CheckLimits(e->power, e->current, s.m_fFreq, kOpenVoltage, s.m_fCurr);
}

int BallastWarmup(CLampSupply& supply, const std::atomic<bool>& cancelled) {
    int result = supply.ExchangeRetry();
    Pause(100);
    // A cancel that came as the ballast finished still takes the lamp off.
    if (result == 0 && cancelled) result = 2;
    // Any result but success also sends the stop command, so a failed or stopped warm-up does not
    // leave the lamp burning unattended.
    if (result != 0) supply.StopRetry();
    return result;
}

}  // namespace talvex
