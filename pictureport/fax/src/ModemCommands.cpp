// The command layer of the modem: opening and classing the modem, commands,
// response lines and the waits the fax procedures are written in.
#include "fax/FaxSession.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace fax {

namespace {

bool IsControl(uint8_t b) { return b < 0x20 || b == 0x7F; }

void SleepRealMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int64_t RealNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The quiet-line waits look at the line in real time: they ask whether bytes
// are still arriving, which no test clock can speed up. Neither waits longer
// than this, however busy the line stays.
constexpr int kQuietBoundMs = 2000;

}  // namespace

uint8_t CFaxSession::WriteByte(uint8_t b) {
    m_port.WriteByte(b);
    return b;
}

uint8_t CFaxSession::ReadByte() {
    uint8_t b = 0;
    if (!m_port.ReadByte(b)) return 0;
    return b;
}

int CFaxSession::SendCommand(const std::string& text) {
    // Wait until nothing more arrives, then throw away what did (a late OK, a RING).
    const int64_t until = RealNowMs() + kQuietBoundMs;
    for (;;) {
        const int before = m_port.InputCount();
        SleepRealMs(2);
        if (m_port.InputCount() == before || RealNowMs() > until) break;
    }
    uint8_t b;
    while (m_port.InputCount() > 0 && m_port.ReadByte(b)) {
    }
    for (char c : text) {
        WriteByte(static_cast<uint8_t>(c));
        m_log.Char(c);
    }
    return static_cast<int>(text.size());
}

void CFaxSession::WaitQuiet() {
    const int64_t until = RealNowMs() + kQuietBoundMs;
    for (;;) {
        const int before = m_port.InputCount();
        const int64_t start = RealNowMs();
        while (m_port.OutputCount() > 0 && RealNowMs() - start <= 1) std::this_thread::yield();
        if (RealNowMs() - start > 1) return;
        SleepRealMs(2);
        if (m_port.InputCount() == before || RealNowMs() > until) return;
    }
}

int CFaxSession::ReadLine(std::string& line, size_t size, int seconds) {
    line.clear();
    if (size < 2) return 0;
    const int64_t timeout = static_cast<int64_t>(seconds) * 1000;
    const int64_t start = Now();
    uint8_t b = 0;
    for (;;) {
        if (!WaitInputUntil(start + timeout)) return 0;
        b = ReadByte();
        if (!IsControl(b)) break;
    }
    line.push_back(static_cast<char>(std::toupper(b)));
    bool cr = false;
    while (line.size() < size - 1) {
        if (!WaitInputUntil(Now() + timeout)) {
            line.clear();
            return 0;  // a line that stops half-way is no line
        }
        b = ReadByte();
        if (IsControl(b)) {
            cr = b == '\r';
            break;
        }
        line.push_back(static_cast<char>(std::toupper(b)));
    }
    if (cr) {
        // The line feed that follows, within the line's own time-out.
        const int64_t deadline = Now() + timeout;
        while (WaitInputUntil(deadline))
            if (ReadByte() == '\n') break;
    }
    m_lastLine = line;
    return static_cast<int>(line.size());
}

bool CFaxSession::NextLine(std::string& line, int seconds, int64_t& deadline) {
    if (deadline == 0) deadline = Now() + static_cast<int64_t>(seconds) * 1000;
    else if (Now() > deadline) return false;
    return ReadLine(line, 64, seconds) > 0;
}

int CFaxSession::WaitFor(const char* text, int seconds) {
    // Lines that are not the awaited one are skipped, but only for the time
    // the wait was given: a modem that talks on and on cannot hold it.
    const int64_t deadline = Now() + static_cast<int64_t>(seconds) * 1000;
    std::string line;
    if (!ReadLine(line, 64, seconds)) return 0;
    for (;;) {
        LogLine(line);
        if (line.find(text) != std::string::npos) return 1;
        if (Now() > deadline || !ReadLine(line, 64, seconds)) return 0;
    }
}

int CFaxSession::WaitResult() {
    const int seconds = static_cast<int>(m_s.resultTimeout);
    const int64_t deadline = Now() + static_cast<int64_t>(seconds) * 1000;
    std::string line;
    for (;;) {
        if (!ReadLine(line, 64, seconds)) return -1;
        LogLine(line);
        if (line.find("OK") != std::string::npos || line.find("CONNECT") != std::string::npos) return 1;
        if (line.find("ERROR") != std::string::npos || line.find("NO CARRIER") != std::string::npos) return 0;
        if (Now() > deadline) return -1;
    }
}

int CFaxSession::OpenModem() {
    if (!m_port.Open(m_s.port, m_s.serialSpeed)) return 1;
    m_portOpen = true;
    SendCommand("ATH&D2E0X0\r");
    if (!WaitFor("OK", 3)) {
        m_log.Printf("Attempting a fax mode reset ....\n");
        WaitQuiet();
        SendCommand("\r");
        WaitQuiet();
        SendCommand("ATH\r");
        WaitFor("OK", 3);
        SendCommand("ATZ\r");
        WaitFor("OK", 3);
        SendCommand("AT+FCLASS=0\r");
        WaitFor("OK", 3);
        SendCommand("ATZ\r");
        WaitFor("OK", 3);
        WaitQuiet();
        SendCommand("ATH&D2E0X0\r");
        if (!WaitFor("OK", 3)) return 2;
    }
    WaitQuiet();
    SendCommand("AT+FCLASS=?\r");
    std::string classes;
    ReadLine(classes, 20, 2);
    m_log.Printf("%s\n", classes.c_str());
    WaitFor("OK", 1);
    if (m_s.faxClass == 0) {
        // The last test that matches decides: a modem that lists class 1 is
        // driven in class 1, one with 2 or 2.0 but not 1 in class 2.
        if (classes.find("2.0") != std::string::npos) m_s.faxClass = 20;
        if (classes.find('2') != std::string::npos) m_s.faxClass = 2;
        if (classes.find('1') != std::string::npos) m_s.faxClass = 1;
    }
    const char* name = m_s.faxClass == 20 ? "2.0" : m_s.faxClass == 2 ? "2" : m_s.faxClass == 1 ? "1" : nullptr;
    if (!name) return 5;
    WaitQuiet();
    SendCommand(std::string("AT+FCLASS=") + name + "\r");
    WaitFor("OK", 1);
    for (int i = 0; i < 2; ++i) {
        WaitQuiet();
        SendCommand("AT\r");
        if (!WaitFor("OK", 3)) return 2;
    }
    return 0;
}

int CFaxSession::CloseModem() {
    if (!m_portOpen || !m_port.IsOpen()) {
        m_portOpen = false;
        m_port.Close();
        return 0;
    }
    WaitQuiet();
    SendCommand("AT\r");
    WaitFor("OK", 2);
    SendCommand("ATH0E1+FCLASS=0\r");
    WaitFor("OK", 2);
    SendCommand("\r");
    m_port.Close();
    m_portOpen = false;
    return 0;
}

}  // namespace fax
