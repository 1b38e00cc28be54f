/*
 * Holds the helpers for servicing the measuring head: number checks, averaged range readings and
 * the thermistor conversion. ThermistorTable builds matching resistance and temperature columns
 * once, and ConvertLog looks up each logged reading in them. Text output goes through a writer
 * whose Commit result decides success.
 */
#include "calib/HeadService.h"

#include <cmath>

#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace calib {

using platform::FormatC;

int BaudRateOfIndex(int index) {
    static const int kRates[5] = {2400, 4800, 9600, 19200, 38400};
    // An index outside 0 to 4 is not an error; it selects 115200.
    return index >= 0 && index < 5 ? kRates[index] : 115200;
}

bool IsInstrumentNumber(const std::string& text) {
    if (text.size() != 7) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string InstrumentNumberOf(const char record[8]) {
    std::string number;
    // Stops at the first zero byte or after seven characters, so the record needs no terminator.
    for (int i = 0; i < 7 && record[i] != 0; ++i) number += record[i];
    return number;
}

int ReadRange(CSpecEngine& e, int range, int discard, int pauseMs, float* mean) {
    float v = 0;
    // Results of the discarded samples are ignored; only the two later ones must succeed, and
    // *mean is untouched if either fails.
    for (int i = 0; i < discard; ++i) e.SamplePhRange(range, &v);
    if (pauseMs > 0) DeviceSleep(pauseMs);
    float a = 0, b = 0;
    if (!e.SamplePhRange(range, &a) || !e.SamplePhRange(range, &b)) return 0;
    *mean = (a + b) / 2;
    return 1;
}

bool WriteTmpCal(const std::string& path, const float r[3], const int ad[3]) {
    platform::TextFileWriter out(platform::ResolvePath(path));
    if (!out.IsOpen()) return false;
    out.Write(FormatC("R1:%.1f AD1:%d\nR2:%.1f AD2:%d\nR3:%.1f AD3:%d\n", r[0], ad[0], r[1], ad[1], r[2], ad[2]));
    return out.Commit();
}

ThermistorTable::ThermistorTable() : m_r(kPoints), m_t(kPoints) {
    for (int i = 0; i < kPoints; ++i) {
        const double t = 0.1 * i;
        m_t[size_t(i)] = t;
        // The curve is anchored at 25 degrees: there t + 273 is 298, the exponent is 0 and the
        // resistance is 50. Resistance falls as the index rises.
        m_r[size_t(i)] = 50.0 * std::exp(3840.0 * (1.0 / (t + 273.0) - 1.0 / 298.0));
    }
}

double ThermistorTable::Temperature(double ohms) const { return InterpolateD(m_r.data(), m_t.data(), kPoints, ohms); }

bool ThermistorTable::Write(const std::string& path) const {
    platform::TextFileWriter out(platform::ResolvePath(path));
    if (!out.IsOpen()) return false;
    std::string t = "R T\n";
    for (int i = 0; i < kPoints; ++i) t += FormatC("%10.6f %10.6f\n", m_r[size_t(i)], m_t[size_t(i)]);
    out.Write(t);
    return out.Commit();
}

// Returns the number of lines converted, -1 if the log cannot be opened and -2 if the output
// cannot be written.
int ThermistorTable::ConvertLog(const std::string& logPath, const std::string& outPath) const {
    platform::TextFileReader in(platform::ResolvePath(logPath));
    if (!in.IsOpen()) return -1;
    std::string t;
    int n = 0;
    for (;;) {
        float a = 0, b = 0;
        // A first value of -1 marks the end of the data, as does a line without two numbers.
        if (in.ScanLine("%f\t%f", &a, &b) != 2 || a == -1) break;
        // The two factors are 50/65535 and 5/65535, in single precision.
        const double r = a * 0.000762951f / (2.5f - a * 0.0000762951f);
        const double temperature = Temperature(r);
        // A reading at the divider's pole has no resistance: no line for it.
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(temperature)) continue;
        t += FormatC("%f\t%f\t%f\n", a, b, temperature);
        ++n;
    }
    platform::TextFileWriter out(platform::ResolvePath(outPath));
    if (!out.IsOpen()) return -2;
    out.Write(t);
    return out.Commit() ? n : -2;
}

}  // namespace calib
