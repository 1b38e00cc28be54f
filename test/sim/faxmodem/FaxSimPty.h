#pragma once
// The modem's end of a pseudo-terminal, as the fax-modem simulator uses it.
// A thin layer over the simulators' pty helper, so that the simulator does not
// depend on which helper carries it.
#include "PtyPair.h"

#include <sys/ioctl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace faxsim {

class FaxSimPty {
public:
    bool Ok() const { return m_pty.Ok(); }
    const std::string& Path() const { return m_pty.SlavePath(); }
    // One byte from the engine, or -1 after `ms` without one.
    int ReadByte(int ms) { return m_pty.ReadByte(ms); }
    bool Write(const uint8_t* data, size_t n) { return m_pty.Write(data, n); }
    bool Write(const std::string& s) { return Write(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    int Baud() const { return m_pty.Baud(); }
    // Bytes the engine sent that the modem has not read yet.
    int Pending() const {
        int n = 0;
        return ::ioctl(m_pty.Master(), FIONREAD, &n) == 0 ? n : 0;
    }

private:
    sim::PtyPair m_pty;
};

}  // namespace faxsim
