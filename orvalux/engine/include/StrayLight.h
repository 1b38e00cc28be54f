#pragma once
// Tables of the stray-light, infrared and wide-band corrections, loaded from
// "Cal\" when the main window is created. The matrices are allocated at their
// full size when a file is first loaded; until then they are empty.
#include <string>
#include <vector>

inline constexpr int kDmatSize = 2048;    // g_fDmat1, g_fDmat2: 2048 x 2048
inline constexpr int kDmatIRSize = 1024;  // g_fDmatIR: 1024 x 1024
inline constexpr int kWideBandRows = 1024;

extern std::vector<float> g_fDmat1;  // level 0 (and level 1 without a second matrix)
extern std::vector<float> g_fDmat2;  // level 1
extern std::vector<float> g_fDmatIR;
extern float g_fWideBand1[kWideBandRows], g_fWideBand2[kWideBandRows], g_fWideBand3[kWideBandRows],
    g_fWideBand4[kWideBandRows];
extern float g_fRedFilter[kWideBandRows][2];
extern int g_bBW;  // the "BW" switch of "CAL\Crro.pas"

// Reads the first count whitespace-separated numbers of a text file into
// values, in file order. False when the file is missing, holds fewer numbers or
// something that is not a number before them (values is then left as it was).
bool ReadNumberFile(const std::string& resolvedPath, std::vector<float>& values, size_t count);
