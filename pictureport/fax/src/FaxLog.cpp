/*
 * Appends log text to a file through Put, which writes each newline as CR LF and flushes before
 * returning. Output is dropped unless a file is open and logging is on.
 */
#include "fax/FaxLog.h"

#include <cstdarg>
#include <fcntl.h>
#include <unistd.h>

namespace fax {

bool FaxLog::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    m_file = std::fopen(path.c_str(), "ae");
    return m_file != nullptr;
}

void FaxLog::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void FaxLog::Put(const char* s, size_t n) {
    if (!m_file || !m_on) return;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\n') std::fputc('\r', m_file);
        std::fputc(s[i], m_file);
    }
    std::fflush(m_file);
}

void FaxLog::Printf(const char* fmt, ...) {
    if (!m_file || !m_on) return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the untruncated length, so a 600-character message must be cut to the 511
    // characters buf holds.
    Put(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

void FaxLog::Text(const std::string& text) { Put(text.data(), text.size()); }

void FaxLog::Char(char c) {
    if (c == '\r') c = '\n';
    Put(&c, 1);
}

}  // namespace fax
