/*
 * Plays four serial instruments, each a small state machine fed one byte at a time through OnByte.
 * Three of them take a byte under mark parity as an address, answer with its complement and drop a
 * frame left half received; the Keithley works on text lines alone. What arrives is recorded under
 * the object's mutex, which the tests' getters also take, and the replies depend on switches the
 * test sets.
 */
#include "StationSims.h"

namespace sim {

namespace {
// The operator widens to int, so the cast brings the result back to one byte: address 68 (0x44) is
// answered with 187 (0xBB).
uint8_t Comp(uint8_t b) { return static_cast<uint8_t>(~b); }
}  // namespace

// ---- HLX ----

std::vector<std::string> HlxSim::Frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

void HlxSim::OnByte(uint8_t b, Parity p) {
    const bool mark = p == Parity::Mark;
    if (mark) {
        // Another address deselects the device. Once selected it stays so after a frame, so
        // several frames can follow one address.
        m_addressed = (b == 68) && answerAddress;
        m_frame.clear();
        if (b == 68) WriteByte(answerAddress ? Comp(b) : b);  // an echo fails the handshake at once
        return;
    }
    if (!m_addressed) return;
    m_frame += static_cast<char>(b);
    if (b != '/') return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(m_frame);
    }
    const uint8_t letter = static_cast<uint8_t>(m_frame[0]);
    m_frame.clear();
    switch (answer.load()) {
    case Answer::Complement:
        // The output follows the letter only when the command is properly acknowledged; under
        // Wrong or Silent the frame is logged and the output keeps its state.
        if (letter == 'O') m_on = true;
        if (letter == 'F') m_on = false;
        WriteByte(Comp(letter));
        break;
    case Answer::Wrong: WriteByte(letter); break;
    case Answer::Silent: break;
    }
}

// ---- ZJ ----

std::vector<std::string> ZjSim::Frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

void ZjSim::OnByte(uint8_t b, Parity p) {
    const bool mark = p == Parity::Mark;
    if (mark) {
        // An address byte abandons an open set frame, but commands below are taken without one, as
        // the panel's single mode needs.
        m_inFrame = false;
        if (b == 100) WriteByte(answerAddress ? Comp(b) : b);
        return;
    }
    if (m_inFrame) {
        m_frame += static_cast<char>(b);
        if (b != '/') return;
        m_inFrame = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(m_frame);
        }
        // The wait holds up the device's byte handling. The frame is already recorded, so a test
        // can see it before the reply leaves.
        if (setReplyDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(setReplyDelayMs.load()));
        switch (setReply.load()) {
        case SetReply::Echo: {
            // ":12.500:0.3500/" -> "12.500:0.3500."
            std::string v = m_frame.substr(1, 6), i = m_frame.substr(8, 6);
            Write(v + ":" + i + ".");
            break;
        }
        case SetReply::Fail: Write(std::string("F")); break;
        case SetReply::Silent: break;
        }
        return;
    }
    if (b == 'U' || b == 'I') {
        if (answer == Answer::Silent) return;
        WriteByte(answer == Answer::Complement ? Comp(b) : b);
        // A set frame opens only after a proper acknowledgement; after a wrong one the bytes that
        // follow are read as commands.
        if (answer == Answer::Complement) {
            m_inFrame = true;
            m_frame.clear();
        }
    } else if (b == 'G') {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back("G");
        }
        if (answer == Answer::Silent) return;
        // Under Wrong the letter is echoed and the reading still follows; under Silent the request
        // is only logged.
        WriteByte(answer == Answer::Complement ? Comp(b) : b);
        std::string r;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            r = m_reading;
        }
        Write(r);
    } else if (b == 'R') {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back("R");
        ++resets;
    }
}

// ---- Keithley 2420 ----

std::vector<std::string> K2420Sim::Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool K2420Sim::outputOn() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_on;
}

void K2420Sim::OnByte(uint8_t b, Parity) {
    m_line += static_cast<char>(b);
    // The line ends at CR LF, both of which are cut off; an empty line is logged too.
    if (m_line.size() < 2 || m_line.compare(m_line.size() - 2, 2, "\r\n") != 0) return;
    std::string line = m_line.substr(0, m_line.size() - 2);
    m_line.clear();
    std::string err, meas;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        if (line == ":OUTP ON") m_on = true;
        if (line == ":OUTP OFF") m_on = false;
        err = m_error;
        meas = m_measure;
    }
    // Silence comes after the line is logged and the output switched, so the instrument obeys
    // without answering. It also takes precedence over endless.
    if (silent) return;
    if (endless && (line == ":SYST:ERR?" || line == ":MEAS?")) {
        Write(std::string(1500, '0'));
        return;
    }
    if (line == ":SYST:ERR?") Write(err + "\r\n");
    if (line == ":MEAS?") Write(meas + "\r\n");
}

// ---- test box ----

std::vector<TestBoxSim::Output> TestBoxSim::Writes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

void TestBoxSim::OnByte(uint8_t b, Parity p) {
    const bool mark = p == Parity::Mark;
    if (mark) {
        // The address is answered if either direction is enabled; a frame for the disabled one
        // then gets no reply and leaves no record.
        m_addressed = (b == 53) && (answerReads || answerWrites);
        m_frame.clear();
        if (m_addressed) WriteByte(Comp(b));
        return;
    }
    if (!m_addressed) return;
    m_frame.push_back(b);
    if (m_frame.size() < 6) return;
    const uint8_t cmd = m_frame[0], value = m_frame[1];
    m_frame.clear();
    // Each frame needs its own address byte, unlike on the HLX.
    m_addressed = false;
    if (cmd == 0xA1 && answerReads) {
        ++reads;
        uint8_t r[2] = {0x5A, input.load()};
        Write(std::string(reinterpret_cast<char*>(r), 2));
    } else if (cmd == 0xA2 && answerWrites) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the acknowledgement goes out, so a program that has seen 0x5B finds
            // its write in Writes().
            m_writes.push_back({value, std::chrono::steady_clock::now()});
        }
        WriteByte(static_cast<uint8_t>(0x5B));
    }
}

}  // namespace sim
