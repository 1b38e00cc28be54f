/*
 * Gives the protocol readers their progress messages, scaled waits, serial objects and number
 * conversions. All waits here go through one atomic time scale, which MakeSerial also copies into
 * the options of each object it builds. Set the scale before opening a port, because a later
 * change does not alter options already copied.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "SupplyLib_testing.h"
#include "plk_testing.h"
#include "rvzcomm/RVZ1010MComm.h"
#include "supply_internal.h"

namespace supply {
namespace {
std::atomic<double> g_timeScale{1.0};
}

void Out::Range(int length) const {
    if (show && progress && progress->send) progress->send(progress->context, SUPPLY_PBM_SETRANGE, 0, length);
}

void Out::Pos(int position) const {
    if (show && progress && progress->send)
        progress->send(progress->context, SUPPLY_PBM_SETPOS, static_cast<uintptr_t>(position), 0);
}

// Zero and negative values pass unscaled; a positive wait never rounds down to 0: 10 ms at scale
// 0.01 gives 1.
int Ms(int ms) {
    if (ms <= 0) return ms;
    int r = static_cast<int>(ms * g_timeScale.load() + 0.5);
    return r < 1 ? 1 : r;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms(ms))); }

void SetTimeScale(double scale) { g_timeScale.store(scale > 0 ? scale : 1.0); }

Serial MakeSerial() {
    SerialOptions o = Serial::SupplyForm();
    o.timeScale = g_timeScale.load();
    return Serial(o);
}

// Both ends are inclusive, so 0 and 5 cover six characters.
float Text(const uint8_t* reply, int a, int b) {
    std::string ignored;
    return Serial::ASCIItof(reinterpret_cast<const char*>(reply + a), b - a + 1, ignored);
}

float MeterFloat(const uint8_t* reply, int at) {
    unsigned char q[4] = {reply[at], reply[at + 1], reply[at + 2], reply[at + 3]};
    return btof196(q);
}

}  // namespace supply

// The two linked libraries hold scales of their own, so each must be set as well.
extern "C" void SupplyLib_SetTimeScale(double scale) {
    supply::SetTimeScale(scale);
    plk_SetTimeScale(scale);
    CRVZ1010MComm::SetTimeScale(scale);
}
