#pragma once
// A programmable AC source on the far end of a pseudo-terminal: it answers its
// address byte (under mark parity) with the complement, then collects one
// command frame under space parity and hands it to OnFrame. Frames and
// counters are kept for the tests.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PtyDevice.h"

namespace sim {

class AcSourceSim : public PtyDevice {
public:
    enum class Fault {
        None,
        NoAddressReply,  // the address byte is not answered
        Silent,          // addressed, but no command is answered
        Echo,            // a command is answered by its own letter
        WrongByte,       // a command is answered by a byte that is neither
        ShortReply,      // a long reply stops early
    };
    std::atomic<Fault> fault{Fault::None};

    // Every frame received whole after a handshake, in order.
    std::vector<std::string> Frames() const;
    std::string LastFrame() const;
    int Count(char letter) const;      // frames of that letter
    int WrongParityBytes() const { return m_wrongParity; }
    int Address() const { return m_address; }
    void SetAddress(int address) { m_address = address; }

protected:
    AcSourceSim(int address, size_t maxFrame) : m_address(address), m_maxFrame(maxFrame) {}
    // Whether the bytes so far make one whole frame.
    virtual bool Complete(const std::string& frame) const = 0;
    // Answers a whole frame (the fault is already handled for Silent).
    virtual void OnFrame(const std::string& frame) = 0;
    // The one-byte answer to a frame of this letter under the current fault,
    // the complement when there is none.
    void Ack(char letter);
    // A long reply (after its first byte), cut short under the ShortReply fault.
    void SendReply(std::string reply);

    mutable std::mutex m_stateMutex;  // the derived source's state, read by the tests

private:
    void OnByte(uint8_t b, Parity p) final;
    std::atomic<int> m_address;
    size_t m_maxFrame;
    bool m_addressed = false;
    std::string m_frame;
    mutable std::mutex m_framesMutex;
    std::vector<std::string> m_frames;
    std::atomic<int> m_wrongParity{0};
};

}  // namespace sim
