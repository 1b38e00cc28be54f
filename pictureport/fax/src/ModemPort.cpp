/*
 * Wraps one serial handle behind single-byte transfers, queue counts and a bounded wait for input.
 * Without an open handle, or when a count cannot be read, the calls report zero or false.
 */
#include "fax/ModemPort.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>

namespace fax {

ModemPort::ModemPort() : m_serial(Serial::PlainForm()) {}
ModemPort::~ModemPort() { Close(); }

bool ModemPort::Open(int port, uint32_t baud) {
    Close();
    if (!m_serial.OpenPlain(m_h, "COM" + std::to_string(port), static_cast<int>(baud))) return false;
    // A port whose read timing cannot be set is closed again, so a failed Open leaves no handle
    // behind.
    if (!m_serial.SetReadTime(m_h, static_cast<int>(kSerialMaxTimeout), 0, 0)) {
        Close();
        return false;
    }
    return true;
}

void ModemPort::Close() {
    if (m_h != kInvalidSerialHandle) m_serial.Close(m_h);
}

int ModemPort::InputCount() const {
    int n = 0;
    if (m_h == kInvalidSerialHandle || ::ioctl(m_h, FIONREAD, &n) != 0) return 0;
    return n;
}

int ModemPort::OutputCount() const {
    int n = 0;
    if (m_h == kInvalidSerialHandle || ::ioctl(m_h, TIOCOUTQ, &n) != 0) return 0;
    return n;
}

bool ModemPort::ReadByte(uint8_t& b) {
    if (m_h == kInvalidSerialHandle) return false;
    return m_serial.InputPlain(m_h, &b, 1) == 1;
}

bool ModemPort::WriteByte(uint8_t b) {
    if (m_h == kInvalidSerialHandle) return false;
    return m_serial.Output(m_h, &b, 1) == 1;
}

bool ModemPort::WaitInput(int ms) const {
    if (m_h == kInvalidSerialHandle) return false;
    pollfd p{m_h, POLLIN, 0};
    int r;
    // A signal restarts poll with the full time, which can stretch the wait. Negative times become
    // zero because poll would wait forever on them.
    do r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & POLLIN);
}

}  // namespace fax
