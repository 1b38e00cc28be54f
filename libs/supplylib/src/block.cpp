// The block-read meters: one command byte, its complement, a fixed block.
#include <vector>

#include "block_decoders.h"
#include "plk.h"
#include "supply_internal.h"

namespace supply {

void DecodeQW9805Text(const uint8_t* b, const Out& o) {
    o.U = Text(b, 0, 5);
    o.I = Text(b, 7, 12);
    o.PF = Text(b, 14, 19);
    o.P = Text(b, 28, 33);
    if (b[34] == 'k') o.P *= 1000.0f;
}

bool ReadBlock(const MeterType& t, const std::string& portName, const Out& out) {
    out.Range(t.length);
    Port port;
    if (!port.Open(portName, t.baud)) return false;
    port.Timeouts(5000, 2, 5000);
    uint8_t echo = 0;
    // The complement is computed as an int, so it is cut back to a byte before comparing: 0x55
    // expects 0xAA.
    if (!port.WriteByte(t.command) || !port.Read(&echo, 1) || echo != static_cast<uint8_t>(~t.command)) return false;
    port.Timeouts(500, 2, 500);
    std::vector<uint8_t> block(static_cast<size_t>(t.length));
    // Reading byte by byte lets the progress bar follow the block. A failed byte leaves the
    // caller's values untouched and the bar where it stood.
    for (int i = 0; i < t.length; ++i) {
        if (!port.Read(&block[static_cast<size_t>(i)], 1)) return false;
        out.Pos(i);
    }
    port.Close();
    t.decode(block.data(), out);
    out.Pos(0);
    return true;
}

bool ReadQW9802V1(const MeterType& t, const std::string& portName, const Out& out) {
    Port port;
    if (!port.Open(portName, t.baud)) return false;
    if (!port.WriteByte(t.command)) return false;
    port.Timeouts(6000, 1, 6000);
    uint8_t r[21];
    if (!port.Read(r, 21)) return false;
    port.Close();
    out.U = plk_Tof(r + 1);
    out.I = plk_Tof(r + 5);
    float pf = plk_Tof(r + 9);
    out.P = plk_Tof(r + 17);
    // Limits the power factor to -1..1 and keeps its sign: 1.02 becomes 1.
    if (pf > 1.0f) pf = 1.0f;
    if (pf < -1.0f) pf = -1.0f;
    out.PF = pf;
    return true;
}

}  // namespace supply
