#include "fax/PageScan.h"

namespace fax {

uint8_t ReverseBits(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

EolScanner::EolScanner(bool msbFirst, bool dropRtc, bool twoD)
    : m_msbFirst(msbFirst), m_dropRtc(dropRtc), m_twoD(twoD) {}

void EolScanner::OnEol(bool& eol) {
    eol = true;
    if (m_lineData) {
        ++m_lines;
        m_eolRun = 1;
    } else {
        ++m_eolRun;
    }
    m_lineData = false;
    m_tagPending = m_twoD;
}

// Bits of `lineOrder` (first bit on the line in bit 0) from bit `from` on.
void EolScanner::ScanBits(uint8_t lineOrder, int from, bool& eol) {
    for (int i = from; i < 8; ++i) {
        const bool one = (lineOrder >> i) & 1;
        if (m_tagPending) {
            // The bit after a two-dimensional end-of-line says how the next
            // line is coded; it is no data and no part of the next code.
            m_tagPending = false;
            m_zeroRun = 0;
            continue;
        }
        if (!one) {
            ++m_zeroRun;
            continue;
        }
        if (m_zeroRun >= 11) OnEol(eol);
        else m_lineData = true;
        m_zeroRun = 0;
    }
}

bool EolScanner::SeekFirst(uint8_t b) {
    const uint8_t t = m_msbFirst ? ReverseBits(b) : b;
    for (int i = 0; i < 8; ++i) {
        if (!((t >> i) & 1)) {
            ++m_zeroRun;
            continue;
        }
        if (m_zeroRun >= 11) {
            m_zeroRun = 0;
            m_eolRun = 1;
            m_lineData = false;
            m_tagPending = m_twoD;
            bool eol = false;
            ScanBits(t, i + 1, eol);
            return true;
        }
        m_zeroRun = 0;
    }
    return false;
}

bool EolScanner::Next(uint8_t b, bool& eol) {
    eol = false;
    if (m_dropRtc && m_eolRun >= 6) return false;
    if (b == 0) {
        // Fill: two zero bytes keep any end-of-line that follows intact.
        if (m_zeroBytes >= 2) return false;
        ++m_zeroBytes;
    } else {
        m_zeroBytes = 0;
    }
    ScanBits(m_msbFirst ? ReverseBits(b) : b, 0, eol);
    if (m_dropRtc && m_eolRun > 1) return false;
    return true;
}

uint32_t CountT4Lines(const uint8_t* data, uint64_t n, bool twoD) {
    EolScanner s(true, true, twoD);
    uint64_t i = 0;
    while (i < n && !s.SeekFirst(data[i])) ++i;
    bool eol = false;
    for (++i; i < n && !s.RtcSeen(); ++i) s.Next(data[i], eol);
    return s.Lines() + (s.LineOpen() ? 1 : 0);
}

}  // namespace fax
