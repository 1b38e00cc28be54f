#pragma once
// The instrument's end of a pseudo-terminal. Every wait is bounded.
#include <cstdint>
#include <string>
#include <termios.h>
#include <vector>

namespace sim {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }

    // One byte from the program, or -1 after `ms` without one.
    int ReadByte(int ms);
    // Up to n bytes, each within `ms` of the previous one.
    std::vector<uint8_t> Read(size_t n, int ms);
    bool Write(const uint8_t* data, size_t n);
    bool Write(const std::vector<uint8_t>& data) { return Write(data.data(), data.size()); }
    // The line settings the program gave its end of the line. A pseudo-terminal
    // always reports PARENB clear, but keeps CMSPAR and PARODD as they were set:
    // mark = CMSPAR|PARODD, space = CMSPAR alone, none = neither.
    bool LineSettings(termios& t) const;
    bool MarkParity() const;   // the ninth bit is 1
    bool SpaceParity() const;  // the ninth bit is 0
    bool NoParity() const;
    int Baud() const;  // 0 when unknown
    void Drain();      // throws away what the program has written so far

private:
    int m_master = -1;
    int m_slaveKeep = -1;  // held open so the line survives the program's closes
    std::string m_slavePath;
};

}  // namespace sim
