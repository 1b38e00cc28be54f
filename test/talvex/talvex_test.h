#pragma once
// What Talvex's instrument tests share: the program's port form with the
// instruments' time-outs at a twentieth, a clock that moves only when slept
// on, installed for the test's lifetime, and a message sink that lets the
// lamp-on check go on asking.
#include <mutex>
#include <string>
#include <vector>

#include "Serial.h"
#include "platform/message.h"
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

// A sink like the scratch test's (records under the test's lock, answers with
// the test's answer) that answers the lamp-on check's yes/no question "go on".
inline platform::MessageSink GoOnSink(std::mutex& lock, std::vector<std::string>& messages, const int& answer) {
    return [&lock, &messages, &answer](const platform::Message& m) {
        std::lock_guard<std::mutex> l(lock);
        messages.push_back(m.text);
        return m.buttons == platform::MsgButtons::YesNo ? int(platform::kIdYes) : answer;
    };
}

}  // namespace talvex_test
