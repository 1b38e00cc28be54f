/*
 * Runs termios serial ports through descriptors that the caller owns, with Windows-style read
 * time-outs rebuilt on poll over non-blocking descriptors. OpenImpl configures a device and enters
 * default time-outs in a table keyed by descriptor; SetReadTime changes that entry, InputImpl
 * reads it and Close removes it. The address handshakes are built from these same calls:
 * time-outs, parity, write, read, parity again. The table and the ports profile path are shared by
 * all Serial objects under one mutex, while the options and the refused flag belong to one object
 * and have no lock.
 */
#include "Serial.h"

#include "platform/profile.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The fields are unsigned, so a caller's int of -1 arrives here as kSerialMaxTimeout.
struct ReadTimeouts {
    uint32_t interval = 0;
    uint32_t multiplier = 0;
    // A port that no caller has given time-outs yet gives up after 5 s rather
    // than waiting for ever.
    uint32_t constant = 5000;
};

// Time-outs belong to the open port, as they did to the Windows handle.
std::mutex g_mutex;
// OpenImpl makes the entry and Close erases it; SetReadTime fails for a descriptor that has none.
std::map<int, ReadTimeouts> g_timeouts;
std::string g_portsProfile;

// Returns a copy, so the lock is released before the read starts and a long wait on one port does
// not hold up the others.
ReadTimeouts TimeoutsOf(int fd) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_timeouts.find(fd);
    return it == g_timeouts.end() ? ReadTimeouts{} : it->second;
}

struct BaudCode {
    int baud;
    speed_t code;
};
constexpr BaudCode kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000},
};

// Open refuses a rate that is not in kBauds; `code` is left untouched in that case.
bool BaudToCode(int baud, speed_t& code) {
    for (const auto& b : kBauds)
        if (b.baud == baud) {
            code = b.code;
            return true;
        }
    return false;
}

// The 0 for an unlisted speed is passed on by CurrentBaud, while WriteAll replaces it with 9600.
int CodeToBaud(speed_t code) {
    for (const auto& b : kBauds)
        if (b.code == code) return b.baud;
    return 0;
}

// Waits until fd is readable or writable; ms < 0 waits without limit.
int WaitFd(int fd, short events, int ms) {
    // Returns 1 when the descriptor is ready, 0 when the time is up and -1 on an error.
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;  // a signal: try again (the wait restarts, bounded by the caller's loop)
        if (r <= 0) return r;
        // The wanted event is tested before the error case, so bytes that arrived ahead of a
        // hang-up can still be read.
        if (p.revents & events) return 1;
        return -1;  // error or hang-up without data
    }
}

// Clamped at 0 because a negative wait means "no limit" to WaitFd; a deadline already passed must
// give a plain check instead.
long long MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : left;
}

// One read call as the Windows port did it: returns the number of bytes read
// within the time-outs, -1 on an error of the port.
int ReadWithTimeouts(int fd, uint8_t* buf, int n, const ReadTimeouts& to) {
    const bool immediate = to.interval == kSerialMaxTimeout && to.multiplier == 0 && to.constant == 0;
    const bool totalLimit = to.multiplier != 0 || to.constant != 0;
    Clock::time_point totalDeadline{};
    if (totalLimit) {
        // Computed in 64 bits, since multiplier times count can exceed 32. One byte with
        // multiplier 2 and constant 2500 gets 2502 ms.
        unsigned long long ms = static_cast<unsigned long long>(to.multiplier) * static_cast<unsigned>(n) + to.constant;
        totalDeadline = Clock::now() + std::chrono::milliseconds(ms);
    }
    int got = 0;
    while (got < n) {
        long long wait = -1;
        if (immediate) wait = 0;
        else {
            if (totalLimit) wait = MsLeft(totalDeadline);
            // The interval applies only after a first byte. InputImpl asks for one byte at a time,
            // so there `got` is still 0 here and the total limit alone decides.
            if (got > 0 && to.interval != 0 && to.interval != kSerialMaxTimeout)
                wait = wait < 0 ? to.interval : std::min<long long>(wait, to.interval);
        }
        int w = WaitFd(fd, POLLIN, wait > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wait));
        if (w == 0) break;
        // Bytes already received take precedence over the error, which is reported only when
        // nothing was read.
        if (w < 0) return got > 0 ? got : -1;
        ssize_t r = ::read(fd, buf + got, static_cast<size_t>(n - got));
        if (r < 0) {
            // Nothing to take after all: go round again. The total deadline is fixed, so retries
            // do not extend it.
            if (errno == EAGAIN || errno == EINTR) continue;
            return got > 0 ? got : -1;
        }
        if (r == 0) return got > 0 ? got : -1;  // the line went away
        got += static_cast<int>(r);
    }
    return got;
}

// Writes everything, bounded by a generous time for the baud rate.
bool WriteAll(int fd, const uint8_t* data, int n) {
    speed_t code{};
    termios t{};
    int baud = 0;
    if (::tcgetattr(fd, &t) == 0) baud = CodeToBaud(cfgetospeed(&t));
    if (baud <= 0) baud = 9600;
    // Ten bit times a byte, doubled, plus 2 s. At 9600 baud one byte gets 2000 + 1 * 2 = 2002 ms
    // and 1000 bytes get 2000 + 1041 * 2 = 4082 ms.
    const long long ms = 2000 + static_cast<long long>(n) * 10 * 1000 / baud * 2;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    (void)code;
    int done = 0;
    while (done < n) {
        // Success means that the driver has taken the bytes, not that they have left the line;
        // SetDCBParity therefore drains before it changes the parity.
        ssize_t r = ::write(fd, data + done, static_cast<size_t>(n - done));
        if (r > 0) {
            done += static_cast<int>(r);
            continue;
        }
        // EAGAIN means that the output queue is full, so the loop waits below for room instead of
        // failing.
        if (r < 0 && errno != EAGAIN && errno != EINTR) return false;
        long long left = MsLeft(deadline);
        if (left <= 0) return false;
        if (WaitFd(fd, POLLOUT, static_cast<int>(left)) <= 0) return false;
    }
    return true;
}

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Accepts "COM12" or "\\.\com12" as 12, and refuses "COM", "COM0", "COM1x" and "COM10000". `n` is
// written only on success.
bool ParseComNumber(const std::string& name, int& n) {
    std::string s = name;
    if (s.rfind("\\\\.\\", 0) == 0) s = s.substr(4);
    if (s.size() < 4) return false;
    // Setting bit 0x20 folds ASCII capitals to small letters ('C' 0x43 becomes 'c' 0x63).
    if ((s[0] | 0x20) != 'c' || (s[1] | 0x20) != 'o' || (s[2] | 0x20) != 'm') return false;
    long v = 0;
    for (size_t i = 3; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Tested after each digit, so a long run of digits cannot overflow `v`.
        if (v > 9999) return false;
    }
    if (v < 1) return false;
    n = static_cast<int>(v);
    return true;
}

// Made once at first use and kept for the life of the process, so the number parsers can share it
// without freeing it.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

SerialOptions Serial::FullForm() { return SerialOptions{}; }

SerialOptions Serial::PlainForm() {
    SerialOptions o;
    o.rts = SerialOptions::Rts::AsRead;
    o.addressPauseMs = 0;
    o.progress = false;
    return o;
}

// SupplyLib's port differs from the plain form only in the queue sizes of the
// Windows driver, which have no meaning here.
SerialOptions Serial::SupplyForm() { return PlainForm(); }

// The two flags work together: comNamesOnly lets OpenImpl set m_bRefused, and failWhileRefused
// makes Usable act on it.
SerialOptions Serial::DriverForm() {
    SerialOptions o;
    o.rts = SerialOptions::Rts::Enable;
    o.addressPauseMs = 0;
    o.comNamesOnly = true;
    o.failWhileRefused = true;
    o.progress = false;
    return o;
}

SerialOptions Serial::ConsoleForm() {
    SerialOptions o;
    o.rts = SerialOptions::Rts::Enable;
    o.progress = false;
    return o;
}

SerialOptions Serial::TalvexForm() {
    SerialOptions o;
    o.rts = SerialOptions::Rts::AsRead;
    o.progress = false;
    o.blockWrites = true;
    return o;
}

Serial::Serial(const SerialOptions& options) : m_options(options) {}
Serial::~Serial() = default;

void Serial::SetPortsProfile(const std::string& iniPath) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_portsProfile = iniPath;
}

std::string Serial::DevicePath(const std::string& port) {
    if (!port.empty() && port[0] == '/') return port;
    int n = 0;
    if (!ParseComNumber(port, n)) return {};
    std::string profilePath;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock, so that the profile is read without holding up ports in use.
        profilePath = g_portsProfile;
    }
    if (!profilePath.empty()) {
        platform::Profile profile(profilePath);
        // The key is rebuilt from the number, so "\\.\com03" also looks up "COM3". Without an
        // entry it becomes /dev/ttyS2.
        std::string path = profile.GetString("Ports", "COM" + std::to_string(n), "");
        if (!path.empty()) return path;
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

int Serial::CurrentBaud(SerialHandle h) {
    termios t{};
    if (h < 0 || ::tcgetattr(h, &t) != 0) return 0;
    return CodeToBaud(cfgetospeed(&t));
}

// A refusal blocks the whole object, even for a valid handle of another port, until the next open
// clears the flag. Close does not ask here, so a port can still be closed.
bool Serial::Usable(SerialHandle h) const {
    if (m_options.failWhileRefused && m_bRefused) return false;
    return h >= 0;
}

int Serial::Open(SerialHandle& h, const std::string& port, int baud) { return OpenImpl(h, port, baud, m_options.rts); }

int Serial::OpenPlain(SerialHandle& h, const std::string& port, int baud) {
    return OpenImpl(h, port, baud, SerialOptions::Rts::AsRead);
}

int Serial::OpenImpl(SerialHandle& h, const std::string& port, int baud, SerialOptions::Rts rts) {
    // The old value is overwritten without being closed; a caller that still has a port in `h`
    // must close it first.
    h = kInvalidSerialHandle;
    m_bRefused = false;
    if (m_options.comNamesOnly) {
        // Only the first three letters are checked here. "COMX" passes and is turned down by
        // DevicePath below, without setting m_bRefused.
        std::string s = port.rfind("\\\\.\\", 0) == 0 ? port.substr(4) : port;
        if (s.size() < 3 || (s[0] | 0x20) != 'c' || (s[1] | 0x20) != 'o' || (s[2] | 0x20) != 'm') {
            m_bRefused = true;
            return 0;
        }
    }
    const std::string path = DevicePath(port);
    speed_t code{};
    if (path.empty() || !BaudToCode(baud, code)) return 0;

    // O_NONBLOCK keeps the open from waiting for a carrier and makes read and write return EAGAIN,
    // on which the time-out loops depend. O_NOCTTY stops the port from becoming the controlling
    // terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    // Exclusive: another program (or another handle of ours) cannot share the line.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !::isatty(fd)) {
        ::close(fd);
        return 0;
    }
    ::ioctl(fd, TIOCEXCL);

    termios t{};
    bool ok = ::tcgetattr(fd, &t) == 0;
    if (ok) {
        // Raw bytes as the Windows port passes them: no line editing, no echo,
        // no translation, no software flow control.
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                            IXANY | INPCK);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        // CLOCAL ignores the modem status lines, so a cable without carrier detect still works;
        // CREAD enables the receiver.
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        // The driver does no timing of its own; ReadWithTimeouts does all the waiting with poll.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ok = cfsetispeed(&t, code) == 0 && cfsetospeed(&t, code) == 0 && ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    if (ok && rts != SerialOptions::Rts::AsRead) {
        int bits = TIOCM_RTS;
        // Not every device has modem lines (a pseudo-terminal has none): that is no failure.
        ::ioctl(fd, rts == SerialOptions::Rts::Enable ? TIOCMBIS : TIOCMBIC, &bits);
    }
    if (!ok) {
        // A port that cannot be set up is let go, so that it can be opened again.
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Starts from the defaults again, so time-outs do not carry over from an earlier port with
        // the same descriptor number.
        g_timeouts[fd] = ReadTimeouts{};
    }
    h = fd;
    return 1;
}

int Serial::Close(SerialHandle& h) {
    if (h < 0) return 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Erased before the close: once closed, the number can be given to a port opened on
        // another thread, whose new entry would then be lost.
        g_timeouts.erase(h);
    }
    ::ioctl(h, TIOCNXCL);
    int r = ::close(h);
    // Cleared even when close reports an error, so a second Close returns 0 and cannot hit a
    // reused descriptor.
    h = kInvalidSerialHandle;
    return r == 0 ? 1 : 0;
}

int Serial::SetReadTime(SerialHandle& h, int interval, int multiplier, int constant) {
    if (!Usable(h)) return 0;
    if (m_options.timeScale != 1.0) {
        auto scaled = [this](int ms) {
            // Zero and negative values have special meanings (no limit, or kSerialMaxTimeout for
            // -1), so they pass unscaled.
            if (ms <= 0 || static_cast<uint32_t>(ms) == kSerialMaxTimeout) return ms;
            const int r = static_cast<int>(ms * m_options.timeScale + 0.5);
            // At least 1 ms, because rounding down to 0 could turn a short limit into none. At
            // scale 0.01, 2500 becomes 25 and 20 becomes 1.
            return r < 1 ? 1 : r;
        };
        interval = scaled(interval);
        constant = scaled(constant);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_timeouts.find(h);
    if (it == g_timeouts.end()) return 0;
    it->second.interval = static_cast<uint32_t>(interval);
    it->second.multiplier = static_cast<uint32_t>(multiplier);
    it->second.constant = static_cast<uint32_t>(constant);
    return 1;
}

int Serial::Output(SerialHandle& h, const uint8_t* data, int count) {
    if (m_options.blockWrites) return OutputBlock(h, data, count);
    // An empty transfer succeeds before the port is looked at, even on a closed handle; Input does
    // the same.
    if (count <= 0) return 1;
    if (!Usable(h) || !data) return 0;
    // Each byte has its own deadline. After a failure the earlier bytes have already been handed
    // over, and the caller is not told how many.
    for (int i = 0; i < count; ++i)
        if (!WriteAll(h, data + i, 1)) return 0;
    return 1;
}

int Serial::OutputBlock(SerialHandle& h, const uint8_t* data, int count) {
    if (count <= 0) return 1;
    if (!Usable(h) || !data) return 0;
    return WriteAll(h, data, count) ? 1 : 0;
}

int Serial::Input(SerialHandle& h, uint8_t* buffer, int count) { return InputImpl(h, buffer, count, true); }
int Serial::InputPlain(SerialHandle& h, uint8_t* buffer, int count) { return InputImpl(h, buffer, count, false); }

int Serial::InputImpl(SerialHandle& h, uint8_t* buffer, int count, bool withProgress) {
    if (count <= 0) return 1;
    if (!Usable(h) || !buffer) return 0;
    SerialProgress* progress = (withProgress && m_options.progress) ? m_pProgress : nullptr;
    if (progress) {
        progress->Show();
        progress->SetRange(0, count);
    }
    // Taken once for the whole call; a SetReadTime during the read takes effect at the next one.
    const ReadTimeouts to = TimeoutsOf(h);
    int result = 1;
    for (int i = 0; i < count; ++i) {
        // The limit starts afresh for every byte: ten bytes at 2/2500 may take up to 25 s. On
        // failure the bytes already received stay in the buffer.
        if (ReadWithTimeouts(h, buffer + i, 1, to) != 1) {
            result = 0;
            break;
        }
        if (progress) progress->SetPos(i + 1);
    }
    if (progress) {
        // Reached after a failed read too, so the display does not stay up.
        progress->SetPos(0);
        progress->Hide();
    }
    return result;
}

int Serial::SetDCBParity(SerialHandle& h, uint8_t parity) {
    if (!Usable(h)) return 0;
    termios t{};
    if (::tcgetattr(h, &t) != 0) return 0;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    switch (parity) {
        case kParityNone: break;
        case kParityOdd: t.c_cflag |= PARENB | PARODD; break;
        case kParityEven: t.c_cflag |= PARENB; break;
        // With CMSPAR the parity bit is constant: PARODD selects mark, and its absence selects
        // space.
        case kParityMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case kParitySpace: t.c_cflag |= PARENB | CMSPAR; break;
        // Leaves before tcsetattr, so an unknown code changes nothing on the port.
        default: return 0;
    }
    // Bytes already written go out under the parity they were written with.
    return ::tcsetattr(h, TCSADRAIN, &t) == 0 ? 1 : 0;
}

int Serial::Purge(SerialHandle& h) {
    if (!Usable(h)) return 0;
    ::tcflush(h, TCIOFLUSH);
    return 1;
}

int Serial::PurgeOutput(SerialHandle& h, const uint8_t* data, int count) {
    // The result can be ignored, because Output makes the same check of the port.
    Purge(h);
    return Output(h, data, count);
}

int Serial::Address(SerialHandle& h, uint8_t address, const AddressForm& form) {
    if (!Usable(h)) return 0;
    // These time-outs stay on the port after the handshake; a driver that needs others for its
    // data sets them afterwards.
    SetReadTime(h, form.timeoutMs, 2, form.timeoutMs);
    uint8_t reply = 0;
    int got = 0;
    if (SetDCBParity(h, form.during) && Output(h, &address, 1)) got = InputImpl(h, &reply, 1, form.progress);
    // Done on failure as well, so that the port is not left under the address parity.
    SetDCBParity(h, form.after);
    // The cast is needed because ~ works on int: for 0x44 it gives 0xFFFFFFBB, which would never
    // equal the reply 0xBB.
    if (got && reply == static_cast<uint8_t>(~address)) {
        SleepMs(form.pauseMs);
        return 1;
    }
    return 0;
}

uint8_t Serial::AddressByte(const std::string& text) {
    const double v = std::trunc(strtod_l(text.c_str(), nullptr, CLocale()));
    // Catches "inf", "nan" and values too large for a double. Text without a number has already
    // given 0.
    if (!std::isfinite(v)) return 0;
    double low = std::fmod(v, 256.0);  // exact, and negative for a negative value
    // Brought into 0 to 255 first, as converting a negative double to an unsigned type is
    // undefined. "-300" gives -44, then 212 (0xD4).
    if (low < 0) low += 256.0;
    return static_cast<uint8_t>(low);
}

int Serial::SetAd(SerialHandle& h, const std::string& address) {
    return Address(h, AddressByte(address), {2500, kParitySpace, m_options.addressPauseMs, true});
}

int Serial::SendAddress(SerialHandle& h, uint8_t address, int timeoutMs) {
    // The 20 ms pause is fixed here and does not follow addressPauseMs.
    return Address(h, address, {timeoutMs, kParityNone, 20, false});
}

int Serial::SetAdNoParity(SerialHandle& h, const std::string& address) {
    return Address(h, AddressByte(address), {2500, kParityNone, m_options.addressPauseMs, false});
}

int Serial::SendAd(SerialHandle& h, const std::string& address) {
    if (!Usable(h)) return 0;
    const uint8_t b = AddressByte(address);
    SetDCBParity(h, kParityMark);
    Output(h, &b, 1);
    SleepMs(m_options.addressPauseMs);
    // The change waits for the output to drain, so the address byte keeps its mark parity even
    // when the pause is 0.
    SetDCBParity(h, kParitySpace);
    return 1;
}

float Serial::btof196(const uint8_t b[4]) {
    // Takes off the meter's extra one. For 0x82 0 0 0x40 the exponent is 129 and the mantissa
    // 0x400000, which gives 1.5 * 4 = 6.0.
    const uint32_t exponent = b[0] == 0 ? 0u : uint32_t(b[0]) - 1u;
    const uint32_t sign = (b[3] & 0x80u) ? 1u : 0u;
    const uint32_t mantissa = (uint32_t(b[3] & 0x7Fu) << 16) | (uint32_t(b[2]) << 8) | b[1];
    const uint32_t bits = (sign << 31) | (exponent << 23) | mantissa;
    float f;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float Serial::Tof(const uint8_t b[4]) {
    const uint32_t bits = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

namespace {
// The byte table of the reflected polynomial 0xA001.
constexpr std::array<uint16_t, 256> CrcTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        // One step per bit, low bit first. The table is built at compile time; its entry 1 is
        // 0xC0C1.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = CrcTable();
}  // namespace

uint16_t Serial::Crc16(const uint8_t* data, int count) {
    uint16_t c = 0xFFFF;
    for (int i = 0; i < count; ++i) c = static_cast<uint16_t>((c >> 8) ^ kCrcTable[(c ^ data[i]) & 0xFF]);
    return static_cast<uint16_t>((c << 8) | (c >> 8));
}

int Serial::SetDTR(SerialHandle& h, bool on) {
    if (!Usable(h)) return 0;
    int bits = TIOCM_DTR;
    // Changes only the named line. Unlike the RTS step in OpenImpl, a device without modem lines
    // makes this call fail.
    return ::ioctl(h, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 1 : 0;
}

int Serial::SetRTS(SerialHandle& h, bool on) {
    if (!Usable(h)) return 0;
    int bits = TIOCM_RTS;
    return ::ioctl(h, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 1 : 0;
}

float Serial::ASCIItof(const char* chars, int count, std::string& text) {
    char buf[32] = {};
    // Leaves the last byte of the zeroed buffer as the terminator.
    if (count > 31) count = 31;
    if (count > 0 && chars) std::memcpy(buf, chars, static_cast<size_t>(count));
    text = buf;  // stops at an embedded NUL, as the assignment of a C string does
    if (count <= 0) return 0.0f;
    // Device replies use a decimal point whatever the user's locale.
    return static_cast<float>(strtod_l(buf, nullptr, CLocale()));
}

void Serial::sStringTo(const std::string& text, uint8_t* bytes, int capacity, int& count) const {
    int n = static_cast<int>(text.size());
    // Longer text is cut without notice, and no terminating NUL is added; a negative capacity
    // counts as 0.
    if (n > capacity) n = capacity < 0 ? 0 : capacity;
    if (n > 0 && bytes) std::memcpy(bytes, text.data(), static_cast<size_t>(n));
    count = n;
}
