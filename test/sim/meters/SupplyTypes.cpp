/*
 * Keeps one fixed table of supply types and answers two questions about it: which row has a given
 * name, and which bytes the instrument of a row waits for. FindType hands out a pointer into the
 * table that SupplyTypes builds on its first call, so the pointer stays good until the program
 * exits. ExpectedRequest decides by name first, then by family, and otherwise falls back to the
 * row's command byte.
 */
#include "SupplyTypes.h"

#include <cstring>
#include <string>

namespace sim {

const std::vector<TypeSpec>& SupplyTypes() {
    static const std::vector<TypeSpec> types = {
        {"QW110", Family::Block, 0x6E, -1, 2400, 16, 1, true},
        {"QW2010/S", Family::Block, 0xCA, -1, 2400, 1052, 1, true},
        {"QW9805/02", Family::Block, 0x05, -1, 2400, 1052, 1, true},
        {"QW9802_V1", Family::BigEndian, 0x05, -1, 2400, 21, 1, true},
        {"QW9805(NEW)", Family::Block, 0x05, -1, 2400, 36, 1, true},
        {"QW9805(9BITS)", Family::Addressed, 0, 5, 2400, 36, 1, true},
        {"QW9810A", Family::Block, 0x1A, -1, 2400, 1465, 1, true},
        {"QW9811/10", Family::Block, 0x11, -1, 2400, 1460, 1, true},
        {"QW9830/30A", Family::Block, 0x1E, -1, 2400, 116, 2, true},
        {"QW9832", Family::Block, 0x20, -1, 2400, 56, 2, true},
        {"ZJ Series", Family::Letter, 'G', -1, 2400, 14, 1, true},
        {"ZJ(9BITS)", Family::Addressed, 'G', 100, 2400, 14, 1, true},
        {"ZJ5010", Family::Block, 0x78, -1, 2400, 14, 1, true},
        {"QW9822", Family::Block, 0x16, -1, 2400, 46, 1, true},
        {"TYPE 8 BITS", Family::Type8, 0xEE, -1, 2400, 21, 1, true},
        {"TYPE 9 BITS", Family::Addressed, 0xEE, 9, 2400, 21, 1, true},
        {"BT2401", Family::Letter, 'G', -1, 2400, 38, 1, true},
        {"QW4000", Family::QW4000, 0xA1, 9, 9600, 451, 1, true},
        {"MeterPanel", Family::MeterPanel, 'O', -1, 9600, 0, 1, true},
        {"HLX-500B", Family::Addressed, 'G', 68, 2400, 41, 1, true},
        {"GVK1010B", Family::GVK, 'G', 27, 2400, 25, 1, true},
        {"QW9811_2400", Family::Framed, '{', -1, 2400, 0, 1, true},
        {"QW9811_9600", Family::Framed, '{', -1, 9600, 0, 1, true},
        {"BT2402_9600_36", Family::BT2402, 'S', 36, 9600, 55, 1, true},
        {"QW9811_115200", Family::Framed, '{', -1, 115200, 0, 1, false},
    };
    return types;
}

const TypeSpec* FindType(const char* name) {
    // The loop variable must stay a reference: a copy would leave the returned pointer dangling.
    // The match is exact and case-sensitive, and name must not be null.
    for (const auto& t : SupplyTypes())
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}

std::vector<uint8_t> ExpectedRequest(const TypeSpec& t) {
    const std::string name = t.name;
    // The command of this row is 0, so without this test the fallback would return one zero byte
    // instead of no request.
    if (name == "QW9805(9BITS)") return {};
    if (name == "HLX-500B") return {'G', '/'};
    if (name == "BT2402_9600_36") return {'S', '/'};
    if (name == "MeterPanel") return {'O', 'D', ' ', '\n'};
    // The framed request for address 9: "{{", '9', 0xEE, 0x18, 0x00 0x00, the sum
    // of '9' 0xEE 0x18 0 0 modulo 256, "}}".
    if (t.family == Family::Framed) return {'{', '{', '9', 0xEE, 0x18, 0x00, 0x00, 0x3F, '}', '}'};
    // TYPE 9 BITS, for example, gives {0xEE}; its address 9 is not part of the result.
    return {t.command};
}

}  // namespace sim
