#pragma once
// The GVK programmable variable-frequency AC source's service protocol:
// single-letter commands in frames that end with 0xFF, each answered by the
// bitwise complement of its letter after a nine-bit address handshake. 'E'
// is answered by the 64-byte coefficient block, 'T' by a 30-byte reading.
// GVK_Tune speaks it. (The letter protocol that SupplyLib reads GVK sources
// with is another one: its frames end with '/' and its replies are text.)
//
// The encoders and decoders work on byte buffers only; the exchanges run one
// whole transaction on a caller's Serial (open at 2400 baud, address, read
// time-outs 5000/2/5000 ms, frame, reply, close) and return a status. Nothing
// here shows a message.
#include <cstdint>
#include <span>
#include <string>

#include "Serial.h"

namespace gvk {

inline constexpr int kBaud = 2400;
inline constexpr uint8_t kEnd = 0xFF;
inline constexpr int kGroups = 4;  // frequency groups 50, 250, 350 and 400 Hz
inline constexpr int kRanges = 2;  // 0 to 150 V, 0 to 300 V
inline constexpr int kBlockBytes = 64;
inline constexpr int kUploadBytes = 1 + kBlockBytes;
inline constexpr int kMeasureBytes = 30;
// The largest DA value a five-digit field carries.
inline constexpr int kMaxDa = 99999;
// The new address travels as one raw byte before the end byte, so it may not
// be the end byte itself.
inline constexpr int kMaxAddress = 254;

enum class Status {
    Ok,
    NoPort,       // the port did not open
    NoHandshake,  // the address was not answered by its complement
    NoReply,      // the reply did not come whole
    BadReply,     // the reply is not the complement of the command letter
    OutputOn,     // 'S' answered by 'S' itself: the source refuses a setting while its output is on
    BadFrame,     // nothing was sent: a value does not fit its field
};

// The coefficient table's numbers, DA = volts * k + b, indexed [group][range].
struct Coefficients {
    float k[kGroups][kRanges];
    float b[kGroups][kRanges];
};

// What the source measures ('T'); the power factor is computed.
struct Measure {
    float hertz = 0, volts = 0, amps = 0, watts = 0, pf = 0;
};

// 'S' ':' range ':' volts "%05.1f" ':' choice ':' hertz "%05.2f" 0xFF, each
// field cut to five characters ("S:1:220.0:0:400.0" 0xFF). Empty when the
// range is not 0 or 1, the choice not 0 to 5, or a value is negative or would
// lose integer digits in the cut.
std::string EncodeSet(int range, float volts, int choice, float hertz);
// 'D' with the DA value "%05.0f" in place of the volts; empty outside 0 to kMaxDa.
std::string EncodeSetDA(int range, float da, int choice, float hertz);
// A command without data: letter 0xFF ("R", "O", "F", "E", "T").
std::string EncodeCommand(char letter);
// 'A' ':' the address as one raw byte, 0xFF; empty outside 0 to kMaxAddress.
std::string EncodeChangeAddress(int address);
// 'W' ':' the 64-byte block, 0xFF (67 bytes).
std::string EncodeDownload(const Coefficients& c);

// The block: for each group, range 0 then range 1, k then b, each a
// little-endian IEEE float.
void EncodeBlock(const Coefficients& c, uint8_t out[kBlockBytes]);
Coefficients DecodeBlock(const uint8_t in[kBlockBytes]);

// Whether the reply byte acknowledges the frame (the complement of its letter).
bool IsAck(const std::string& frame, uint8_t reply);
// The 65-byte 'E' reply: the complement of 'E' and the block. `out` changes
// only when the whole reply is right.
Status DecodeUpload(std::span<const uint8_t> reply, Coefficients& out);
// The 30-byte 'T' reply: the complement of 'T', then big-endian floats at 4
// (Hz), 11 (V), 18 (A) and 25 (W).
Status DecodeMeasure(std::span<const uint8_t> reply, Measure& out);

// One command answered by one byte: Ok for the complement of its letter,
// OutputOn for an 'S' frame answered by 'S', else BadReply.
Status Command(Serial& serial, const std::string& port, const std::string& address, const std::string& frame);
Status Upload(Serial& serial, const std::string& port, const std::string& address, Coefficients& out);
Status ReadMeasure(Serial& serial, const std::string& port, const std::string& address, Measure& out);

}  // namespace gvk
