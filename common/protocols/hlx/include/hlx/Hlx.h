#pragma once
// The HLX programmable AC source's protocol: single-letter commands in frames
// that end with '/', each answered by the bitwise complement of its letter
// after a nine-bit address handshake; 'G' is answered by a 41-byte reading.
// Orvalux's lamp supply, SupplyLib's HLX-500B meter and HLX_Adjust speak it.
//
// The encoders and decoders work on byte buffers only; the exchanges run one
// whole transaction on a caller's Serial (open at 2400 baud, address, time-outs,
// frame, reply, close) and return a status. Nothing here shows a message.
#include <cstdint>
#include <span>
#include <string>

#include "Serial.h"

namespace hlx {

inline constexpr int kBaud = 2400;
inline constexpr int kReadingBytes = 41;

enum class Status {
    Ok,
    NoPort,       // the port did not open
    NoHandshake,  // the address was not answered by its complement
    NoReply,      // the reply did not come (whole)
    BadReply,     // the reply is not the complement of the command letter
};

// What the source measures; the fields of the 'G' reply.
struct Reading {
    float volts = 0, hertz = 0, amps = 0, watts = 0, pf = 0;
};

// 'S' ':' range or channel digit ':' volts "%05.1f" ':' '0' ':' second value
// "%05.2f" '/' ("S:1:220.0:0:50.00/"). Empty when the digit is not 0..9 or a
// value does not fit its five characters (1234.5 V would go out cut).
std::string EncodeSet(int digit, float volts, float second);
// A command without data: "R/", "O/", "F/", "G/".
std::string EncodeCommand(char letter);
// 'A' ':' two digits '/' ("A:07/"); empty outside 0..99.
std::string EncodeChangeAddress(int address);
// Whether the reply byte acknowledges the frame (the complement of its letter).
bool IsAck(const std::string& frame, uint8_t reply);
// The 41-byte 'G' reply: byte 0 the complement of 'G', five 5-character
// decimals at 3 (V), 11 (Hz), 19 (A), 27 (W) and 35 (power factor).
Status DecodeReading(std::span<const uint8_t> reply, Reading& out);

// One command: open, handshake with the address text, read time-outs
// readMs/2/readMs, wait pauseMs, send the frame, read one reply byte, close.
// Ok when the byte acknowledges the frame; BadReply (with the byte in *reply)
// when it does not.
Status Command(Serial& serial, const std::string& port, const std::string& address, const std::string& frame,
               int readMs, int pauseMs = 0, uint8_t* reply = nullptr);
// The 'G' reading: the same transaction with time-outs 5000/2/5000 ms and the
// 41-byte reply.
Status Read(Serial& serial, const std::string& port, const std::string& address, Reading& out);

}  // namespace hlx
