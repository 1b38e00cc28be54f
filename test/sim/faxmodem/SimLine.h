#pragma once
// The telephone line between two simulated fax modems (or a modem and a
// scripted remote station). Each end has a queue of what the other end put on
// the line; nothing is timed, so neither side can miss the other.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace faxsim {

// One HDLC frame as the stations see it: address, control, FCF, FIF (the frame
// check is the modems' business). `good` false: the frame arrives with a bad
// frame check.
struct LineFrame {
    std::vector<uint8_t> bytes;
    bool good = true;
};

struct LineMsg {
    enum Kind {
        Ring,     // a call; text: the caller's identity; caps: its session settings (class 2)
        Answer,   // the call is answered; text, caps: the answering station's
        Hangup,
        Session,  // class 2: the negotiated session (caps) and the caller's identity
        Page,     // class 2: one page of data (bytes in line order) and its post-page message (code)
        PageAck,  // class 2: the page is confirmed
        Hdlc,     // class 1: frames on a carrier (code 3: V.21)
        Data,     // class 1: high-speed data on a carrier (code: modulation)
    } kind = Ring;
    LineMsg() = default;
    explicit LineMsg(Kind k) : kind(k) {}
    int code = 0;
    std::string text;
    std::array<int, 8> caps{};
    std::vector<uint8_t> bytes;
    std::vector<LineFrame> frames;
};

class SimLine {
public:
    void Send(int to, LineMsg m);
    // The next message for end `at`, waiting up to `ms` real milliseconds.
    bool Receive(int at, LineMsg& m, int ms);
    // The kind of the next message for `at` without taking it; false when none waits.
    bool Peek(int at, LineMsg::Kind& kind);
    void Clear(int at);
    // Puts a message back in front of the queue of `at`.
    void PushFront(int at, LineMsg m);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<LineMsg> m_q[2];
};

}  // namespace faxsim
