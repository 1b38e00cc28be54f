#pragma once
// The BT2401 electronic ballast's protocol, at 2400 baud, 8N1. Every command
// starts with one letter that the ballast answers with its complement:
//   'T' the settings frame ":P:Ir:F:V:C/" follows, then the ballast lights
//       the lamp and answers with 38 characters once it is done (which may take
//       long); a reply beginning 'F', 'B' or 'P' reports a failure;
//   'S' stop, 'R' reset, 'A' auxiliary trigger on, 'N' auxiliary trigger off;
//   'G' its reading: 38 characters of text fields.
// Talvex drives the ballast; SupplyLib reads it like any meter.
//
// The encoder and decoder work on byte buffers only; the exchanges run one
// whole transaction on a caller's Serial (port opened and closed around it)
// and return a status. Nothing here shows a message.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "Serial.h"

namespace bt2401 {

inline constexpr int kBaud = 2400;
inline constexpr int kReplyBytes = 38;

// What the 'T' exchange sends.
struct Settings {
    float power = 0;         // rated power, W
    float ratedCurrent = 0;  // rated current, A
    float frequency = 0;     // kHz
    float openVoltage = 0;   // open-circuit voltage, V
    float lampCurrent = 0;   // mA
};

enum class Field { None, Power, RatedCurrent, Frequency, OpenVoltage, LampCurrent };

// ":" P ":" Ir ":" F ":" V ":" C "/": P "%3.0f" in 3 characters, Ir "%.3f" in
// at most 5, F "%.1f" in at most 4, V "%.0f" in at most 3, C "%.1f" in at most
// 5 (36 W, 0.43 A, 25 kHz, 600 V, 350 mA give ": 36:0.430:25.0:600:350.0/").
// A field is cut to its width; a value whose whole-number digits do not fit
// (or that is no number) is not sent cut: the result is empty and `bad` names
// the first such field.
std::string EncodeSettings(const Settings& s, Field* bad = nullptr);

enum class Status {
    Ok,
    NoPort,      // the port did not open
    NoAnswer,    // no answer to the command letter
    BadAnswer,   // the answer was not the letter's complement
    Stopped,     // the caller's stop request ended the wait for the reply
    Failed,      // the reply began 'F'
    ByHand,      // the reply began 'B': reset or stopped at the ballast
    BadCurrent,  // the reply began 'P': the warm-up current is wrong
    BadValue,    // a setting does not fit its field; nothing was sent
};

// The failure a reply's first character reports, or Ok.
Status ReplyFailure(uint8_t first);

// The seven values of the 38-character reading: [0] 7-9, [1] 11-14 (voltage),
// [2] 16-20 (current, mA), [3] 23-27 (power), [4] 0-3, [5] 33-37 (power
// factor), [6] 29-32, read as decimals whatever the user's locale.
Status DecodeReading(std::span<const uint8_t> reply, float v[7]);

// A one-letter command ('S', 'R', 'A', 'N') with read time-outs of
// timeoutMs / 2 / timeoutMs; Ok when the complement came back.
Status Command(Serial& serial, const std::string& port, uint8_t letter, int timeoutMs);

// 'T' (time-outs 5000/2/5000), the settings frame, then the 38-character reply
// (time-outs 2000/2/2000), gathered until it is whole however long it takes
// unless the stop request is seen (checked between bytes and after every
// read that timed out, so it acts within about two seconds) or the reply
// begins with a failure letter.
Status Exchange(Serial& serial, const std::string& port, const Settings& s, const std::atomic<int>* stop);

// 'G' and the reading (time-outs 5000/2/5000).
Status Read(Serial& serial, const std::string& port, float v[7]);

}  // namespace bt2401
