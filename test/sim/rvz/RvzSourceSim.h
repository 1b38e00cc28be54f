#pragma once
// An RVZ / GVK programmable AC source on its letter protocol: the nine-bit
// address handshake (address 27 by default), then one command letter under
// space parity, answered as the source does:
//   'M' / 'E' remote / local      complement, or 'E' + code
//   'D' / 'T' / 'Z' + frame        complement, frame up to '/', "OK" + one byte
//   'S' output on                  "OK" + one byte, or 'E' + code
//   'R' output off                 complement
//   'G' reading                    complement + 25 bytes
//   'A' 'B' 'J' 'F' calibration    complement
//   'C' / 'H' + range byte         complement
//   'U' / 'I' / 'X' + value frame  complement, frame up to '/', 7 bytes
//   'P' / 'O' + coefficients       complement, then the raw floats
// Every command is kept with the bytes that followed it and the time it came,
// so tests read byte transcripts and timing; replies may be paced at a baud
// rate so a test sees the line's real speed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "PtyDevice.h"

namespace sim {

class RvzSourceSim : public PtyDevice {
public:
    enum class Fault {
        None,
        NoAddressReply,
        Silent,        // answers nothing, not even the address
        WrongAck,      // answers a letter with the letter itself
        ShortReading,  // the 'G' reply stops after 20 bytes
        Refuse,        // answers a refusable letter (D S M E Z P O) with 'E' + refuseCode
        RefuseNoCode,  // the same with 'E' alone
        RefuseFrame,   // answers the frame of 'D', 'T' or 'Z' with 'E' + refuseCode
    };
    // One command as it came: its letter, the bytes after it up to the next
    // address byte, and when the letter arrived (ms since the simulator started).
    struct Command {
        char letter = 0;
        std::string data;
        double ms = 0;
    };

    explicit RvzSourceSim(int address = 27);
    ~RvzSourceSim() override {
        HoldReplies(false);
        Stop();
    }

    // The four fields of a 'G' reply (five characters each) and its alarm code.
    void SetReading(const std::string& u, const std::string& i, const std::string& p, const std::string& pf,
                    char alarm = '0');
    std::atomic<Fault> fault{Fault::None};
    std::atomic<uint8_t> refuseCode{'1'};
    std::atomic<char> refuseOnly{0};  // with a refusal fault: only this letter is refused (0: every one)
    std::atomic<int> baud{0};         // nonzero: replies leave at this line speed (10 bits a byte)

    // While held, every reply waits to be let go (for at most ten seconds): a
    // test that still runs its event loop while one waits knows the program
    // did not wait for the source on its user-interface thread.
    void HoldReplies(bool hold);
    bool Holding() const { return m_holding; }  // a reply is waiting now

    // Waits until nothing has come for `quietMs` (the bytes a program wrote
    // last, without waiting for an answer, have been taken); false after 2 s.
    bool WaitIdle(int quietMs = 30) const;
    std::vector<Command> Commands() const;
    std::string Letters() const;  // the command letters in the order they came
    void ClearCommands();
    bool OutputOn() const { return m_outputOn; }
    bool Remote() const { return m_inRemote; }

    int RemoteCommands() const { return m_remote; }  // 'M' received
    int LocalCommands() const { return m_local; }    // 'E' received
    int Readings() const { return m_readings; }      // 'G' received
    int WrongParityBytes() const { return m_wrongParity; }

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    void Reply(const void* data, size_t n);
    void Reply(const std::string& s) { Reply(s.data(), s.size()); }
    void OnLetter(char letter);
    void OnData(uint8_t b);
    bool Refuses(char letter) const;

    int m_address;
    bool m_addressed = false;  // the next byte is a command letter
    char m_letter = 0;         // the command whose data is coming
    bool m_frameDone = false;
    std::string m_data;
    double m_start;
    std::atomic<double> m_lastByte{0};
    mutable std::mutex m_stateMutex;
    std::string m_reply;  // 25 bytes
    std::vector<Command> m_commands;
    std::mutex m_holdMutex;
    std::condition_variable m_holdCv;
    bool m_hold = false;
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_outputOn{false}, m_inRemote{false};
    std::atomic<int> m_remote{0}, m_local{0}, m_readings{0}, m_wrongParity{0};
};

}  // namespace sim
