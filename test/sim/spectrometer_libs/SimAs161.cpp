// Stand-in for the V2 spectrometer's library: a simulated 2048-pixel device.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Simulates the spectrometer behind the library's C functions, with a second set of exports
// through which a test sets the scene and reads back what was called. Measure stores the
// integration time, PollScan reports the scan ready at once unless told otherwise, and
// GetScopeData computes the counts from the scene and the stored time. The state is global to the
// loaded library and lasts from test to test until SimAS161_Reset.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr int kPix = 2048;
std::mutex g_mu;
std::map<std::string, int> g_calls;
std::vector<double> g_rate(kPix, 0.0), g_dark(kPix, 0.0);
std::vector<int> g_times, g_triggers;
int g_light = 1, g_initResult = 0, g_neverReady = 0, g_time = 0;

// Takes no lock itself: callers such as AS161_Measure already hold g_mu, which is not recursive.
// Names are counted without the AS161_ prefix, so a test asks for "Measure".
void Count(const char* name) { ++g_calls[name]; }
}  // namespace

EXPORT void SimAS161_Reset() {
    std::lock_guard<std::mutex> l(g_mu);
    g_calls.clear();
    g_times.clear();
    g_triggers.clear();
    std::fill(g_rate.begin(), g_rate.end(), 0.0);
    std::fill(g_dark.begin(), g_dark.end(), 0.0);
    g_light = 1;
    g_initResult = 0;
    g_neverReady = 0;
    g_time = 0;
}
EXPORT void SimAS161_SetScene(const double* rate, const double* dark, int n) {
    std::lock_guard<std::mutex> l(g_mu);
    // Pixels from n on become 0, and values past 2048 are ignored.
    for (int i = 0; i < kPix; ++i) {
        g_rate[size_t(i)] = i < n ? rate[i] : 0.0;
        g_dark[size_t(i)] = i < n ? dark[i] : 0.0;
    }
}
EXPORT void SimAS161_SetLight(int on) { g_light = on; }
EXPORT void SimAS161_SetInitResult(int r) { g_initResult = r; }
EXPORT void SimAS161_SetNeverReady(int on) { g_neverReady = on; }
EXPORT int SimAS161_Calls(const char* name) {
    std::lock_guard<std::mutex> l(g_mu);
    auto it = g_calls.find(name);
    return it == g_calls.end() ? 0 : it->second;
}
EXPORT int SimAS161_Times(int* out, int max) {
    std::lock_guard<std::mutex> l(g_mu);
    for (int i = 0; i < max && i < int(g_times.size()); ++i) out[i] = g_times[size_t(i)];
    // The full count is returned even when max cut the copy: after three measurements, max 2
    // writes two times and returns 3.
    return int(g_times.size());
}
EXPORT int SimAS161_Triggers(int* out, int max) {
    std::lock_guard<std::mutex> l(g_mu);
    for (int i = 0; i < max && i < int(g_triggers.size()); ++i) out[i] = g_triggers[size_t(i)];
    return int(g_triggers.size());
}

// ---- the library's own functions ----
EXPORT int AS161_Init(int, int) {
    Count("Init");
    return g_initResult;
}
EXPORT int AS161_Close() {
    Count("Close");
    return 0;
}
EXPORT int AS161_GetNumPixels(int, int* pixels) {
    Count("GetNumPixels");
    *pixels = kPix;
    return 0;
}
EXPORT int AS161_GetFirmware(char* text, int size) {
    Count("GetFirmware");
    if (size > 0) std::strncpy(text, "SIM-FW 1.0", size_t(size) - 1);
    return 0;
}
EXPORT int AS161_GetDllVersion(char* text, int size) {
    Count("GetDllVersion");
    if (size > 0) std::strncpy(text, "SIM-DLL 1.0", size_t(size) - 1);
    return 0;
}
EXPORT int AS161_Measure(int time, int, int) {
    std::lock_guard<std::mutex> l(g_mu);
    Count("Measure");
    g_time = time;
    g_times.push_back(time);
    return 0;
}
EXPORT int AS161_PollScan() {
    std::lock_guard<std::mutex> l(g_mu);
    Count("PollScan");
    return g_neverReady ? 0 : 1;
}
EXPORT int AS161_GetScopeData(double* data) {
    std::lock_guard<std::mutex> l(g_mu);
    Count("GetScopeData");
    for (int i = 0; i < kPix; ++i) {
        // The time is that of the latest Measure, whenever the light was switched. Dark 100, rate
        // 50 and time 20 give 1100, or 100 with the light off; rate 5000 would give 100100 and is
        // cut to 65535. Before a first Measure the time is 0, which leaves the dark alone.
        const double v = g_dark[size_t(i)] + (g_light ? g_rate[size_t(i)] * g_time : 0.0);
        data[i] = std::min(v, 65535.0);
    }
    return 0;
}
EXPORT int AS161_SetTrigger(int on) {
    std::lock_guard<std::mutex> l(g_mu);
    Count("SetTrigger");
    g_triggers.push_back(on);
    return 0;
}
