#pragma once
// The Keithley 2420 SourceMeter on its RS-232 port (9600 baud): one text
// command a line, ended by CR LF; ":SYST:ERR?" answers a line ended by CR LF
// that begins '0' when there is no error, ":MEAS?" the measured value ended by
// CR. Orvalux's lamp supply speaks it, and so may the programs.
//
// The command texts and the reading of answers are pure; the exchanges run on
// a caller's Serial and return a status. Nothing here shows a message.
#include <string>
#include <vector>

#include "Serial.h"

namespace keithley {

inline constexpr int kBaud = 9600;
// Longest answer line taken from the instrument.
inline constexpr int kMaxReply = 1024;

enum class Status {
    Ok,
    NoPort,       // the port did not open
    WriteFailed,  // a command did not go out whole
    NoReply,      // the answer did not come, or ran past kMaxReply without its end
    DeviceError,  // ":SYST:ERR?" reported an error
    BadReply,     // the answer is no number
};

inline constexpr const char* kErrorQuery = ":SYST:ERR?\r\n";
inline constexpr const char* kMeasureQuery = ":MEAS?\r\n";
inline constexpr const char* kOutputOff = ":OUTP OFF\r\n";

// The configuration lines: sourcing current (milliamps, with the voltage as
// the compliance) or sourcing voltage (with the current as the compliance),
// levels "%e" in volts and amperes.
std::vector<std::string> SetupCommands(bool sourceCurrent, float volts, float milliamps);
// The lines that arm one reading and switch the output on.
std::vector<std::string> OutputOnCommands();
// An error-query answer: true when it reports no error; otherwise the line
// goes to *errorText.
bool DecodeError(const std::string& line, std::string* errorText);
// A measurement answer as a decimal, whatever the user's locale.
bool DecodeValue(const std::string& line, float& value);

// On a port the caller opened: one command (at most 999 characters, as the
// instrument's buffer takes them), one answer line up to `end` ("\r\n" or
// "\r"; an LF left over from the previous answer is skipped).
bool Send(Serial& serial, SerialHandle& h, const std::string& command);
bool ReadLine(Serial& serial, SerialHandle& h, const char* end, std::string& text);
// ":SYST:ERR?" with time-outs 2000/2/2000 ms and a 100 ms pause after the answer.
Status CheckError(Serial& serial, SerialHandle& h, std::string* errorText);
// ":MEAS?" with time-outs 2000/2/2000 ms.
Status Measure(Serial& serial, SerialHandle& h, float& value);

// Whole transactions: open, exchange, close.
Status Setup(Serial& serial, const std::string& port, bool sourceCurrent, float volts, float milliamps);
// Arms and switches on, checks for an error and reads once; on any failure
// after the port opened the output is switched off again before returning.
Status OutputOn(Serial& serial, const std::string& port, float& value);
Status OutputOff(Serial& serial, const std::string& port);

}  // namespace keithley
