// Stand-in for the VRN-4000 head's outside library: the reading of each range
// is what the test set, the call's result too; the ranges asked are kept.
#include <cstddef>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
float g_ad[4] = {10000, 10000, 10000, 10000};
int g_result = 1;
std::vector<int> g_ranges;
}  // namespace

// Test control: the readings of ranges 0-3 and the result of every call.
EXPORT void Vrn4Sim_Set(const float* ad, int result) {
    for (int i = 0; i < 4; ++i) g_ad[i] = ad[i];
    g_result = result;
    g_ranges.clear();
}
EXPORT int Vrn4Sim_Calls() { return static_cast<int>(g_ranges.size()); }
EXPORT int Vrn4Sim_Range(int call) { return call >= 0 && call < Vrn4Sim_Calls() ? g_ranges[std::size_t(call)] : -1; }

EXPORT int Vrn4_Read(int range, int zero, float* ad, int* scratch) {
    g_ranges.push_back(range);
    if (range < 0 || range > 3 || zero != 0 || !ad || !scratch) return 0;
    *scratch = 0x5A5A5A5A;
    if (g_result) *ad = g_ad[range];
    return g_result;
}
