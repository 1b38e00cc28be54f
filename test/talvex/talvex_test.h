#pragma once
// What Talvex's instrument tests share: the program's port form with the
// instruments' time-outs at a twentieth, and a clock that moves only when
// slept on, installed for the test's lifetime.
#include "Serial.h"
#include "talvex/Clock.h"

namespace talvex_test {

inline SerialOptions FastForm() {
    SerialOptions o = Serial::TalvexForm();
    o.timeScale = 0.05;
    return o;
}

struct TestClock {
    talvex::ManualClock clock;
    talvex::ClockScope scope{&clock};
};

}  // namespace talvex_test
