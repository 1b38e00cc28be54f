#pragma once
// How the block meters' blocks hold their values.
#include "supply_internal.h"

namespace supply {

inline void ZeroX(const Out& o) { o.x1 = o.x2 = o.x3 = o.x4 = 0.0f; }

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

inline void DecodeZJ5010(const uint8_t* b, const Out& o) {
    float u = Text(b, 0, 5), i = Text(b, 7, 12);
    o.U = u < 0 ? 0.0f : u;
    o.I = i < 0 ? 0.0f : i;
    o.P = o.U * o.I;
    o.PF = 1.0f;
    ZeroX(o);
}

// The block meter behind the command byte also clears x1..x4; the one behind
// the nine-bit handshake leaves them.
inline void DecodeQW9805New(const uint8_t* b, const Out& o) {
    DecodeQW9805Text(b, o);
    ZeroX(o);
}

inline void DecodeQW9822(const uint8_t* b, const Out& o) {
    o.U = Text(b, 2, 6);
    o.I = Text(b, 11, 15);
    if (b[16] == 'm') o.I *= 0.001f;
    o.P = Text(b, 21, 25);
    o.PF = Text(b, 35, 38);
    ZeroX(o);
}

}  // namespace supply
