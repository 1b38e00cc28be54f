/*
 * Configures a source-measure instrument with text lines, switches its output and reads a value
 * back. The command builders only make strings; Send and ReadLine move them over a port that is
 * already open, and CheckError and Measure pair one query with one answer. Setup, OutputOn and
 * OutputOff each wrap such steps in a session of their own. OutputOn leaves the output running
 * only when every step succeeded.
 */
#include "keithley/Keithley.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "SerialSession.h"
#include "platform/textfile.h"

namespace keithley {

std::vector<std::string> SetupCommands(bool sourceCurrent, float volts, float milliamps) {
    // The instrument takes amperes: 20 mA becomes "2.000000e-02". The formats below already hold
    // the CR LF, so appending a level also ends its line.
    const double amps = milliamps * 0.001;
    const std::string v = platform::FormatC("%e\r\n", static_cast<double>(volts));
    const std::string a = platform::FormatC("%e\r\n", amps);
    // In both lists "*RST" has to stay first, because a reset after the other lines would undo
    // them.
    if (sourceCurrent)
        return {"*RST\r\n",
                ":SOUR:FUNC CURR\r\n",
                ":SOUR:CURR:MODE FIXED\r\n",
                ":SOUR:CURR:RANG:AUTO ON\r\n",
                ":SOUR:CURR:LEV " + a,
                ":SENS:FUNC 'VOLT'\r\n",
                ":SENS:VOLT:RANG:AUTO ON\r\n",
                ":SENS:VOLT:PROT " + v,
                ":FORM:ELEM VOLT\r\n"};
    // The level keeps its decimals: 3.6 V must not become 4 V.
    return {"*RST\r\n",
            ":SOUR:FUNC VOLT\r\n",
            ":SOUR:VOLT:MODE FIXED\r\n",
            ":SOUR:VOLT:RANG:AUTO ON\r\n",
            ":SOUR:VOLT:LEV " + v,
            ":SOUR:FUNC VOLT\r\n",
            ":SENS:CURR:PROT " + a,
            ":SENS:FUNC 'CURR'\r\n",
            ":SENS:CURR:RANG:AUTO ON\r\n",
            ":FORM:ELEM CURR\r\n"};
}

std::vector<std::string> OutputOnCommands() {
    // The output goes on last, once the trigger settings are in place.
    return {":TRIG:COUN 1\r\n", ":TRIG:OUTP SENS\r\n", "TRIG:DELay 0.003\r\n", ":OUTP ON\r\n"};
}

bool DecodeError(const std::string& line, std::string* errorText) {
    // Only the first character counts, so an empty line is treated as an error; *errorText is left
    // alone when there is none.
    if (!line.empty() && line[0] == '0') return true;
    if (errorText) *errorText = line;
    return false;
}

bool DecodeValue(const std::string& line, float& value) { return platform::ScanC(line.c_str(), "%f", &value) == 1; }

bool Send(Serial& serial, SerialHandle& h, const std::string& command) {
    char buf[1000];
    // At most 999 characters fit beside the terminator and the rest is dropped, so a command's CR
    // LF must lie within them.
    std::snprintf(buf, sizeof buf, "%s", command.c_str());
    return serial.Output(h, reinterpret_cast<const uint8_t*>(buf), static_cast<int>(std::strlen(buf))) == 1;
}

// Reads one byte at a time so that nothing after the terminator is consumed. With end "\r", the
// answer "1.5\r\n" yields "1.5" and leaves the LF for the next call to skip. On failure text stays
// unchanged.
bool ReadLine(Serial& serial, SerialHandle& h, const char* end, std::string& text) {
    const size_t endLen = std::strlen(end);
    std::string got;
    while (got.size() < static_cast<size_t>(kMaxReply)) {
        uint8_t c = 0;
        if (!serial.InputPlain(h, &c, 1)) return false;
        // The measurement answer is read up to its CR only; its LF may still be
        // waiting from the previous exchange.
        if (got.empty() && c == '\n') continue;
        got += static_cast<char>(c);
        if (got.size() >= endLen && got.compare(got.size() - endLen, endLen, end) == 0) {
            text = got.substr(0, got.size() - endLen);
            return true;
        }
    }
    // The limit includes the terminator: with "\r\n" the longest text is 1022 characters.
    return false;
}

Status CheckError(Serial& serial, SerialHandle& h, std::string* errorText) {
    if (!Send(serial, h, kErrorQuery)) return Status::WriteFailed;
    // These time-outs stay on the port afterwards, replacing the 5000 ms ones OutputOn began with.
    serial.SetReadTime(h, 2000, 2, 2000);
    std::string line;
    if (!ReadLine(serial, h, "\r\n", line)) return Status::NoReply;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return DecodeError(line, errorText) ? Status::Ok : Status::DeviceError;
}

Status Measure(Serial& serial, SerialHandle& h, float& value) {
    if (!Send(serial, h, kMeasureQuery)) return Status::WriteFailed;
    serial.SetReadTime(h, 2000, 2, 2000);
    std::string line;
    if (!ReadLine(serial, h, "\r", line)) return Status::NoReply;
    return DecodeValue(line, value) ? Status::Ok : Status::BadReply;
}

Status Setup(Serial& serial, const std::string& port, bool sourceCurrent, float volts, float milliamps) {
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    s.Timeouts(2000, 2, 2000);
    bool ok = true;
    // Send stands before "&& ok" so that the remaining lines still go out after one has failed;
    // the other order would skip them.
    for (const std::string& line : SetupCommands(sourceCurrent, volts, milliamps))
        ok = Send(serial, s.Handle(), line) && ok;
    return ok ? Status::Ok : Status::WriteFailed;
}

Status OutputOn(Serial& serial, const std::string& port, float& value) {
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    s.Timeouts(5000, 2, 5000);
    Status st = Status::Ok;
    for (const std::string& line : OutputOnCommands())
        if (!Send(serial, s.Handle(), line)) {
            st = Status::WriteFailed;
            break;
        }
    // Each step runs only while st is Ok, so the first failure is the one reported. The
    // instrument's error text is not kept here.
    if (st == Status::Ok) st = CheckError(serial, s.Handle(), nullptr);
    if (st == Status::Ok) st = Measure(serial, s.Handle(), value);
    if (st != Status::Ok) {
        // The output may be on: switch it off before reporting the failure.
        s.Timeouts(1000, 2, 1000);
        // The result is ignored so that st keeps the original cause.
        Send(serial, s.Handle(), kOutputOff);
    }
    return st;
}

Status OutputOff(Serial& serial, const std::string& port) {
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    s.Timeouts(1000, 2, 1000);
    return Send(serial, s.Handle(), kOutputOff) ? Status::Ok : Status::WriteFailed;
}

}  // namespace keithley
