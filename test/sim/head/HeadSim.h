#pragma once
// The spectroradiometer head on an RS-232/485 line. It wakes on the address
// byte 0x36 only when that byte came under mark parity (read from the line
// settings at the moment it arrives) and answers 0xC9; then it takes one
// 7-byte frame, checks it byte for byte against the frames it knows, and
// answers: 'M' (cooler), 'G'+word (temperature), 'F'+word (photometer),
// 'N' (filter wheel), or for an exposure an echo byte and 1044 words.
#include "PtyDevice.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class HeadSim {
public:
    HeadSim();
    ~HeadSim();
    const std::string& Path() const { return m_pty.Path(); }
    PtyDevice& Pty() { return m_pty; }

    enum class Mode { Normal, Silent, EchoAddress, WrongLetter };
    std::atomic<Mode> mode{Mode::Normal};
    std::atomic<int> dataDelayMs{0};  // before the first byte of an exposure's block
    std::atomic<int> stallAfter{-1};  // the block stops after this many bytes (-1: never)
    std::atomic<bool> noBlock{false}; // an exposure echoes but never sends its block
    std::atomic<uint16_t> tempValue{10000};
    std::atomic<uint16_t> photoValue{1000};
    // Word i of an exposure's block; a test may change it while the head runs.
    void SetWord(std::function<uint16_t(int)> word);

    int Wakeups() const { return m_wakeups; }         // address bytes seen (under any parity)
    int BadParity() const { return m_badParity; }     // address bytes not under mark parity
    int FramesUnderParity() const { return m_framesUnderParity; }
    std::vector<std::vector<uint8_t>> Frames();       // frames received
    int Unknown() const { return m_unknown; }         // frames the head does not know

private:
    void Run();
    PtyDevice m_pty;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_wakeups{0}, m_badParity{0}, m_unknown{0}, m_framesUnderParity{0};
    std::mutex m_mutex;  // the frames and the word function
    std::vector<std::vector<uint8_t>> m_frames;
    std::function<uint16_t(int)> m_word = [](int i) { return static_cast<uint16_t>(i == 0 ? 777 : 2000 + i); };
    std::thread m_thread;
};

}  // namespace sim
