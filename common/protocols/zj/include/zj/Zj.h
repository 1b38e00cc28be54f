#pragma once
// The ZJ DC supply's protocol: a mode letter ('U' constant voltage, 'I'
// constant current) answered by its complement, then the set frame
// ":vvvvvv:iiiiii/" answered by the 14-byte reading "vvvvvv:iiiiii." (or a
// reply beginning 'F' when the supply refuses the values); 'G' reads the
// supply back (0xB8, then the 14 bytes); 'R' resets it. On a multi-drop line
// every exchange begins with the nine-bit address handshake (address "100").
// Orvalux's lamp supply and ZJ panel, SupplyLib's ZJ meters and Talvex speak it.
//
// The encoder and decoder work on byte buffers only; the exchanges run one
// whole transaction on a caller's Serial at 2400 baud and return a status.
// Nothing here shows a message.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "Serial.h"

namespace zj {

inline constexpr int kBaud = 2400;
inline constexpr const char* kAddress = "100";
inline constexpr int kReadingBytes = 14;

enum class Status {
    Ok,
    BadValue,     // a value does not fit its field; nothing was sent
    NoPort,       // the port did not open
    NoHandshake,  // the address was not answered by its complement
    NoReply,      // no answer to the command letter
    BadReply,     // the answer is not the complement of the letter
    ShortReply,   // the reading did not come whole
    Refused,      // the supply answered the set frame with 'F'
    Silent,       // no answer to the set frame in time; the supply was reset
    Stopped,      // the caller's stop flag ended the wait
};

// The supply's reading: the numbers and their six characters as sent.
struct Reading {
    float volts = 0, amps = 0;
    std::string voltsText, ampsText;
};

// ":" volts ":" amps "/", each "%.4f" cut to six characters (12.5 V and
// 0.35 A give ":12.500:0.3500/"). Empty when a value needs more than six
// characters to keep its integer digits.
std::string EncodeSet(float volts, float amps);
// The 14 bytes "vvvvvv:iiiiii." (voltage at 0..5, current at 7..12), read as
// decimals whatever the user's locale.
Status DecodeReading(std::span<const uint8_t> reply, Reading& out);

// How a set waits for the supply's answer to the frame.
struct SetForm {
    int pauseMs = 0;    // before the mode letter
    int pollMs = 100;   // read time-out of each attempt at the 14 bytes
    int windowMs = 0;   // give up (and reset the supply) after this long; 0: no limit
    const std::atomic<int>* stop = nullptr;  // checked before every attempt
};

// Each exchange opens the port, makes the handshake when `address` is not
// empty, and closes the port on every way out.
// 'G': the reading back (time-outs 5000/2/5000 ms).
Status Read(Serial& serial, const std::string& port, const std::string& address, Reading& out);
// 'R': Ok when the letter was written.
Status Reset(Serial& serial, const std::string& port, const std::string& address);
// The mode letter and the set frame; Ok with the supply's reading in *out.
Status Set(Serial& serial, const std::string& port, const std::string& address, bool currentMode, float volts,
           float amps, const SetForm& form, Reading* out = nullptr);

}  // namespace zj
