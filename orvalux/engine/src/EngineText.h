#pragma once
// Small text-file helpers of the engine's calibration files: a reader that works
// through a whole file with scanf formats in order, as the files were written,
// and a writer that produces GBK text with CRLF line ends through a temporary
// file and a rename. Numbers are always read and written in the C locale.
#include <cstdarg>
#include <string>

namespace engine_text {

class Scanner {
public:
    // Reads the whole file (path already resolved); the text is converted from GBK.
    bool Open(const std::string& path);
    void SetText(std::string text) { m_text = std::move(text); m_pos = 0; m_stuck = false; }

    // Scans the next part of the text with a scanf format. Succeeds only when
    // every conversion and every literal of the format matched; then the text is
    // consumed. After a failure the scanner is stuck: every later call fails,
    // as reading a file in fixed order does after a line that does not match.
    bool Scan(const char* fmt, ...) __attribute__((format(scanf, 2, 3)));
    bool VScan(const char* fmt, va_list ap);

    // One number, as "%f" / "%lf" / "%d" would read it (leading whitespace skipped),
    // without rescanning the rest of the text: for long tables.
    bool Float(float& v);
    bool Double(double& v);
    bool Int(int& v);

    // Skips blanks and line ends, then reads one whitespace-free word.
    bool Word(std::string& word);
    // Reads the rest of the current line (without CR/LF) and moves to the next line.
    bool RestOfLine(std::string& line);

    bool Stuck() const { return m_stuck; }
    void Unstick() { m_stuck = false; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::string m_text;
    size_t m_pos = 0;
    bool m_stuck = false;
};

// Writes UTF-8 text as GBK, '\n' as CR LF, through a temporary file and a rename.
bool WriteText(const std::string& resolvedPath, const std::string& utf8);

// strtod in the C locale.
double ToDouble(const std::string& text);  // atof: leading number, 0 when none

// Local time formatted with strftime (used for the date lines of calibration files).
std::string NowText(const char* fmt);

}  // namespace engine_text
