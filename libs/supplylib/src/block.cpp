// The block-read meters: one command byte, its complement, a fixed block.
#include <cmath>
#include <cstring>
#include <vector>

#include "plk.h"
#include "supply_internal.h"

namespace supply {
namespace {

struct BlockType {
    const char* name;
    uint8_t command;
    int length;
    void (*decode)(const uint8_t* b, const Out& o);
};

void ZeroX(const Out& o) { o.x1 = o.x2 = o.x3 = o.x4 = 0.0f; }

// Meters whose block holds meter floats: the offsets of U, I, P and PF, and of
// x1..x4 for the two kinds that report them (the others set x1..x4 to 0).
template <int U, int I, int P, int PF, int X1 = -1, int X2 = -1, int X3 = -1, int X4 = -1>
void DecodeFloats(const uint8_t* b, const Out& o) {
    o.U = MeterFloat(b, U);
    o.I = MeterFloat(b, I);
    o.P = MeterFloat(b, P);
    o.PF = MeterFloat(b, PF);
    if constexpr (X1 < 0) {
        ZeroX(o);
    } else {
        o.x1 = MeterFloat(b, X1);
        o.x2 = MeterFloat(b, X2);
        o.x3 = MeterFloat(b, X3);
        o.x4 = MeterFloat(b, X4);
    }
}

void DecodeZJ5010(const uint8_t* b, const Out& o) {
    float u = Text(b, 0, 5), i = Text(b, 7, 12);
    o.U = u < 0 ? 0.0f : u;
    o.I = i < 0 ? 0.0f : i;
    o.P = o.U * o.I;
    o.PF = 1.0f;
    ZeroX(o);
}

void DecodeQW9805New(const uint8_t* b, const Out& o) {
    o.U = Text(b, 0, 5);
    o.I = Text(b, 7, 12);
    o.PF = Text(b, 14, 19);
    o.P = Text(b, 28, 33);
    if (b[34] == 'k') o.P *= 1000.0f;
    ZeroX(o);
}

void DecodeQW9822(const uint8_t* b, const Out& o) {
    o.U = Text(b, 2, 6);
    o.I = Text(b, 11, 15);
    if (b[16] == 'm') o.I *= 0.001f;
    o.P = Text(b, 21, 25);
    o.PF = Text(b, 35, 38);
    ZeroX(o);
}

const BlockType kBlockTypes[] = {
    // DecodeFloats<U, I, P, PF[, x1, x2, x3, x4]>: offsets of the meter floats in the block.
    {"QW9811/10", 0x11, 1460, DecodeFloats<0, 4, 16, 8>},
    {"QW2010/S", 0xCA, 1052, DecodeFloats<0, 4, 16, 8>},
    {"QW9805/02", 0x05, 1052, DecodeFloats<0, 4, 16, 8>},
    {"QW110", 0x6E, 16, DecodeFloats<0, 4, 8, 12>},
    {"QW9830/30A", 0x1E, 116, DecodeFloats<13, 29, 45, 61, 9, 25, 41, 57>},
    {"QW9832", 0x20, 56, DecodeFloats<0, 8, 16, 24, 4, 12, 20, 28>},
    {"ZJ5010", 0x78, 14, DecodeZJ5010},
    {"QW9810A", 0x1A, 1465, DecodeFloats<1, 5, 21, 13>},
    {"QW9805(NEW)", 0x05, 36, DecodeQW9805New},
    {"QW9822", 0x16, 46, DecodeQW9822},
};
}  // namespace

bool ReadBlockType(const std::string& type, const std::string& portName, const Out& out) {
    const BlockType* t = nullptr;
    for (const auto& b : kBlockTypes)
        if (type == b.name) t = &b;
    if (!t) return false;

    out.Range(t->length);
    Port port;
    if (!port.Open(portName, 2400)) return false;
    port.Timeouts(5000, 2, 5000);
    uint8_t echo = 0;
    if (!port.WriteByte(t->command) || !port.Read(&echo, 1) || echo != static_cast<uint8_t>(~t->command))
        return false;
    port.Timeouts(500, 2, 500);
    std::vector<uint8_t> block(static_cast<size_t>(t->length));
    for (int i = 0; i < t->length; ++i) {
        if (!port.Read(&block[static_cast<size_t>(i)], 1)) return false;
        out.Pos(i);
    }
    port.Close();
    t->decode(block.data(), out);
    out.Pos(0);
    return true;
}

bool ReadQW9802V1(const std::string& portName, const Out& out) {
    Port port;
    if (!port.Open(portName, 2400)) return false;
    if (!port.WriteByte(0x05)) return false;
    port.Timeouts(6000, 1, 6000);
    uint8_t r[21];
    if (!port.Read(r, 21)) return false;
    port.Close();
    out.U = plk_Tof(r + 1);
    out.I = plk_Tof(r + 5);
    float pf = plk_Tof(r + 9);
    out.P = plk_Tof(r + 17);
    if (pf > 1.0f) pf = 1.0f;
    if (pf < -1.0f) pf = -1.0f;
    out.PF = pf;
    return true;
}

}  // namespace supply
