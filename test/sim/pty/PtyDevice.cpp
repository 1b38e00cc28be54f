/*
 * Runs the instrument's side of a pseudo-terminal, either pulled by the caller or driven by a
 * thread. In the threaded form Start launches Loop, which takes one byte at a time through
 * ReadByte, pairs it with the parity then set on the line, logs it and hands it to OnByte, whose
 * answers go out through Write. The log is shared with other threads under m_mutex, and m_stop
 * ends both Loop and a stalled Write. Two free functions at the end format numbers for replies.
 */
#include "PtyDevice.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/file.h>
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
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    // Raw mode stops the terminal layer from echoing replies back, translating line ends or
    // waiting for a full line, any of which would corrupt binary traffic.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    m_path = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    // A runaway reply must never block: writes wait in bounded polls.
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyDevice::~PtyDevice() {
    // The thread reads m_master, so it has to be joined before the descriptors are closed.
    Stop();
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
}

int PtyDevice::ReadByte(int ms) {
    pollfd p{m_master, POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        uint8_t b = 0;
        ssize_t n = ::read(m_master, &b, 1);
        if (n == 1) return b;
        // The master is non-blocking, so a read can still find nothing after poll reported data;
        // the wait then starts again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return -1;
    }
}

std::vector<uint8_t> PtyDevice::Read(size_t n, int ms) {
    std::vector<uint8_t> out;
    while (out.size() < n) {
        int b = ReadByte(ms);
        if (b < 0) break;
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

void PtyDevice::Drain() {
    while (ReadByte(0) >= 0) {
    }
}

void PtyDevice::FlushToProgram() { ::tcflush(m_slave, TCIFLUSH); }

// The patience counts from the last byte accepted, not from the call, so a long block to a slow
// reader succeeds while it keeps moving. On false, part of the data may already have been sent.
bool PtyDevice::Write(const void* data, size_t n, int patienceMs) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    const auto patience = std::chrono::milliseconds(patienceMs);
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (n > 0) {
        ssize_t w = ::write(m_master, d, n);
        if (w > 0) {
            d += w;
            n -= static_cast<size_t>(w);
            deadline = std::chrono::steady_clock::now() + patience;
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (m_stop || std::chrono::steady_clock::now() >= deadline) return false;
        // Short waits let a full line notice m_stop within about 5 ms, so Stop is not held up for
        // the whole patience.
        pollfd p{m_master, POLLOUT, 0};
        ::poll(&p, 1, 5);
    }
    return true;
}

bool PtyDevice::LineSettings(termios& t) const { return m_master >= 0 && ::tcgetattr(m_master, &t) == 0; }

Parity PtyDevice::CurrentParity() const {
    termios t{};
    if (!LineSettings(t) || !(t.c_cflag & CMSPAR)) return Parity::None;
    return (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
}

int PtyDevice::Baud() const {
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

// Tries the lock on a descriptor of its own, since flock conflicts between separate opens even
// within one process. A failed open also counts as held; closing the descriptor drops a lock won
// here.
bool PtyDevice::ProgramHasPortOpen() const {
    int fd = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

void PtyDevice::Start() {
    m_stop = false;
    m_thread = std::thread([this] { Loop(); });
}

void PtyDevice::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void PtyDevice::Loop() {
    while (!m_stop) {
        const int b = ReadByte(5);
        if (b < 0) continue;
        const Parity parity = CurrentParity();
        {
            // Logged before OnByte runs, so whoever sees the answer also finds its cause in the
            // log. The lock ends first, which lets a handler call Log or ClearLog.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.push_back({static_cast<uint8_t>(b), parity});
        }
        OnByte(static_cast<uint8_t>(b), parity);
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

std::vector<int> PtyDevice::Addresses() const {
    std::vector<int> out;
    for (const auto& r : Log())
        if (r.parity == Parity::Mark) out.push_back(r.byte);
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
        // Zeros go between the sign and the digits: -1.5 with width 6 and 2 decimals becomes
        // "-01.50", while space padding gives " -1.50". Longer text is not cut.
        if (pad == '0' && !s.empty() && s[0] == '-') s.insert(1, std::string(width - s.size(), '0'));
        else s.insert(0, std::string(width - s.size(), pad));
    }
    return s;
}

// Moves the exponent, raised by one, into the first byte, then the mantissa low byte first, with
// the sign on top of the last byte. For example -10.0f is 0xC1200000, exponent 0x82, and comes out
// as 83 00 00 A0.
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
