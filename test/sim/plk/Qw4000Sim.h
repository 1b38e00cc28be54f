#pragma once
// The QW4000 power analyser on a pseudo-terminal: nine-bit address handshake,
// command byte and its complement, then the reading, capture or calibration
// exchange in the analyser's normal or harmonic state.
#include <atomic>
#include <mutex>
#include <vector>

#include "PtyDevice.h"

namespace sim {

class Qw4000Sim : public PtyDevice {
public:
    enum class Fault {
        None,
        NoAddressReply,  // the address byte goes unanswered
        SilentCommand,   // addressed, but the command gets no complement
        WrongEcho,       // answers the command byte itself
        BadStatus,       // status word 0xAA 0xBB
        ShortBlock,      // the block stops 10 bytes early
        BadEnd,          // the block ends with 0x0E instead of 0x0D
    };
    explicit Qw4000Sim(int address = 9, int state = 1, Fault fault = Fault::None);
    ~Qw4000Sim() override;

    void SetFault(Fault f) { m_fault = f; }
    void SetState(int s) { m_state = s; }
    // Replaces a normal-state value (index 0..35) or harmonic value (100 + index 0..9).
    void Inject(int index, float v) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_injected[index] = v;
        m_hasInjected[index] = true;
    }

    // The values the analyser reports.
    static float Value(int i) { return 10.0f + 1.5f * i; }           // normal state, 36 values
    static float Harmonic(int i) { return 500.0f + i; }              // harmonic state, 10 values
    static float GroupA(int n) { return 1000.0f + n; }               // 104 each
    static float GroupB(int n) { return 2000.0f + n; }
    static int Wave1(int i) { return i * 37 - 9000; }
    static int Wave2(int i) { return -i * 11 + 17; }
    static std::string NormalText(int i);                             // 38 texts (31 has 9 characters)

    int Handshakes() const { return m_handshakes; }
    int Commands() const { return m_commands; }
    // Parity of the address bytes and of the command bytes as they arrived.
    bool AddressesUnderMark() const { return m_badAddressParity == 0; }
    bool CommandsUnderSpace() const { return m_badCommandParity == 0; }
    std::vector<uint8_t> CaptureArgs() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_captureArgs;
    }
    std::vector<uint8_t> CalBytes() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calBytes;
    }

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    std::vector<uint8_t> StatePart() const;
    std::vector<uint8_t> WavePart() const;
    void Finish(std::vector<uint8_t> block);
    float NormalValue(int i) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hasInjected[i] ? m_injected[i] : Value(i);
    }
    float HarmonicValue(int i) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hasInjected[100 + i] ? m_injected[100 + i] : Harmonic(i);
    }
    // The test's injected values and what the program sent, shared with the device thread.
    mutable std::mutex m_mutex;
    float m_injected[110] = {};
    bool m_hasInjected[110] = {};
    int m_address;
    std::atomic<int> m_state;
    std::atomic<Fault> m_fault;
    enum class Phase { Address, Command, CaptureArgs, CalValues } m_phase = Phase::Address;
    std::atomic<int> m_handshakes{0}, m_commands{0}, m_badAddressParity{0}, m_badCommandParity{0};
    std::vector<uint8_t> m_captureArgs, m_calBytes;
};

}  // namespace sim
