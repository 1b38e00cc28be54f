#pragma once
// The letter protocol of the RVZ / GVK programmable AC sources. Every command
// is one ASCII letter after the nine-bit address handshake; the source answers
// with the bitwise complement of the letter, or refuses with 'E' and an error
// code. Some letters carry a frame of ASCII fields separated by ':' and ended
// by '/':
//   'D' the whole parameter group into a memory slot    "0:0650:0450:0500:2500:0000:2200:2000:0500:1:1/"
//   'T' output and alarm values while the output runs   "0500:2200:2000:0500:1/"
//   'Z' external current factor and two switches        "1234:0:1/"
//   'U' / 'I' / 'X' a standard value for calibration    "220.00/"
//   'P' / 'O' calibration coefficients as raw little-endian floats
// and 'G' is answered by a 25-byte reading. RVZ_Term, GVK_Term, SupplyLib's
// GVK1010B reader, Orvalux's GVK supply and RVZConsole's letter link speak it.
//
// The encoders and decoders work on byte buffers only; the exchanges run one
// whole transaction on a caller's Serial (open, address, letter, frame, reply,
// close on every way out) and return a status. Nothing here shows a message.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Serial.h"

namespace rvz {

inline constexpr int kBaud = 2400;
inline constexpr const char* kAddress = "27";
inline constexpr int kReadingBytes = 25;

enum class Status {
    Ok,
    BadValue,      // a value does not fit its frame field; nothing was sent
    NoPort,        // the port did not open
    NoHandshake,   // the address was not answered by its complement
    NoReply,       // an answer did not come (whole) in time
    BadReply,      // an answer other than the one expected
    Refused,       // the source answered the letter with 'E' and a code
    FrameRefused,  // the source answered the frame with 'E' and a code
};

// What an exchange ended with; `code` is the source's error code when it refused.
struct Result {
    Status status = Status::Ok;
    uint8_t code = 0;
    bool Ok() const { return status == Status::Ok; }
};

// Where the source is: the port, its address (decimal text) and baud rate.
struct Line {
    std::string port = "COM1";
    std::string address = kAddress;
    int baud = kBaud;
};

// The parameter group of 'D' (all of it) and 'T' (output and alarm values).
struct Params {
    int slot = 1;  // memory slot M1..M3
    float freqLow = 45.0f, freqUpper = 65.0f, freqOut = 50.0f;
    float voltLow = 0.0f, voltUpper = 250.0f, voltOut = 220.0f;
    float alarmCurrent = 2.0f;  // A, sent in mA
    float alarmPower = 500.0f;  // W
    int currentEn = 1;          // over-current constant function
    int rangeU = 1;             // 0: 0-150 V, 1: 0-300 V
};

// The values of 'Z'.
struct ZValues {
    float outerIFactor = 0.0f;  // external current factor, below 100
    int outerISample = 0;       // 0 internal, 1 external current sampling
    int voltageEn = 0;          // voltage auto-adjustment
};

// A 'G' reading: the alarm code, the four numbers (negative ones as 0) and
// their texts as received with leading zeros removed (TrimZeros).
struct Reading {
    char alarm = 0;
    float volts = 0, amps = 0, watts = 0, pf = 0;
    std::string voltsText, ampsText, wattsText, pfText;
};

// The standard values of a calibration: 'U' voltage, 'I' current, 'X' external current.
enum CalKind { kCalVoltage = 0, kCalCurrent = 1, kCalExternal = 2 };

// The answer that acknowledges a letter: its bitwise complement.
constexpr uint8_t Ack(char letter) { return static_cast<uint8_t>(~static_cast<uint8_t>(letter)); }

// A numeric field: value x scale, rounded, as at least four digits ("%04.0f").
// False when it needs more digits than `digits` (or is negative or not a number):
// such a value is refused, never sent cut.
bool Field(float value, float scale, int digits, std::string& out);
// Frame 'D': slot digit, the six frequency and voltage fields (x 10), alarm
// current (x 1000, `currentDigits` digits), alarm power, over-current and range
// digits. Empty when a value does not fit or the slot is not 1..3.
std::string EncodeParamD(const Params& p, int currentDigits = 4);
// Frame 'T': output frequency, output voltage, alarm current, alarm power, range.
std::string EncodeParamT(const Params& p, int currentDigits = 4);
// Frame 'Z': the factor "%05.2f" without its point (12.34 -> "1234"), the two
// switch digits. Empty when the factor is not within 0..99.99.
std::string EncodeZ(const ZValues& z);
// Reformats a standard value text in place ("%06.2f" for voltage, "%06.3f" for
// the currents, from its decimal value); false (text unchanged) when its
// integer digits do not fit the six characters sent.
bool FormatCalValue(int kind, std::string& text);
// The value frame of a reformatted text: its first six characters and '/'.
std::string EncodeCalValue(const std::string& formatted);
// 'P' / 'O' data: each coefficient as a 4-byte IEEE float, little-endian.
std::vector<uint8_t> EncodeCoefficients(std::span<const float> k);

// Removes leading zeros from a reply field: "005.20" -> "5.20", "000.50" ->
// "0.50", ".5" -> "0.5", "" and "000" -> "0".
void TrimZeros(std::string& text);
// The 25 bytes of a 'G' reply: byte 0 the alarm code, four five-character
// decimals at 2, 8, 14 and 20 (volts, amps, watts, power factor).
Status DecodeReading(std::span<const uint8_t> reply, Reading& out);

// ---- exchanges; each opens the port, addresses the source and closes the
// port again on every way out.
// 'D': Refused when the letter is refused, FrameRefused when the frame is.
Result SetParamD(Serial& serial, const Line& line, const Params& p, int currentDigits = 4);
// 'T': the output and alarm values while the output runs.
Result SetParamT(Serial& serial, const Line& line, const Params& p, int currentDigits = 4);
// 'S': the output on; the reply "OK", or Refused.
Result StartOutput(Serial& serial, const Line& line);
// 'R': the output off.
Result Reset(Serial& serial, const Line& line);
// 'G': the reading.
Result ReadValues(Serial& serial, const Line& line, Reading& out);
// 'M' (enter) remote operation, 'E' back to local; any answer but 'E' is
// taken, then 200 ms pass before the port closes.
Result SetRemote(Serial& serial, const Line& line, bool enter);
// 'Z': the external current factor and the two switches.
Result SendZ(Serial& serial, const Line& line, const ZValues& z);
// 'P' (current) or 'O' (voltage): the coefficients after the source's answer,
// then 200 ms; an 'E' answer stops the upload before any coefficient is sent.
Result WriteCoefficients(Serial& serial, const Line& line, bool current, std::span<const float> k);
// 'A' / 'B' enter / leave the voltage calibration, 'J' / 'F' the current calibration.
Result CalMode(Serial& serial, const Line& line, char letter);
// 'C' (mode 0, voltage) or 'H' (mode 1, current), then the range byte 0..2.
Result SelectCalRange(Serial& serial, const Line& line, int mode, int range);
// 'U' (kind 0), 'I' (1) or 'X' (2) and the value frame; `text` is reformatted
// in place (FormatCalValue). The seven bytes that follow are read and ignored.
Result SendCalValue(Serial& serial, const Line& line, int kind, std::string& text);

}  // namespace rvz
