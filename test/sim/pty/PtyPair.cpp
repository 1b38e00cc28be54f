/*
 * Gives a test direct, threadless control of the instrument's end of a pseudo-terminal. The
 * constructor opens the pair and puts it in raw mode; the caller then pulls bytes with ReadByte or
 * Read, answers with Write and checks the line settings the program chose. Nothing here throws on
 * failure, so Ok() should be checked before the path is used.
 */
#include "PtyPair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace sim {

PtyPair::PtyPair() {
    int master = -1, slave = -1;
    char name[256] = {};
    // Failure leaves both descriptors at -1 and the path empty. ReadByte then merely times out,
    // Write returns false and the settings queries report false or 0.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slaveKeep = slave;
    m_slavePath = name;
}

PtyPair::~PtyPair() {
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
    if (m_master >= 0) ::close(m_master);
}

int PtyPair::ReadByte(int ms) {
    pollfd p{m_master, POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        uint8_t b = 0;
        ssize_t n = ::read(m_master, &b, 1);
        if (n == 1) return b;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return -1;
    }
}

std::vector<uint8_t> PtyPair::Read(size_t n, int ms) {
    std::vector<uint8_t> out;
    // The timeout restarts with each byte, so n bytes may take up to about n times ms; a gap ends
    // the read with what has come so far.
    while (out.size() < n) {
        int b = ReadByte(ms);
        if (b < 0) break;
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

bool PtyPair::Write(const uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(m_master, data + done, n - done);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{m_master, POLLOUT, 0};
        // Each stall may last 2 seconds, and a false return can follow a partly sent block.
        if (::poll(&p, 1, 2000) <= 0) return false;
    }
    return true;
}

bool PtyPair::LineSettings(termios& t) const { return m_master >= 0 && ::tcgetattr(m_master, &t) == 0; }

bool PtyPair::MarkParity() const {
    termios t{};
    return LineSettings(t) && (t.c_cflag & CMSPAR) && (t.c_cflag & PARODD);
}

bool PtyPair::SpaceParity() const {
    termios t{};
    return LineSettings(t) && (t.c_cflag & CMSPAR) && !(t.c_cflag & PARODD);
}

// Unreadable settings give false here, as in the mark and space checks. PARODD without CMSPAR
// matches none of the three.
bool PtyPair::NoParity() const {
    termios t{};
    return LineSettings(t) && !(t.c_cflag & (CMSPAR | PARODD));
}

int PtyPair::Baud() const {
    termios t{};
    if (!LineSettings(t)) return 0;
    switch (cfgetospeed(&t)) {
        case B2400: return 2400;
        case B4800: return 4800;
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        default: return 0;
    }
}

void PtyPair::Drain() {
    // A zero timeout takes only what is already queued and never waits for more.
    while (ReadByte(0) >= 0) {
    }
}

}  // namespace sim
