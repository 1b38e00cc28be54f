// Line count of T.6 (two-dimensional, no end-of-lines) page data: the data is
// decoded line by line against its reference line, keeping only the changing
// elements, until it ends, the end-of-facsimile-block comes, or a code does
// not decode.
#include "fax/PageScan.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace fax {

namespace {

// Run-length codes of T.4: terminating codes for 0 to 63, make-up codes for
// 64 to 1728 (by 64), and the make-up codes 1792 to 2560 that both colours share.
const char* const kWhiteTerm[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
// Entry i stands for a run of 64 * (i + 1): the first code, 11011, is 64 and the last is 1728. The
// constructor of RunTables relies on this order.
const char* const kWhiteMakeup[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
const char* const kBlackTerm[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};
const char* const kBlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
const char* const kSharedMakeup[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
                                       "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
                                       "000000011101", "000000011110", "000000011111"};

// Code (its length in the top bits) to run length, one table per colour.
struct RunTables {
    std::unordered_map<uint32_t, int> colour[2];
    // The length is part of the key because leading zeros vanish in the number: white 0111 (run 2)
    // and 000111 (run 1) both have the value 7. Codes have at most 13 bits, so they stay clear of
    // the length, which starts at bit 16.
    static uint32_t Key(int length, uint32_t bits) { return static_cast<uint32_t>(length) << 16 | bits; }
    void Add(int c, const char* code, int run) {
        uint32_t bits = 0;
        int length = 0;
        for (const char* p = code; *p; ++p, ++length) bits = bits << 1 | static_cast<uint32_t>(*p == '1');
        colour[c][Key(length, bits)] = run;
    }
    RunTables() {
        for (int i = 0; i < 64; ++i) {
            Add(0, kWhiteTerm[i], i);
            Add(1, kBlackTerm[i], i);
        }
        for (int i = 0; i < 27; ++i) {
            Add(0, kWhiteMakeup[i], 64 * (i + 1));
            Add(1, kBlackMakeup[i], 64 * (i + 1));
        }
        for (int i = 0; i < 13; ++i) {
            Add(0, kSharedMakeup[i], 1792 + 64 * i);
            Add(1, kSharedMakeup[i], 1792 + 64 * i);
        }
    }
};

// Reads the highest bit of a byte first. It keeps a pointer to the caller's bytes, which must
// outlive it.
class Bits {
public:
    Bits(const uint8_t* d, uint64_t n) : m_d(d), m_n(n * 8) {}
    // The next bit, -1 at the end.
    int Next() {
        if (m_pos >= m_n) return -1;
        const int b = (m_d[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return b;
    }

private:
    const uint8_t* m_d;
    uint64_t m_n, m_pos = 0;
};

// One run of the colour: make-up codes, then a terminating code; -1 when it does not decode.
int ReadRun(Bits& bits, const RunTables& t, int colour) {
    int total = 0;
    for (;;) {
        uint32_t code = 0;
        int run = -1;
        // The codes are prefix-free, so the first match while the code grows is the right one and
        // no bit has to be put back. The longest code has 13 bits.
        for (int length = 1; length <= 13 && run < 0; ++length) {
            const int b = bits.Next();
            if (b < 0) return -1;
            code = code << 1 | static_cast<uint32_t>(b);
            auto it = t.colour[colour].find(RunTables::Key(length, code));
            if (it != t.colour[colour].end()) run = it->second;
        }
        if (run < 0) return -1;
        total += run;
        // A make-up code is 64 or more and lets the loop go on; a terminating code ends the run,
        // even one of 0. White 70 is 11011 (64) then 1110 (6), and white 64 needs 11011 then
        // 00110101 (0).
        if (run < 64) return total;
    }
}

enum Mode { kPass, kHorizontal, kVertical, kEnd, kBad };

// A 2-D mode code; `offset` is the vertical mode's a1 - b1.
Mode ReadMode(Bits& bits, int& offset) {
    int zeros = 0, b;
    // The count of zeros before the first 1 selects the mode. The limit stops a long stretch of
    // zeros from being read to the end of the data.
    while ((b = bits.Next()) == 0) {
        if (++zeros > 12) return kBad;
    }
    if (b < 0) return kEnd;
    switch (zeros) {
        case 0: offset = 0; return kVertical;           // 1
        case 1:                                          // 01x
        case 4:                                          // 00001x
        case 5: {                                        // 000001x
            const int x = bits.Next();
            if (x < 0) return kEnd;
            // The bit after the 1 gives the sign: 011 is +1 and 010 is -1, 000010 is -2, 0000011
            // is +3.
            const int size = zeros == 1 ? 1 : zeros == 4 ? 2 : 3;
            offset = x ? size : -size;
            return kVertical;
        }
        case 2: return kHorizontal;                      // 001
        case 3: return kPass;                            // 0001
        default: return zeros >= 11 ? kEnd : kBad;       // end-of-line (end of block), or an extension
    }
}

}  // namespace

uint32_t CountT6Lines(const uint8_t* data, uint64_t n, int width) {
    static const RunTables tables;
    Bits bits(data, n);
    // The first line is coded against an imaginary white line, which has no change before the
    // right edge.
    std::vector<int> ref = {width, width, width}, cur;
    uint32_t lines = 0;
    for (;;) {
        cur.clear();
        // Starting at -1, before the first pixel, lets a reference change at position 0 still
        // count as right of a0. Each line starts in white (0).
        int a0 = -1, colour = 0;
        while (a0 < width) {
            int offset = 0;
            const Mode m = ReadMode(bits, offset);
            if (m == kEnd || m == kBad) return lines;
            // b1: the first changing element right of a0 of the other colour; b2 the next one.
            size_t k = 0;
            while (k < ref.size() && (ref[k] <= a0 || static_cast<int>(k % 2) != colour)) ++k;
            // An even index in ref is a change to black, an odd one a change to white, so an index
            // with the parity of the current colour is a change to the other one.
            const int b1 = k < ref.size() ? ref[k] : width;
            const int b2 = k + 1 < ref.size() ? ref[k + 1] : width;
            if (m == kPass) {
                a0 = b2;
            } else if (m == kVertical) {
                const int a1 = b1 + offset;
                if (a1 < 0 || a1 > width || a1 < a0) return lines;
                cur.push_back(a1);
                a0 = a1;
                colour ^= 1;
            } else {
                const int r1 = ReadRun(bits, tables, colour);
                const int r2 = r1 < 0 ? -1 : ReadRun(bits, tables, colour ^ 1);
                if (r2 < 0) return lines;
                // The first run of a line counts from 0, not from -1. White 4 and black 3 at the
                // start give changes at 4 and 7; the colour is the same afterwards.
                const int a1 = (a0 < 0 ? 0 : a0) + r1, a2 = a1 + r2;
                if (a2 > width) return lines;
                // Both are kept even when a run is 0 long, as dropping one would shift the parity
                // of the later entries.
                cur.push_back(a1);
                cur.push_back(a2);
                a0 = a2;
            }
        }
        // A line counts once it has reached the width. A single 1 bit against a white line puts a1
        // at the width, so a byte 0xFF adds eight white lines.
        ++lines;
        ref = cur;
        // Three entries suffice for the search: one of the first two has the wanted parity for b1,
        // and the next one is there for b2.
        ref.insert(ref.end(), {width, width, width});
    }
}

}  // namespace fax
