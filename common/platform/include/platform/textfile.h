#pragma once
// Text files as the Windows programs wrote them: CRLF line ends, numbers through
// printf/scanf formats under the C numeric locale, whatever the user's locale.
// Readers accept CRLF and LF, and three-digit exponents ("1.5e+000").
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// printf into a std::string under the C locale.
std::string FormatC(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* fmt, va_list ap);

// sscanf under the C locale; returns the number of fields converted (EOF as sscanf).
int ScanC(const char* text, const char* fmt, ...) __attribute__((format(scanf, 2, 3)));
int VScanC(const char* text, const char* fmt, va_list ap);

// Reads a whole text file into lines without their line ends (CR LF or LF).
// Returns false when the file cannot be opened.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Writes text through a temporary file in the same folder and a rename (see
// atomicfile.h); every '\n' of what is written becomes CR LF. IsOpen() is false
// when the temporary file cannot be made (missing or unwritable folder).
class TextFileWriter {
public:
    explicit TextFileWriter(const std::string& path);
    ~TextFileWriter();  // discards the file unless Commit() succeeded
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    bool IsOpen() const;
    void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Write(const std::string& text);  // '\n' -> "\r\n" ("\r\n" given whole stays as it is)
    bool Commit();                        // flush, fsync, rename over the target

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Line-by-line reader for files that are parsed with scanf formats.
class TextFileReader {
public:
    explicit TextFileReader(const std::string& path);
    bool IsOpen() const;
    // Next line without its line end; false at the end of the file.
    bool ReadLine(std::string& line);
    // Reads the next line and scans it; returns the fields converted (0 for an
    // empty line), or -1 at the end of the file.
    int ScanLine(const char* fmt, ...) __attribute__((format(scanf, 2, 3)));

private:
    std::vector<std::string> m_lines;
    size_t m_next = 0;
    bool m_open = false;
};

}  // namespace platform
