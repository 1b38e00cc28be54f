// Stand-in for the V3 spectrometer's USB library: read k of a sample gives
// pixel i the count i + 10 k.
#include <map>
#include <mutex>
#include <string>

// Answers the USB library's calls with computed counts, so a test can tell from the values which
// read they came from. Setting the time starts a new sample, and each data read after it raises
// the counts by 10.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::mutex g_mu;
std::map<std::string, int> g_calls;
int g_reads = 0, g_lastParam = 0;
}  // namespace

EXPORT void SimBwtek_Reset() {
    std::lock_guard<std::mutex> l(g_mu);
    g_calls.clear();
    g_reads = 0;
    g_lastParam = 0;
}
EXPORT int SimBwtek_Calls(const char* name) {
    std::lock_guard<std::mutex> l(g_mu);
    auto it = g_calls.find(name);
    return it == g_calls.end() ? 0 : it->second;
}
EXPORT int SimBwtek_LastTestParam() { return g_lastParam; }

EXPORT int bwtekTestUSB(int, int pixels, int, int, int* param) {
    std::lock_guard<std::mutex> l(g_mu);
    ++g_calls["TestUSB"];
    // A null pointer is recorded as -1.
    g_lastParam = param ? *param : -1;
    return pixels == 2048 ? 1 : -1;
}
EXPORT int bwtekSetTimeUSB(long time, int) {
    std::lock_guard<std::mutex> l(g_mu);
    ++g_calls["SetTimeUSB"];
    // k starts again at 0 here, so the first read after a time change gives pixel i the count i.
    g_reads = 0;
    return int(time);
}
EXPORT int bwtekDataReadUSB(int, unsigned short* buffer, int) {
    std::lock_guard<std::mutex> l(g_mu);
    ++g_calls["DataReadUSB"];
    // The third read gives pixel 5 the count 25. The buffer must hold 2048 values whatever the
    // caller passes.
    for (int i = 0; i < 2048; ++i) buffer[i] = (unsigned short)(i + 10 * g_reads);
    ++g_reads;
    return 2048;
}
