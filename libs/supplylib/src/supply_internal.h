#pragma once
// Shared pieces of SupplyLib's instrument protocols and its table of types.
#include <cstdint>
#include <string>

#include "Serial.h"
#include "SerialSession.h"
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

// A wait of the instrument's timing, scaled by the test hook.
int Ms(int ms);
void Pause(int ms);
void SetTimeScale(double scale);

// The library's form of the serial-port class: RTS as the port had it, no
// pause after the address handshake, the waits the library chooses scaled by
// the test hook.
Serial MakeSerial();

// One open port of the library's form for the length of an exchange.
struct PortSerial {
    Serial serial = MakeSerial();
};
class Port : private PortSerial, public SerialSession {
public:
    Port() : SerialSession(serial) {}
};

// Decimal value of the characters a..b (inclusive) of a reply.
float Text(const uint8_t* reply, int a, int b);
// The 4-byte meter float at reply[at..at+3].
float MeterFloat(const uint8_t* reply, int at);

// One type name and everything the library does differently for it: decided
// once, from this row, when a reading is asked for.
struct MeterType {
    const char* name;
    int kind;     // 1, or 2 when x1..x4 are read too
    bool listed;  // named by SupplyLib_GetPowerList
    // The protocol family's reader; true when the reading succeeded.
    bool (*read)(const MeterType& t, const std::string& port, const Out& out);
    int baud;
    const char* address;  // nine-bit address text, or null
    uint8_t command;      // block meters: the command byte
    int length;           // block meters: the block length
    void (*decode)(const uint8_t* block, const Out& out);  // block meters
    // Units, fixed here: the current arrives in mA (scale 0.001), or the meter
    // reports only U and I (power U x I, power factor 1).
    float currentScale = 1.0f;
    bool powerFromUI = false;
    int attempts = 1;
};
// The row of a type name; null for a name the library does not know.
const MeterType* FindType(const std::string& name);
// The rows in list order (the listed names first).
const MeterType* Types(int& count);

// The protocol families.
bool ReadBlock(const MeterType& t, const std::string& port, const Out& out);
bool ReadQW9802V1(const MeterType& t, const std::string& port, const Out& out);
bool ReadType8(const MeterType& t, const std::string& port, const Out& out);
bool ReadAddressedBlock(const MeterType& t, const std::string& port, const Out& out);
bool ReadMeterPanel(const MeterType& t, const std::string& port, const Out& out);
bool ReadBT2402(const MeterType& t, const std::string& port, const Out& out);
bool ReadFramed(const MeterType& t, const std::string& port, const Out& out);
bool ReadBT2401(const std::string& port, float v[7]);
// The QW9805 text block: U, I, PF and P (x1..x4 untouched).
void DecodeQW9805Text(const uint8_t* b, const Out& o);

// Bound of a framed reply, unstuffed or not.
constexpr size_t kFramedReplyLimit = 65536;

}  // namespace supply
