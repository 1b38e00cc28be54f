// Conversions between the meters' number formats and floats or text.
#include <charconv>
#include <cmath>
#include <cstring>

#include "Serial.h"
#include "plk.h"

namespace {

// Copying with memcpy reads the bits without breaking the aliasing rules.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// printf("%.*f") under the C locale whatever the process locale is: the meters
// and their files always use a decimal point.
std::string Fixed(double value, int decimals) {
    // The buffer fits the longest case: a double has at most 309 digits before the point, and
    // plk_sZ allows no more than 12 after it.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

}  // namespace

extern "C" {

float plk_btof196(unsigned char* b) { return Serial::btof196(b); }

// Rearranges an IEEE float: b0 is the exponent plus one, b1 and b2 are the low mantissa bytes, and
// b3 holds the sign above the top seven mantissa bits. -2.5 is 0xC0200000 with exponent 128, so
// the bytes are 81 00 00 A0.
void plk_fToB4(float* value, unsigned char* b0, unsigned char* b1, unsigned char* b2, unsigned char* b3) {
    uint32_t u = FloatBits(*value);
    uint32_t exponent = (u >> 23) & 0xFFu;
    *b0 = static_cast<unsigned char>((exponent + 1u) & 0xFFu);
    *b1 = static_cast<unsigned char>(u & 0xFFu);
    *b2 = static_cast<unsigned char>((u >> 8) & 0xFFu);
    *b3 = static_cast<unsigned char>(((u >> 24) & 0x80u) | ((u >> 16) & 0x7Fu));
}

float plk_btof(unsigned char* b) {
    int e;
    // The low seven bits are a signed exponent: 0x7F gives -1, so 7F 80 00 is 0.5 * 2^-1 = 0.25.
    if (b[0] & 0x40) e = -((-int(b[0])) & 0x3F);
    else e = b[0] & 0x3F;
    float fraction = static_cast<float>((b[1] * 256 + b[2]) / 65536.0);
    float v = std::ldexp(fraction, e);
    return (b[0] & 0x80) ? -v : v;
}

float plk_Tof(unsigned char* b) { return Serial::Tof(b); }

// Low byte first. A negative number is negated in the caller's buffer: FE FF returns -2 and leaves
// 01 00 there, so a second call on the same bytes gives another value.
int plk_bintoint(unsigned char* b) {
    if ((b[1] & 0x80) == 0) return b[1] * 256 + b[0];
    b[0] = static_cast<unsigned char>(~b[0]);
    b[1] = static_cast<unsigned char>(~b[1]);
    return -(b[1] * 256 + b[0] + 1);
}

void plk_WordToByte(unsigned short value, unsigned char* high, unsigned char* low) {
    *high = static_cast<unsigned char>(value >> 8);
    *low = static_cast<unsigned char>(value & 0xFF);
}

// Zero bytes are skipped and do not end the text: 41 00 42 gives "AB".
void plk_sStringTo(std::string* out, unsigned char* bytes, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        if (bytes[i] != 0) s.push_back(static_cast<char>(bytes[i]));
    *out = std::move(s);
}

void plk_sZ(std::string* out, double value, int decimals) {
    if (decimals < 0 || decimals > 11) decimals = 12;
    *out = Fixed(value, decimals);
}

// Chooses the decimals so that the text has about the given number of digits, with a minus sign
// counted as one: 12.5 with 5 digits is formatted as 12.500 and trimmed to 12.5.
void plk_sFormat(std::string* out, double value, int digits) {
    std::string six = Fixed(value, 6);
    size_t point = six.find('.');
    int integerPart = static_cast<int>(point == std::string::npos ? six.size() : point);
    int available = point == std::string::npos ? 0 : static_cast<int>(six.size() - point - 1);
    int decimals = digits - integerPart;
    if (decimals < 0) decimals = 0;
    if (decimals > available) decimals = available;
    std::string s;
    plk_sZ(&s, value, decimals);
    // Without a point the zeros belong to the integer: 100 must not become 1.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
    }
    *out = std::move(s);
}

}  // extern "C"
