#pragma once
// The modem's end of a pseudo-terminal, as the fax-modem simulator uses it:
// the simulators' pty base in its pulled form, the modem's thread reading the
// engine's bytes itself.
#include "PtyDevice.h"

#include <cstdint>
#include <string>

namespace faxsim {

class FaxSimPty {
public:
    const std::string& Path() const { return m_pty.Path(); }
    // One byte from the engine, or -1 after `ms` without one.
    int ReadByte(int ms) { return m_pty.ReadByte(ms); }
    bool Write(const uint8_t* data, size_t n) { return m_pty.Write(data, n); }
    bool Write(const std::string& s) { return m_pty.Write(s); }
    int Baud() const { return m_pty.Baud(); }

private:
    sim::PtyDevice m_pty;
};

}  // namespace faxsim
