#pragma once
// Service of the head beside the spectrum: its stored instrument number and
// baud code, photometer readings of one range, the temperature sensors'
// reference points ("CAL\TMP.dat"), and the calculator of the PX-4100
// thermistor.
#include <string>
#include <vector>

class CSpecEngine;

namespace calib {

// The baud rate of the page's index: 2400, 4800, 9600, 19200, 38400, any other 115200.
int BaudRateOfIndex(int index);
// A number the head can keep with its baud code: exactly 7 printable characters.
bool IsInstrumentNumber(const std::string& text);
// The number in the head's identity record: its 7 number bytes up to the first zero.
std::string InstrumentNumberOf(const char record[8]);

// One photometer reading of a range: `discard` readings thrown away to let
// the range settle, a pause of `pauseMs`, then the mean of two readings. 1/0.
int ReadRange(CSpecEngine& e, int range, int discard, int pauseMs, float* mean);

// "CAL\TMP.dat": the three reference resistances and their AD readings. False
// when the file cannot be written.
bool WriteTmpCal(const std::string& path, const float r[3], const int ad[3]);

// The PX-4100 thermistor: 1500 points from 0 to 149.9 degrees Celsius by 0.1,
// R(t) = 50 exp(3840 (1/(t + 273) - 1/298)) ohms (50 ohms at 25 degrees).
class ThermistorTable {
public:
    static constexpr int kPoints = 1500;
    ThermistorTable();
    // The temperature of a resistance, extended along the end segments beyond the table.
    double Temperature(double ohms) const;
    // "CalcTMP.dat": "R T", then a line "%10.6f %10.6f" per point. False when it cannot be written.
    bool Write(const std::string& path) const;
    // A log of AD pairs "%f\t%f" (up to a first value of -1 or the end) as
    // "%f\t%f\t%f" lines with the temperature of the first value's resistance.
    // -1 when the log cannot be opened, -2 when the output cannot be written,
    // else the number of lines converted.
    int ConvertLog(const std::string& logPath, const std::string& outPath) const;

private:
    std::vector<double> m_r, m_t;
};

}  // namespace calib
