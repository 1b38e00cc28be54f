#pragma once
// End-of-line scanning of received T.4 page data. The bits are looked at one
// by one in the order they came over the line, so that a line counts only
// when it holds coded data: the return to control (six end-of-lines in a row)
// and the all-white lines of two-dimensional pages (one data bit each) are
// told apart however the codes fall across byte boundaries.
#include <cstdint>

namespace fax {

uint8_t ReverseBits(uint8_t b);

class EolScanner {
public:
    // msbFirst: the first bit on the line is the byte's most significant bit.
    // dropRtc: the bytes of the return to control after its first end-of-line
    // (and everything after it) are not stored. twoD: a tag bit follows every
    // end-of-line.
    EolScanner(bool msbFirst, bool dropRtc, bool twoD);

    // Before the first end-of-line: true when this byte completes it.
    bool SeekFirst(uint8_t b);
    // After it: whether the byte is stored. `eol` tells whether the byte
    // completed an end-of-line.
    bool Next(uint8_t b, bool& eol);

    uint32_t Lines() const { return m_lines; }
    bool RtcSeen() const { return m_eolRun >= 6; }
    // Data has come since the last end-of-line (a line not yet ended).
    bool LineOpen() const { return m_lineData; }

private:
    void ScanBits(uint8_t lineOrder, int from, bool& eol);
    void OnEol(bool& eol);

    bool m_msbFirst, m_dropRtc, m_twoD;
    int m_zeroRun = 0;      // zero bits since the last one bit
    int m_eolRun = 0;       // end-of-lines in a row without data between them
    int m_zeroBytes = 0;    // zero bytes in a row
    bool m_lineData = false;
    bool m_tagPending = false;
    uint32_t m_lines = 0;
};

// Counts the coded lines of T.4 page data (for pages that arrive without being
// scanned on the way, as in error correction mode): the end-of-lines that end
// a line with data, and a last line that the data ends without one. Bits in
// file order (first bit the most significant).
uint32_t CountT4Lines(const uint8_t* data, uint64_t n, bool twoD);

// Counts the lines of T.6 page data by decoding it (without keeping the
// picture): up to the end of the data, the end-of-facsimile-block, or the
// first code that does not decode.
uint32_t CountT6Lines(const uint8_t* data, uint64_t n, int width);

}  // namespace fax
