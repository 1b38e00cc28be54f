// Stand-in for the MX-100 controller library: a controller with a set point
// that the temperature follows at once, a call log, and switches that make a
// chosen function fail.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::mutex g_mutex;
std::string g_log;
bool g_fail[13] = {};
float g_set = 25.0f;
int g_on = 0;

int Call(int ordinal, const std::string& args) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_log.empty()) g_log += ' ';
    g_log += std::to_string(ordinal) + args;
    return g_fail[ordinal] ? 0 : 1;
}
// "(a)" or "(a,b)", the arguments of a call as the log shows them.
std::string Args(int a) {
    char b[32];
    std::snprintf(b, sizeof b, "(%d)", a);
    return b;
}
std::string Args(int a, int c) {
    char b[48];
    std::snprintf(b, sizeof b, "(%d,%d)", a, c);
    return b;
}
std::string F(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "(%d)", static_cast<int>(v * 100 + (v >= 0 ? 0.5f : -0.5f)));
    return b;
}
}  // namespace

extern "C" {
int MX100_SetTemp(float t) {
    int r = Call(1, F(t));
    if (r) g_set = t;
    return r;
}
int MX100_ReadTemp(float* t, float* a, float* b) {
    *t = g_on ? g_set : 25.0f;
    *a = *b = 0;
    return Call(2, "");
}
int MX100_ReadSecond(float* s) {
    *s = 1.5f;
    return Call(3, "");
}
int MX100_Control(int on) {
    int r = Call(4, Args(on));
    if (r) g_on = on;
    return r;
}
int MX100H_SetTemp(float t) {
    int r = Call(5, F(t));
    if (r) g_set = t;
    return r;
}
int MX100H_ReadTemp(float* s, float* t) {
    *s = 2.5f;
    *t = g_on ? g_set : 25.0f;
    return Call(6, "");
}
int MX100H_Control(int on) {
    int r = Call(7, Args(on));
    if (r) g_on = on;
    return r;
}
int MX100_Setup(int a, int b) { return Call(9, Args(a, b)); }
int MX100_OpenPort(int port, int baud) {
    return Call(10, Args(port, baud));
}
int MX100_Take() { return Call(11, ""); }
int MX100_Release() { return Call(12, ""); }

// Controls of the stand-in.
void MX100Sim_Reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
    std::memset(g_fail, 0, sizeof g_fail);
    g_on = 0;
    g_set = 25.0f;
}
void MX100Sim_SetFail(int ordinal, int fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (ordinal >= 0 && ordinal < 13) g_fail[ordinal] = fail != 0;
}
int MX100Sim_Log(char* buffer, int size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", g_log.c_str());
    g_log.clear();
    return static_cast<int>(std::strlen(buffer));
}
}
