#pragma once
// The fax log: a text file opened for appending, the only record of how a call
// went. Line ends are written as CR LF.
#include <cstdio>
#include <string>

namespace fax {

class FaxLog {
public:
    FaxLog() = default;
    ~FaxLog() { Close(); }
    FaxLog(const FaxLog&) = delete;
    FaxLog& operator=(const FaxLog&) = delete;

    // Opens the file for appending (created when missing); false leaves no log.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // Writing happens only while the log is open and on.
    void SetOn(bool on) { m_on = on; }
    bool IsOn() const { return m_on; }

    void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Text(const std::string& text);
    void Char(char c);  // a carriage return is written as a line end

private:
    void Put(const char* s, size_t n);
    std::FILE* m_file = nullptr;
    bool m_on = true;
};

}  // namespace fax
