/*
 * Answers GPIB library calls from one bus held in memory. The device calls lock g_mutex, log their
 * arguments and report through Finish, which sets the three status globals. ibdev opens the
 * device, ibwrt turns a known query into a pending answer, and ibrd hands that answer out in one
 * or more pieces. The fault chosen by the control calls decides where this path breaks.
 */
#include "GpibStandin.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
int ibsta = 0;
int iberr = 0;
int ibcnt = 0;
}

namespace {

constexpr int kErr = 0x8000;
constexpr int kEnd = 0x2000;
constexpr int kCmpl = 0x0100;
constexpr int kEdvr = 0, kEnol = 2, kEabo = 6, kEneb = 7;
const char* const kIdentity = "SIMULATED,POWER METER,0,1.00";
const char* const kValueQuery = ":MEASURE:NORMAL:ITEM:PRESET NORMAL;:MEASURE:NORMAL:VALUE?";

struct Bus {
    int boards = 1;
    bool noBoard = false;
    int meterAddress = 1;
    int fault = kGpibSimNone;
    std::string values = "219.8,0.452,98.7";
    int nextUd = 1;
    int openUd = -1, openPad = -1;
    std::string pending;  // the answer waiting to be read
    // gpibsim_Log returns a pointer into logCopy, so calls logged later do not move the text under
    // the reader; the next gpibsim_Log or gpibsim_Configure does replace it.
    std::string log, logCopy;
};

std::mutex g_mutex;
Bus g_bus;

// Sets the globals and returns the same status, so a call can end with "return Finish(...)".
// Callers hold g_mutex.
int Finish(int sta, int err, int cnt) {
    ibsta = sta;
    iberr = err;
    ibcnt = cnt;
    return sta;
}

void Log(const std::string& line) { g_bus.log += line + "\n"; }

// One descriptor is open at a time: a newer ibdev makes the older one invalid, and -1 in openUd
// matches nothing because ud must be positive.
bool Valid(int ud) { return ud > 0 && ud == g_bus.openUd; }

}  // namespace

extern "C" {

void gpibsim_Configure(int boards, int noBoard, int meterAddress, int fault, const char* values) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A fresh Bus also closes the open descriptor and restarts the numbering at 1.
    g_bus = Bus{};
    g_bus.boards = boards;
    g_bus.noBoard = noBoard != 0;
    g_bus.meterAddress = meterAddress;
    g_bus.fault = fault;
    if (values) g_bus.values = values;
    Finish(0, 0, 0);
}

void gpibsim_SetFault(int fault) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_bus.fault = fault;
}

const char* gpibsim_Log() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_bus.logCopy = g_bus.log;
    return g_bus.logCopy.c_str();
}

int ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int ud = -1;
    if (g_bus.noBoard) Finish(kErr, kEneb, 0);
    else if (board < 0 || board >= g_bus.boards) Finish(kErr, kEdvr, 0);
    else {
        ud = g_bus.nextUd++;
        g_bus.openUd = ud;
        g_bus.openPad = pad;
        g_bus.pending.clear();
        Finish(kCmpl, 0, 0);
    }
    // Logged last because the line ends with the descriptor, -1 for a refused open; the other
    // calls log first, so refused ones show up too.
    Log("ibdev " + std::to_string(board) + " " + std::to_string(pad) + " " + std::to_string(sad) + " " +
        std::to_string(tmo) + " " + std::to_string(eot) + " " + std::to_string(eos) + " -> " + std::to_string(ud));
    return ud;
}

int ibclr(int ud) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("ibclr " + std::to_string(ud));
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    g_bus.pending.clear();
    return Finish(kCmpl, 0, 0);
}

int ibrsp(int ud, char* spr) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("ibrsp " + std::to_string(ud));
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    if (spr) *spr = 0;
    return Finish(kCmpl, 0, 1);
}

int ibconfig(int ud, int option, int value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("ibconfig " + std::to_string(ud) + " " + std::to_string(option) + " " + std::to_string(value));
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    return Finish(kCmpl, 0, 0);
}

int ibwrt(int ud, const void* buf, long count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string text(static_cast<const char*>(buf), static_cast<size_t>(std::max(0L, count)));
    Log("ibwrt " + std::to_string(ud) + " " + text);
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    if (g_bus.openPad != g_bus.meterAddress) return Finish(kErr, kEnol, 0);  // nobody listens there
    // The count tells the caller how much went out before the error: 2 bytes, or fewer for a
    // shorter write.
    if (g_bus.fault == kGpibSimWriteFails) return Finish(kErr, kEabo, std::min(2L, count));
    // Queries are compared whole, without a terminator, so "*IDN?" with a line feed gets no
    // answer. A write that is not a query drops an answer still unread.
    if (text == "*IDN?") g_bus.pending = std::string(kIdentity) + "\n";
    else if (text == kValueQuery)
        g_bus.pending = g_bus.fault == kGpibSimLongReply ? std::string(3000, '9') : g_bus.values + "\n";
    else g_bus.pending.clear();
    return Finish(kCmpl, 0, static_cast<int>(count));
}

int ibrd(int ud, void* buf, long count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("ibrd " + std::to_string(ud) + " " + std::to_string(count));
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    // This fault comes before the look at pending, so the answer stays there and can be read once
    // the fault is changed.
    if (g_bus.fault == kGpibSimEmptyReply) return Finish(kCmpl | kEnd, 0, 0);
    // Reading with no query outstanding ends in the same abort error as the read fault.
    if (g_bus.fault == kGpibSimReadFails || g_bus.pending.empty()) return Finish(kErr, kEabo, 0);
    const size_t n = std::min(g_bus.pending.size(), static_cast<size_t>(std::max(0L, count)));
    std::memcpy(buf, g_bus.pending.data(), n);
    // END marks the last piece only. The default values with their line feed are 17 bytes: a read
    // of 10 returns without END, and the next returns the other 7 with it.
    const bool whole = n == g_bus.pending.size();
    g_bus.pending.erase(0, n);
    return Finish(kCmpl | (whole ? kEnd : 0), 0, static_cast<int>(n));
}

int ibloc(int ud) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("ibloc " + std::to_string(ud));
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    return Finish(kCmpl, 0, 0);
}

int ibonl(int ud, int online) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("ibonl " + std::to_string(ud) + " " + std::to_string(online));
    if (!Valid(ud)) return Finish(kErr, kEdvr, 0);
    if (!online) g_bus.openUd = -1;
    return Finish(kCmpl, 0, 0);
}

}  // extern "C"
