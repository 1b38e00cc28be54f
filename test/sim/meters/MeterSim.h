#pragma once
// One simulator for each protocol family of SupplyLib's table (the QW4000 and
// the GVK source have their own). It answers as the instrument of the given
// type name with the values injected, or with one of the faults.
#include <atomic>
#include <string>

#include "PtyDevice.h"
#include "SupplyTypes.h"

namespace sim {

struct MeterValues {
    float U = 22.5f, I = 0.25f, P = 5.5f, PF = 0.925f;
    float x1 = 1.5f, x2 = 2.5f, x3 = 3.5f, x4 = 4.5f;
};

class MeterSim : public PtyDevice {
public:
    enum class Fault {
        None,
        Silent,        // never answers
        WrongEcho,     // echoes the command (or address) byte itself
        Short,         // the reply stops 5 bytes early
        BadCheck,      // wrong check byte / acknowledgement inside the reply
        NoEnd,         // MeterPanel without "END"; framed reply that never closes
        Err,           // BT2402 answers "ERR/"
        WrongLength,   // BT2402 reply of another length; framed header declaring a wrong length
    };
    MeterSim(const char* type, MeterValues v = {}, Fault fault = Fault::None);
    ~MeterSim() override;

    const TypeSpec& Type() const { return *m_type; }
    void SetFault(Fault f) { m_fault = f; }

    // Options of single types.
    std::atomic<bool> kiloPower{false};     // QW9805 types: power in kW with 'k'
    std::atomic<bool> milliCurrent{true};   // QW9822: current in mA with 'm'
    std::atomic<bool> negativeFloats{false};  // TYPE 8/9 BITS: negative meter floats
    std::atomic<bool> stuffData{false};     // framed: data bytes '{' / '}' inside the values
    std::atomic<int> bt2402Status{0};       // BT2402 status word (text 45..46)
    std::atomic<int> bt2402Start{1};        // BT2402 start flag (text 42..43)

    int Requests() const { return m_requests; }          // commands (or frames) answered or not
    int BadRequests() const { return m_badRequests; }    // requests other than the type's own, not answered
    int Handshakes() const { return m_handshakes; }      // address bytes answered
    int WrongParityBytes() const { return m_wrongParity; }  // address not under mark, data not as expected
    std::vector<uint8_t> LastFrame() const;

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    std::vector<uint8_t> Reply() const;     // the reply after the command's acknowledgement
    std::vector<uint8_t> BlockReply() const;
    std::vector<uint8_t> FramedReply() const;
    void SendReply(std::vector<uint8_t> r);
    const TypeSpec* m_type;
    MeterValues m_v;
    std::atomic<Fault> m_fault;
    bool m_addressed = false;
    std::vector<uint8_t> m_pending;  // bytes of a multi-byte request so far
    std::atomic<int> m_requests{0}, m_badRequests{0}, m_handshakes{0}, m_wrongParity{0};
    mutable std::mutex m_frameMutex;
    std::vector<uint8_t> m_lastFrame;
};

}  // namespace sim
