/*
 * Turns NUL-terminated UTF-16 into UTF-8 in a single pass: NarrowText checks the units and joins
 * surrogate pairs, PutUtf8 appends the bytes of one code point.
 */
#include "TextArg.h"

namespace pictureport {

namespace {

// Relies on NarrowText's checks: c is no surrogate and at most 0x10FFFF. For example 0x20AC takes
// the three-byte branch and goes out as E2 82 AC.
void PutUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

bool NarrowText(const uint16_t* text, std::string& out, size_t maxChars)
{
    out.clear();
    if (!text) return true;
    size_t chars = 0;
    for (const uint16_t* p = text; *p; ++p) {
        // Counted before the unit is decoded, so that an over-long text is
        // never read further than one character past its bound.
        if (++chars > maxChars) {
            out.clear();
            return false;
        }
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // p[1] is still inside the text because *p is not the terminator; a high surrogate in
            // last place meets the closing 0 here and is refused.
            const uint16_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) {
                out.clear();
                return false;
            }
            // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, which counts as one
            // character towards maxChars although it takes two units.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            out.clear();
            return false;
        }
        PutUtf8(out, c);
    }
    return true;
}

}  // namespace pictureport
