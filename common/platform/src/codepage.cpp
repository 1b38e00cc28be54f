#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// One conversion descriptor per thread and direction, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from, const char* fallbackTo, const char* fallbackFrom) {
        m_cd = iconv_open(to, from);
        if (m_cd == reinterpret_cast<iconv_t>(-1)) m_cd = iconv_open(fallbackTo, fallbackFrom);
    }
    ~Converter() {
        if (Valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // skipBad tells how many input bytes an unconvertible sequence at p spans.
    template <class SkipBad>
    std::string Run(std::string_view in, SkipBad skipBad) {
        std::string out;
        if (!Valid()) {
            for (unsigned char c : in) out += c < 0x80 ? char(c) : '?';
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 3 / 2 + 8);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, size_t(dst - buf));
            if (r != size_t(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ: a sequence that does not convert; EINVAL: cut off at the end.
            out += '?';
            size_t skip = errno == EINVAL ? srcLeft : skipBad(reinterpret_cast<const unsigned char*>(src), srcLeft);
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, size_t(dst - buf));
        return out;
    }

private:
    iconv_t m_cd;
};

// A bad GBK byte: skip it alone, so the next character is found again.
size_t SkipGbk(const unsigned char*, size_t) { return 1; }

// A UTF-8 character that GBK lacks (or a broken sequence): skip the whole character.
size_t SkipUtf8(const unsigned char* p, size_t left) {
    size_t len = 1;
    if (p[0] >= 0xF0) len = 4;
    else if (p[0] >= 0xE0) len = 3;
    else if (p[0] >= 0xC0) len = 2;
    size_t n = 1;
    while (n < len && n < left && (p[n] & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    thread_local Converter conv("UTF-8", "CP936", "UTF-8", "GBK");
    return conv.Run(gbk, SkipGbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    thread_local Converter conv("CP936", "UTF-8", "GBK", "UTF-8");
    return conv.Run(utf8, SkipUtf8);
}

}  // namespace platform
