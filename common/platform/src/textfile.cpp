#include "platform/textfile.h"

#include "platform/atomicfile.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// The "C" locale, made once and switched to per thread around each call, so
// the numbers come out with a '.' whatever the process locale (Qt sets it from
// the environment when it starts) and without touching other threads.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

class CNumeric {
public:
    CNumeric() : m_old(uselocale(CLocale())) {}
    ~CNumeric() { uselocale(m_old); }
    CNumeric(const CNumeric&) = delete;
    CNumeric& operator=(const CNumeric&) = delete;

private:
    locale_t m_old;
};


void SplitLines(const std::string& bytes, std::vector<std::string>& lines) {
    lines.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        size_t end = nl == std::string::npos ? bytes.size() : nl;
        size_t len = end - start;
        if (len > 0 && bytes[end - 1] == '\r') --len;
        lines.emplace_back(bytes, start, len);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

}  // namespace

int VScanC(const char* text, const char* fmt, va_list ap) {
    CNumeric c;
    return std::vsscanf(text, fmt, ap);
}

std::string VFormatC(const char* fmt, va_list ap) {
    CNumeric c;
    char buf[256];
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap2);
    va_end(ap2);
    if (n < 0) return {};
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(size_t(n));
    return out;
}

std::string FormatC(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormatC(fmt, ap);
    va_end(ap);
    return s;
}

int ScanC(const char* text, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = VScanC(text, fmt, ap);
    va_end(ap);
    return n;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    SplitLines(bytes, lines);
    return true;
}

// ---- TextFileWriter: the text goes to a temporary file beside the target,
// which replaces the target only on Commit().
struct TextFileWriter::Impl {
    std::string path;
    std::string tmp;
    FILE* f = nullptr;
    bool failed = false;
    bool lastWasCr = false;
};

TextFileWriter::TextFileWriter(const std::string& path) : d(std::make_unique<Impl>()) {
    d->path = path;
    d->tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(d->tmp.data());
    if (fd < 0) {
        d->tmp.clear();
        return;
    }
    d->f = fdopen(fd, "wb");
    if (!d->f) {
        ::close(fd);
        ::unlink(d->tmp.c_str());
        d->tmp.clear();
    }
}

TextFileWriter::~TextFileWriter() {
    if (d->f) std::fclose(d->f);
    if (!d->tmp.empty()) ::unlink(d->tmp.c_str());
}

bool TextFileWriter::IsOpen() const { return d->f != nullptr; }

void TextFileWriter::Write(const std::string& text) {
    if (!d->f) return;
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        // A '\n' already preceded by '\r' stays a single line end.
        if (c == '\n' && !d->lastWasCr) out += '\r';
        out += c;
        d->lastWasCr = c == '\r';
    }
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), d->f) != out.size()) d->failed = true;
}

void TextFileWriter::Printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormatC(fmt, ap);
    va_end(ap);
    Write(s);
}

bool TextFileWriter::Commit() {
    if (!d->f) return false;
    bool ok = !d->failed && std::fflush(d->f) == 0 && !std::ferror(d->f);
    int fd = fileno(d->f);
    if (ok && ::fsync(fd) != 0) ok = false;
    if (ok) ::fchmod(fd, 0644);
    if (std::fclose(d->f) != 0) ok = false;
    d->f = nullptr;
    if (ok && std::rename(d->tmp.c_str(), d->path.c_str()) != 0) ok = false;
    if (ok) d->tmp.clear();  // renamed: nothing left to remove
    return ok;
}

// ---- TextFileReader
TextFileReader::TextFileReader(const std::string& path) { m_open = ReadTextLines(path, m_lines); }

bool TextFileReader::IsOpen() const { return m_open; }

bool TextFileReader::ReadLine(std::string& line) {
    if (m_next >= m_lines.size()) return false;
    line = m_lines[m_next++];
    return true;
}

int TextFileReader::ScanLine(const char* fmt, ...) {
    if (m_next >= m_lines.size()) return -1;
    const std::string& line = m_lines[m_next++];
    va_list ap;
    va_start(ap, fmt);
    int n = VScanC(line.c_str(), fmt, ap);
    va_end(ap);
    // An empty or blank line converts nothing; -1 is kept for the end of the file.
    return n < 0 ? 0 : n;
}

}  // namespace platform
