#pragma once
// How Talvex writes numbers for people: the export's significant-character
// format and the one-line judgement result under the plot.
#include <string>

namespace talvex {

// v with n significant characters: whole numbers rounded ("4322"), fractions
// cut ("345.6"); values below 1.0 as "%.4f"; 0.0 as "0.0".
std::string FormatNumber(float v, int n);

// "Rising time :<rise or ' ------ '>  Steady time: <steady>", or with
// "Final flux: <EndFlux> lm" in manual mode; Chinese or English.
std::string FormatResultLine(const std::string& riseTime, const std::string& steadyTime, int manual, float endFlux,
                             int english);

}  // namespace talvex
