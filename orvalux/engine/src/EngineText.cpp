/*
 * Reads a decoded text from front to back and hands out numbers, words and lines. The scanner's
 * state is one position and one stuck flag: a read starts at the position, moves it past what it
 * took, and sets the flag on a mismatch, so calls must follow the order of the file. Scan matches
 * twice, first to fill the caller's variables and then to measure the length, while Float, Double
 * and Int convert in place.
 */
#include "EngineText.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/textfile.h"

namespace engine_text {
namespace {

locale_t CLocale() {
    // Created on the first call and kept for the life of the process, so a decimal point stays a
    // point whatever locale the program has set.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Number of assigning conversions in a scanf format.
int CountConversions(const char* fmt) {
    // The result is compared with what scanf returns, so "%%", "%*d" and "%n" are left out:
    // "%d,%*d %5s%n" counts 2.
    int n = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (*p == '*') continue;
        while (*p >= '0' && *p <= '9') ++p;
        while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't') ++p;
        if (*p == 'n') continue;
        if (*p == '[') {
            ++p;
            if (*p == '^') ++p;
            // A ']' directly after '[' or '[^' belongs to the set and does not close it.
            if (*p == ']') ++p;
            while (*p && *p != ']') ++p;
        }
        if (!*p) break;
        ++n;
    }
    return n;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool Scanner::Open(const std::string& path) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return false;
    SetText(platform::GbkToUtf8(bytes));
    return true;
}

bool Scanner::Scan(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool ok = VScan(fmt, ap);
    va_end(ap);
    return ok;
}

bool Scanner::VScan(const char* fmt, va_list ap) {
    if (m_stuck) return false;
    if (m_pos >= m_text.size()) {
        // Formats made only of whitespace succeed at the end; anything else fails.
        for (const char* p = fmt; *p; ++p)
            if (!IsSpace(*p)) { m_stuck = true; return false; }
        return true;
    }
    // The consumed length comes from a %n appended to the caller's format; it is
    // set only when everything before it matched.
    std::string f(fmt);
    f += "%n";
    int expected = CountConversions(fmt);
    // vsscanf cannot take an extra argument after the caller's list, so the
    // conversions are matched first and the length found with a second pass.
    va_list copy;
    va_copy(copy, ap);
    const int got = platform::VScanC(m_text.c_str() + m_pos, fmt, copy);
    va_end(copy);
    // A format made only of literals returns 0 or EOF whether or not it matched, so it passes here
    // and the second pass decides.
    if (got != expected && !(expected == 0 && got <= 0)) { m_stuck = true; return false; }
    // Second pass: the same format with every conversion suppressed and a %n at the end.
    std::string sup;
    // For example "KEY:%255s\n" becomes "KEY:%*255s\n%n", which stores nothing but the length.
    for (const char* p = fmt; *p; ++p) {
        sup += *p;
        if (*p != '%') continue;
        if (p[1] == '%') { sup += *++p; continue; }
        if (p[1] == 'n') { sup.pop_back(); ++p; continue; }  // the caller's %n: dropped here
        if (p[1] != '*') sup += '*';
    }
    sup += "%n";
    int n = -1;
    platform::ScanC(m_text.c_str() + m_pos, sup.c_str(), &n);
    // n is still -1 when a literal after the last conversion differs: "%d mm" on "5 cm" passes the
    // count but stops here. The caller's variable has already been set to 5 by then.
    if (n < 0) { m_stuck = true; return false; }
    m_pos += size_t(n);
    return true;
}

bool Scanner::Double(double& v) {
    if (m_stuck) return false;
    const char* begin = m_text.c_str() + m_pos;
    char* end = nullptr;
    double d = strtod_l(begin, &end, CLocale());
    if (end == begin) { m_stuck = true; return false; }
    m_pos += size_t(end - begin);
    v = d;
    return true;
}

bool Scanner::Float(float& v) {
    if (m_stuck) return false;
    const char* begin = m_text.c_str() + m_pos;
    char* end = nullptr;
    float f = strtof_l(begin, &end, CLocale());
    if (end == begin) { m_stuck = true; return false; }
    m_pos += size_t(end - begin);
    v = f;
    return true;
}

bool Scanner::Int(int& v) {
    if (m_stuck) return false;
    const char* begin = m_text.c_str() + m_pos;
    char* end = nullptr;
    long l = strtol_l(begin, &end, 10, CLocale());
    // Where long is 64 bits, a number too large for int is caught here instead of being cut off; v
    // keeps its old value.
    if (end == begin || l < INT32_MIN || l > INT32_MAX) { m_stuck = true; return false; }
    m_pos += size_t(end - begin);
    v = int(l);
    return true;
}

bool Scanner::Word(std::string& word) {
    if (m_stuck) return false;
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    size_t start = m_pos;
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) ++m_pos;
    // Nothing but blanks was left. After a success the blank behind the word is still unread.
    if (m_pos == start) { m_stuck = true; return false; }
    word = m_text.substr(start, m_pos - start);
    return true;
}

bool Scanner::RestOfLine(std::string& line) {
    if (m_stuck) return false;
    if (m_pos >= m_text.size()) { m_stuck = true; return false; }
    size_t end = m_text.find('\n', m_pos);
    size_t next = end == std::string::npos ? m_text.size() : end + 1;
    // The last line may lack a line end; it then runs to the end of the text.
    if (end == std::string::npos) end = m_text.size();
    line = m_text.substr(m_pos, end - m_pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_pos = next;
    return true;
}

bool WriteText(const std::string& resolvedPath, const std::string& utf8) {
    platform::TextFileWriter w(resolvedPath);
    if (!w.IsOpen()) return false;
    w.Write(platform::Utf8ToGbk(utf8));
    return w.Commit();
}

double ToDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }

std::string NowText(const char* fmt) {
    std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    char buf[64];
    // strftime returns 0 when the result does not fit in the 64 bytes, which gives an empty
    // string.
    size_t n = std::strftime(buf, sizeof buf, fmt, &tmv);
    return std::string(buf, n);
}

}  // namespace engine_text
