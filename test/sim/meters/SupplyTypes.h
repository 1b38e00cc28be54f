#pragma once
// The type names SupplyLib reads, with what a simulator needs to play each.
#include <cstdint>
#include <ostream>
#include <vector>

namespace sim {

enum class Family {
    Block,       // command, complement, fixed block
    BigEndian,   // QW9802_V1: command, 21 bytes of big-endian singles
    Type8,       // 0xEE, 21 bytes of meter floats
    Addressed,   // nine-bit handshake, then as the type says
    Letter,      // 'G', 0xB8, text fields (ZJ Series, BT2401)
    MeterPanel,  // "OD" and a text reply
    Framed,      // QW9811 frames
    BT2402,      // '$' under mark, "S/"
    QW4000,      // plk's analyser routine
    GVK,         // the RVZ letter protocol
};

struct TypeSpec {
    const char* name;
    Family family;
    uint8_t command;  // first command byte (0 when none)
    int address;      // nine-bit address, -1 when none
    int baud;
    int length;       // reply or block length the family reads
    int kind;         // reading kind SupplyLib reports
    bool listed;      // in SupplyLib_GetPowerList
};

// The 24 listed names in list order, then "QW9811_115200".
const std::vector<TypeSpec>& SupplyTypes();
const TypeSpec* FindType(const char* name);
// The whole request the instrument of a type expects after its address byte (or
// the whole request when it has none), as the instrument's documentation gives
// it; empty for the types that send once addressed.
std::vector<uint8_t> ExpectedRequest(const TypeSpec& t);
inline void PrintTo(const TypeSpec& t, std::ostream* os) { *os << t.name; }

}  // namespace sim
