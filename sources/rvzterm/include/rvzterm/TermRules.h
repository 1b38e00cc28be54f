#pragma once
// The main dialog's checks and texts: the validation of the form in its fixed
// order, the range hints of the edit fields and the number format of the
// preset list. No Qt.
#include <string>

#include "rvzterm/TermFiles.h"

namespace rvzterm {

// The checks of the form, in the order they run; the first that fails is reported.
enum FormCheck {
    kFormOk = 0,
    kVoltageRange,        // output voltage within the chosen voltage range
    kLowerUpper,          // lower frequency and voltage below their upper ones
    kLowerFrequency,      // within the frequency limits
    kUpperFrequency,
    kLowerVoltage,        // within the voltage limits
    kUpperVoltage,
    kOutputFrequency,     // between the lower and upper frequency
    kOutputVoltage,       // between the lower and upper voltage
    kAlarmCurrent,        // within the range's alarm-current limits
    kAlarmPower,          // within the power limits
    kOuterFactor,         // 0.01 to 99.99
};

// The first failing check (all bounds inclusive); the factor is checked only
// where the instrument has it, whether or not its control is enabled.
FormCheck ValidateForm(const TermForm& f, const TermLimits& l, bool checkFactor);
// The check's message in the program's language.
std::string FormCheckMessage(FormCheck c);

// The value with `digits` significant digits ("%.6f" scanned for them):
// FormatValue(220, 4) = "220.0", (50, 4) = "50.00", (0.01, 4) = "0.01000", 0 = "0".
std::string FormatValue(float value, int digits);

// The range hints of the edit fields.
std::string FrequencyHint(float low, float upper);         // "Range:%.1fHz - %.1fHz"
std::string VoltageHint(float low, float upper);           // "Range:%.1fV - %.1fV"
std::string OutputVoltageHint(float low, float upper);     // "Range:%.2fV - %.2fV"
std::string PowerHint(float low, float upper);             // "Range:%.0fW - %.0fW"
std::string CurrentHint(float low, float upper);           // "Range:%.1fA - %.1fA"
std::string FactorHint();                                  // "Range:0.01 - 99.99"

// A reading as the main dialog shows it: "---" for a value of exactly 99999
// where the program does so.
std::string ReadingText(const std::string& text, float value, bool dashes);

}  // namespace rvzterm
