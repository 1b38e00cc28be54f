#pragma once
// Shared pieces of SupplyLib's instrument protocols.
#include <cstdint>
#include <string>

#include "Serial.h"
#include "SupplyLib.h"

namespace supply {

// The caller's out-values and progress bar for one reading.
struct Out {
    float& U;
    float& I;
    float& P;
    float& PF;
    float& x1;
    float& x2;
    float& x3;
    float& x4;
    const SUPPLY_PROGRESS* progress;
    int show;
    void Range(int length) const;
    void Pos(int position) const;
};

// The library's form of the serial-port class: RTS as the port had it, no
// pause after the address handshake.
inline Serial MakeSerial() { return Serial(Serial::SupplyForm()); }

// A wait of the instrument's timing, scaled by the test hook.
int Ms(int ms);
void Pause(int ms);
void SetTimeScale(double scale);

// One open port for the length of an exchange; closed on every way out.
class Port {
public:
    Port() : m_serial(MakeSerial()) {}
    ~Port() { Close(); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    bool Open(const std::string& name, int baud) { return m_serial.Open(m_h, name, baud) == 1; }
    void Close() {
        if (m_h != kInvalidSerialHandle) m_serial.Close(m_h);
    }
    bool IsOpen() const { return m_h != kInvalidSerialHandle; }
    bool Timeouts(int interval, int multiplier, int constant) {
        return m_serial.SetReadTime(m_h, Ms(interval), multiplier, Ms(constant)) == 1;
    }
    bool Write(const void* data, int n) { return m_serial.Output(m_h, static_cast<const uint8_t*>(data), n) == 1; }
    bool WriteByte(uint8_t b) { return Write(&b, 1); }
    bool Read(void* data, int n) { return m_serial.InputPlain(m_h, static_cast<uint8_t*>(data), n) == 1; }
    bool Parity(uint8_t code) { return m_serial.SetDCBParity(m_h, code) == 1; }
    // The nine-bit address handshake (2500/2/2500 ms, mark, complement, space).
    bool Address(const std::string& address);
    SUPPLY_HANDLE& Handle() { return m_h; }

private:
    Serial m_serial;
    SUPPLY_HANDLE m_h = kInvalidSerialHandle;
};

// Handshake on a caller-owned handle (also the exported SetAd).
int Handshake(Serial& serial, SUPPLY_HANDLE& h, const std::string& address);

// Decimal value of the characters a..b (inclusive) of a reply.
float Text(const uint8_t* reply, int a, int b);
// The 4-byte meter float at reply[at..at+3].
float MeterFloat(const uint8_t* reply, int at);

// The protocol families. Each returns true when the reading succeeded.
bool ReadBlockType(const std::string& type, const std::string& port, const Out& out);
bool ReadQW9802V1(const std::string& port, const Out& out);
bool ReadAddressedType(const std::string& type, const std::string& port, const Out& out);
bool ReadMeterPanel(const std::string& port, const Out& out);
bool ReadBT2402(const std::string& port, float& U, float& I, float& P, float& PF);
bool ReadFramed(const std::string& port, int baud, int address, const Out& out);
bool ReadBT2401(const std::string& port, float v[7]);

// Bound of a framed reply, unstuffed or not.
constexpr size_t kFramedReplyLimit = 65536;

}  // namespace supply
