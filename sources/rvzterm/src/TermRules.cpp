/*
 * Decides whether a form's values may be used and how numbers are worded for the user.
 * ValidateForm returns the first failed check as a code, and FormCheckMessage turns that code into
 * text in the current language. The hint functions share one formatter, and the rest prepare
 * single values for display. Nothing here talks to the instrument or keeps state between calls.
 */
#include "rvzterm/TermRules.h"

#include <cctype>

#include "platform/textfile.h"

namespace rvzterm {
namespace {

// Both ends count as inside. A NaN fails the comparisons and is therefore rejected.
bool Within(float v, float low, float upper) { return v >= low && v <= upper; }

// Both language versions receive the same two doubles, so each format needs exactly two
// floating-point conversions in the order low, upper.
std::string Hint(const char* zh, const char* en, double low, double upper) {
    return platform::FormatC(g_bEnglish ? en : zh, low, upper);
}

}  // namespace

// The order of the checks decides which message the user sees. The ceiling of the selected range
// comes first: 220 V with range 0 gives kVoltageRange, even where the voltage limits would allow
// it.
FormCheck ValidateForm(const TermForm& f, const TermLimits& l, bool checkFactor) {
    const int range = f.range == 0 ? 0 : 1;
    if (!Within(f.voltOut, 0, range == 0 ? 150.0f : 300.0f)) return kVoltageRange;
    // Equal bounds fail too, so a window always has some width.
    if (!(f.freqLow < f.freqUpper && f.voltLow < f.voltUpper)) return kLowerUpper;
    if (!Within(f.freqLow, l.freqLow, l.freqUpper)) return kLowerFrequency;
    if (!Within(f.freqUpper, l.freqLow, l.freqUpper)) return kUpperFrequency;
    if (!Within(f.voltLow, l.voltLow, l.voltUpper)) return kLowerVoltage;
    if (!Within(f.voltUpper, l.voltLow, l.voltUpper)) return kUpperVoltage;
    // The output values are held to the form's own window, which the checks above have already
    // placed inside the limits.
    if (!Within(f.freqOut, f.freqLow, f.freqUpper)) return kOutputFrequency;
    if (!Within(f.voltOut, f.voltLow, f.voltUpper)) return kOutputVoltage;
    if (!Within(f.alarmCurrent, l.currLow[range], l.currUpper[range])) return kAlarmCurrent;
    if (!Within(f.alarmPower, l.powLow, l.powUpper)) return kAlarmPower;
    if (checkFactor && !Within(f.outerFactor, 0.01f, 99.99f)) return kOuterFactor;
    return kFormOk;
}

std::string FormCheckMessage(FormCheck c) {
    struct Text {
        const char* zh;
        const char* en;
    };
    // Indexed by the FormCheck value, so a new code needs its text at the matching position.
    static const Text kTexts[] = {
        {"", ""},
        {"电压超量程,设定有误!", "Voltage range error!"},
        {"设定有误,下限不能大于等于上限!", "Set lower or upper error!"},
        {"设定有误,下限频率超范围!", "Set error, lower frequency error!"},
        {"设定有误,上限频率超范围!", "Set error, upper frequency error!"},
        {"设定有误,下限电压超范围!", "Set error, lower voltage error!"},
        {"设定有误,上限电压超范围!", "Set error, upper voltage error!"},
        {"设定有误,输出频率超范围!", "Set error,frequency error!"},
        {"设定有误,输出电压超范围!", "Set error,voltage error!"},
        {"设定有误,报警电流超范围!", "Set error,alarm current error!"},
        {"设定有误,报警功率超范围!", "Set error,alarm power error!"},
        {"设定有误,外电流系数超范围!", "Set error,outer current coefficient error!"},
    };
    return Tr(kTexts[c].zh, kTexts[c].en);
}

// Prints with six decimals, finds the place of the last wanted significant digit, then prints
// again with just that many decimals. For 12.3456 and 4 digits the first text is 12.345600; the
// fourth digit sits two places after the dot, so the result is 12.35.
std::string FormatValue(float value, int digits) {
    if (value == 0) return "0";
    const std::string s = platform::FormatC("%.6f", static_cast<double>(value));
    int counted = 0;
    // If the text has fewer significant digits than asked for, this start value stands and all six
    // decimals are kept.
    size_t dot = std::string::npos, at = s.size() - 1;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            dot = i;
            continue;
        }
        // Leading zeros and the sign are not significant: 0.05 with 2 digits counts the 5 and the
        // 0 after it, giving 0.050.
        if (counted == 0 && (c == '0' || c == '-' || c == '+')) continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        if (++counted == digits) {
            at = i;
            break;
        }
    }
    // Digits used up before the dot leave no decimals, but the integer part is never cut: 1234.6
    // with 3 digits gives 1235.
    const int decimals = dot == std::string::npos || at < dot ? 0 : static_cast<int>(at - dot);
    const std::string format = platform::FormatC("%%.%df", decimals);
    return platform::FormatC(format.c_str(), static_cast<double>(value));
}

std::string FrequencyHint(float low, float upper) {
    return Hint("可设范围:%.1fHz - %.1fHz", "Range:%.1fHz - %.1fHz", low, upper);
}
std::string VoltageHint(float low, float upper) {
    return Hint("可设范围:%.1fV - %.1fV", "Range:%.1fV - %.1fV", low, upper);
}
std::string OutputVoltageHint(float low, float upper) {
    return Hint("可设范围:%.2fV - %.2fV", "Range:%.2fV - %.2fV", low, upper);
}
std::string PowerHint(float low, float upper) {
    return Hint("可设范围:%.0fW - %.0fW", "Range:%.0fW - %.0fW", low, upper);
}
std::string CurrentHint(float low, float upper) {
    return Hint("可设范围:%.1fA - %.1fA", "Range:%.1fA - %.1fA", low, upper);
}
std::string FactorHint() { return Hint("可设范围:%.2f - %.2f", "Range:%.2f - %.2f", 0.01, 99.99); }

// The test uses the number, not the text. Exact comparison works because a float holds 99999
// without rounding.
std::string ReadingText(const std::string& text, float value, bool dashes) {
    return dashes && value == 99999.0f ? "---" : text;
}

}  // namespace rvzterm
