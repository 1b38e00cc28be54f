/*
 * Turns results into display text: a number cut to a count of significant digits, and the result
 * line in Chinese or English.
 */
#include "talvex/NumberFormat.h"

#include "platform/message.h"
#include "platform/textfile.h"

namespace talvex {

std::string FormatNumber(float v, int n) {
    if (v == 0.0f) return "0.0";
    const std::string s = platform::FormatC("%.6f", double(v));
    std::string out = s;
    // Count significant characters: anything but '0', and a '0' once something
    // was counted; the decimal point is passed over.
    int counted = 0;
    bool pastPoint = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            pastPoint = true;
            continue;
        }
        if (c != '0' || counted > 0) ++counted;
        if (counted == n) {
            // Digits after the point are cut, not rounded: 12.37 with n = 3 gives "12.3". When the
            // count is reached before the point the whole number is kept and rounded, so 1234.6
            // with n = 2 gives "1235".
            out = pastPoint ? s.substr(0, i + 1) : platform::FormatC("%.0f", double(v));
            break;
        }
    }
    // Replaces the result above for every value below 1, negative ones included: 0.5 gives
    // "0.5000" whatever n is.
    if (v < 1.0f) out = platform::FormatC("%.4f", double(v));
    return out;
}

std::string FormatResultLine(const std::string& riseTime, const std::string& steadyTime, int manual, float endFlux,
                             int english) {
    std::string line = platform::Pick(english, "上升时间 :", "Rising time :");
    line += riseTime.empty() ? " ------ " : riseTime;
    line += "  ";
    if (manual) {
        line += platform::Pick(english, "最终光通量: ", "Final flux: ");
        line += platform::FormatC("%.4g lm", double(endFlux));
    } else {
        line += platform::Pick(english, "稳定时间: ", "Steady time: ");
        line += steadyTime;
    }
    return line;
}

}  // namespace talvex
