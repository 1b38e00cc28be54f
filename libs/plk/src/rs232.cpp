// RS-232 functions on a caller-owned port handle.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cctype>
#include <thread>

#include "plk_internal.h"
#include "plk_testing.h"

namespace plk {
namespace {
std::atomic<double> g_timeScale{1.0};
}

SerialOptions PortForm() {
    SerialOptions o = Serial::FullForm();
    o.rts = SerialOptions::Rts::Disable;
    o.addressPauseMs = 10;
    o.progress = false;
    return o;
}

int Ms(int ms) {
    if (ms <= 0) return ms;
    double scaled = ms * g_timeScale.load();
    int r = static_cast<int>(scaled + 0.5);
    return r < 1 ? 1 : r;
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms(ms)));
}

double AtofC(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double v = 0.0;
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc()) return 0.0;
    return negative ? -v : v;
}

void Post(const PLK_PROGRESS* progress, unsigned int msg, uintptr_t wParam, intptr_t lParam) {
    if (progress && progress->post) progress->post(progress->context, msg, wParam, lParam);
}

// Moves `count` bytes one at a time with `move(index)`; posts each index moved,
// then (0, 0) at the end whether or not every byte went.
template <class Move>
int ByteByByte(int count, const PLK_PROGRESS* progress, Move move) {
    for (int i = 0; i < count; ++i) {
        if (!move(i)) {
            Post(progress, PLK_MSG_RS232_BYTE, 0, 0);
            return 0;
        }
        Post(progress, PLK_MSG_RS232_BYTE, static_cast<uintptr_t>(i), 0);
    }
    Post(progress, PLK_MSG_RS232_BYTE, 0, 0);
    return 1;
}

}  // namespace plk

using plk::Ms;
using plk::Post;

extern "C" {

void plk_SetTimeScale(double scale) {
    plk::g_timeScale.store(scale > 0 ? scale : 1.0);
}

int plk_RS232_Open(PLK_HANDLE* port, std::string name, int baud) {
    Serial serial(plk::PortForm());
    return serial.Open(*port, name, baud);
}

int plk_RS232_Close(PLK_HANDLE* port) {
    Serial serial(plk::PortForm());
    return serial.Close(*port);
}

// The direction lines of an RS-485 converter. Windows' handshake and toggle
// modes (2, 3) have no counterpart on a termios port: those assert the line.
int plk_RS232_Con_485A(PLK_HANDLE* port, int dtr, int rts) {
    Serial serial(plk::PortForm());
    if (!serial.SetDTR(*port, (dtr & 3) != 0)) return 0;
    return serial.SetRTS(*port, (rts & 3) != 0);
}

int plk_RS232_SetReadTime(PLK_HANDLE* port, unsigned int interval, unsigned int multiplier, unsigned int constant) {
    Serial serial(plk::PortForm());
    return serial.SetReadTime(*port, static_cast<int>(interval), static_cast<int>(multiplier),
                              static_cast<int>(constant));
}

int plk_RS232_SetDCBParity(PLK_HANDLE* port, unsigned char parity) {
    Serial serial(plk::PortForm());
    return serial.SetDCBParity(*port, parity);
}

int plk_RS232_Output(PLK_HANDLE* port, unsigned char* data, int count, const PLK_PROGRESS* progress) {
    Serial serial(plk::PortForm());
    return plk::ByteByByte(count, progress,
                           [&](int i) { return serial.Output(*port, data + i, 1); });
}

int plk_RS232_Input(PLK_HANDLE* port, unsigned char* data, int count, const PLK_PROGRESS* progress) {
    Serial serial(plk::PortForm());
    Post(progress, PLK_MSG_RS232_START, 0, count);
    return plk::ByteByByte(count, progress,
                           [&](int i) { return serial.InputPlain(*port, data + i, 1); });
}

// The meters' address handshake: the serial class's one handshake with plk's
// wait scale; nineBit 0 sends the address as a plain byte and keeps the port
// at no parity.
int plk_RS232_SetAd(PLK_HANDLE* port, std::string address, int nineBit) {
    Serial serial(plk::PortForm());
    const uint8_t parity = nineBit ? kParitySpace : kParityNone;
    const int ok = serial.Address(*port, Serial::AddressByte(address),
                                  {Ms(2500), parity, 0, false, nineBit ? kParityMark : kParityNone});
    if (ok) plk::Pause(10);
    return ok;
}

}  // extern "C"
