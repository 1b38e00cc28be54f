/*
 * Opens a pseudo-terminal pair with the slave in raw mode and serves the master from one thread.
 * Loop polls, reads one byte, samples the line's parity, logs both under m_mutex and calls OnByte
 * after the lock is released, so a handler may call Send or Log without deadlock. m_stop ends the
 * loop and also a Send that waits for room. A derived class has to Stop before its own members go,
 * because the thread calls its OnByte. Two free functions format numbers and pack the meter's
 * float.
 */
#include "PtyDevice.h"

#include <charconv>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {

const char* ParityName(Parity p) {
    switch (p) {
        case Parity::Mark: return "mark";
        case Parity::Space: return "space";
        default: return "none";
    }
}

PtyDevice::PtyDevice() {
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    m_path = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);  // a runaway reply must not block Stop()
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyDevice::~PtyDevice() {
    Stop();
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
}

void PtyDevice::Start() {
    m_thread = std::thread([this] { Loop(); });
}

// A second call is harmless: the first join leaves the thread not joinable, so the base destructor
// can repeat what a derived one did. m_stop is not set back, so a stopped device stays stopped.
void PtyDevice::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

Parity PtyDevice::CurrentParity() const {
    // The master reports the line settings the program gave its side. A
    // pseudo-terminal drops PARENB but keeps CMSPAR and PARODD.
    termios t{};
    if (::tcgetattr(m_master, &t) != 0) return Parity::None;
    if (!(t.c_cflag & CMSPAR)) return Parity::None;
    return (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
}

bool PtyDevice::ProgramHasPortOpen() const {
    // The serial-port class takes an exclusive flock on its descriptor.
    int fd = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    // An flock belongs to the open file description, so this new descriptor conflicts even with a
    // lock held by the same process. A lock won here goes away with the close.
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

void PtyDevice::Loop() {
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        int r = ::poll(&p, 1, 5);
        if (r <= 0 || !(p.revents & POLLIN)) continue;
        uint8_t b;
        // One byte per read, so that the parity sampled next is paired with this byte and not with
        // a whole batch.
        ssize_t n = ::read(m_master, &b, 1);
        if (n != 1) continue;
        Parity parity = CurrentParity();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.push_back({b, parity});
        }
        OnByte(b, parity);
    }
}

void PtyDevice::Send(const void* data, size_t n) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    // A write may take only part of the data; the rest goes out in further rounds.
    while (n > 0 && !m_stop) {
        ssize_t w = ::write(m_master, d, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{m_master, POLLOUT, 0};
                ::poll(&p, 1, 5);
                continue;
            }
            return;
        }
        d += w;
        n -= static_cast<size_t>(w);
    }
}

std::vector<Received> PtyDevice::Log() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::vector<uint8_t> PtyDevice::Bytes() const {
    std::vector<uint8_t> out;
    for (const auto& r : Log()) out.push_back(r.byte);
    return out;
}

void PtyDevice::ClearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

std::string Fixed(double value, int width, int decimals, char pad) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    if (static_cast<int>(s.size()) < width) {
        // Zeros go between the sign and the digits: -1.5 with width 6, one decimal and pad '0'
        // gives "-001.5".
        if (pad == '0' && !s.empty() && s[0] == '-') s.insert(1, std::string(width - s.size(), '0'));
        else s.insert(0, std::string(width - s.size(), pad));
    }
    return s;
}

// Repacks the IEEE bits as exponent plus one, low byte, middle byte, then the sign above the top
// seven fraction bits. -1.5f is BFC00000, so out gets 80 00 00 C0.
void MeterFloat(float v, uint8_t* out) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    uint32_t e = (u >> 23) & 0xFF;
    out[0] = static_cast<uint8_t>(e + 1);
    out[1] = static_cast<uint8_t>(u);
    out[2] = static_cast<uint8_t>(u >> 8);
    out[3] = static_cast<uint8_t>(((u >> 24) & 0x80) | ((u >> 16) & 0x7F));
}

}  // namespace sim
