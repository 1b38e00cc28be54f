#pragma once
// Simulators of the station's serial instruments on pseudo-terminals: the HLX
// AC source, the ZJ DC supply, the Keithley 2420 and the external test box.
// Each plays its instrument on a pseudo-terminal, the bytes pushed to it on the
// base's thread; the base's log holds what the program sent (Bytes, and the
// address bytes under mark parity in Addresses), as on a nine-bit line.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PtyDevice.h"

namespace sim {

// Answer of a device to a command letter.
enum class Answer { Complement, Wrong, Silent };

// HLX: address 68; frames end with '/'; answers the complement of the first letter.
class HlxSim : public PtyDevice {
public:
    HlxSim() { Start(); }
    ~HlxSim() override { Stop(); }
    std::atomic<bool> answerAddress{true};
    std::atomic<Answer> answer{Answer::Complement};
    std::vector<std::string> Frames();
    bool outputOn() const { return m_on; }

protected:
    void OnByte(uint8_t b, Parity p) override;
    std::mutex m_mutex;  // the recorded data below

private:
    bool m_addressed = false;
    std::string m_frame;
    std::vector<std::string> m_frames;
    std::atomic<bool> m_on{false};
};

// ZJ: address 100 (or none in the panel's single mode). 'U'/'I' then the set
// frame ":v:i/" answered by the 14-byte reply; 'G' read-back; 'R' reset.
class ZjSim : public PtyDevice {
public:
    enum class SetReply { Echo, Fail, Silent };
    ZjSim() { Start(); }
    ~ZjSim() override { Stop(); }
    std::atomic<bool> answerAddress{true};
    std::atomic<Answer> answer{Answer::Complement};
    std::atomic<SetReply> setReply{SetReply::Echo};
    std::atomic<int> setReplyDelayMs{0};
    std::atomic<int> resets{0};
    void SetReading(const std::string& r) { std::lock_guard<std::mutex> l(m_mutex); m_reading = r; }
    std::vector<std::string> Frames();        // set frames, and "G"/"R" commands

protected:
    void OnByte(uint8_t b, Parity p) override;
    std::mutex m_mutex;  // the recorded data below

private:
    std::string m_reading = "12.500:0.3500.";  // the 14 bytes answered to 'G'
    bool m_inFrame = false;
    std::string m_frame;
    std::vector<std::string> m_frames;
};

// Keithley 2420: CR LF text lines; answers ":SYST:ERR?" and ":MEAS?".
class K2420Sim : public PtyDevice {
public:
    K2420Sim() { Start(); }
    ~K2420Sim() override { Stop(); }
    void SetErrorReply(const std::string& r) { std::lock_guard<std::mutex> l(m_mutex); m_error = r; }
    void SetMeasureReply(const std::string& r) { std::lock_guard<std::mutex> l(m_mutex); m_measure = r; }
    std::atomic<bool> silent{false};
    std::atomic<bool> endless{false};  // answers with a line that never ends
    std::vector<std::string> Lines();
    bool outputOn();

protected:
    void OnByte(uint8_t b, Parity p) override;
    std::mutex m_mutex;  // the recorded data below

private:
    std::string m_line;
    std::vector<std::string> m_lines;
    bool m_on = false;
    std::string m_error = "0,\"No error\"";
    std::string m_measure = "+1.234500E-02";
};

// External test box: address 53, 6-byte frames; 0xA1 reads the inputs, 0xA2 writes the outputs.
class TestBoxSim : public PtyDevice {
public:
    struct Output {  // an output byte the program wrote, and when
        uint8_t value;
        std::chrono::steady_clock::time_point at;
    };
    TestBoxSim() { Start(); }
    ~TestBoxSim() override { Stop(); }
    std::atomic<uint8_t> input{0};
    std::atomic<bool> answerReads{true};
    std::atomic<bool> answerWrites{true};
    std::atomic<int> reads{0};
    std::vector<Output> Writes();

protected:
    void OnByte(uint8_t b, Parity p) override;
    std::mutex m_mutex;  // the recorded data below

private:
    bool m_addressed = false;
    std::vector<uint8_t> m_frame;
    std::vector<Output> m_writes;
};

}  // namespace sim
