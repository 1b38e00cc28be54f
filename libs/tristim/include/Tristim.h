#pragma once
// Tristim: the colour calculator. Turns a spectral power distribution into its
// colorimetric quantities from CIE tables loaded by CC_Init.
//
// The two caller codes that CC_Init checks are configuration shared by the
// library and its callers: section "Tristim", keys "Code1" and "Code2" of the
// INI file "codes.ini" in the program directory. The library reads the file from
// the folder it was loaded from (the program directory, where libTristim.so
// lives); callers read the same file with CC_ReadCallerCodes.
//
// CC_Init returns 1 when both table files were read whole; a wrong code, a
// missing file, a "Calc_color.xyz" shorter than 11300 bytes or an "xy001.ex"
// with fewer than 40001 readable lines gives 0 and leaves the tables as they were.
// CC_CalcColor returns 1 after a full calculation, 0 when the spectrum has no
// positive value (only x, y, u, v, peak, half width and centroid are written)
// and 0 with the record untouched when n is below 3.
#include <string>

extern "C" {

// The 30 floats CC_CalcColor fills; callers read them by position.
struct CC_ColorResult {
    float f[30];
};
// Field positions of CC_ColorResult.
enum {
    CC_X = 0, CC_Y = 1, CC_U = 2, CC_V = 3, CC_TC = 4, CC_DUV = 5, CC_LD = 6, CC_PUR = 7,
    CC_LP = 8, CC_HW = 9, CC_LC = 10, CC_RA = 11, CC_R1 = 12, /* R1..R15 = 12..26 */
    CC_RED = 27, CC_GREEN = 28, CC_BLUE = 29
};

int CC_CalcColor(float* wl, float* spec, int n, CC_ColorResult* result, int useXY, float x, float y);
// The quantities of a given chromaticity alone, for recomputing them after a
// correction of x, y: writes x, y, u, v, Tc, duv, dominant wavelength and purity
// exactly as CC_CalcColor with useXY and these x, y writes them (for any spectrum
// with a positive value), and leaves every other field of the record as it was.
// The last discrimination index becomes that of a flat spectrum on the 5 nm grid,
// as CC_CalcColor leaves it after the flat spectrum that callers pass with useXY.
// Returns 1; 0 for a null record.
int CC_CalcChromaticity(float x, float y, CC_ColorResult* result);
float CC_GetV(float wavelength);
float CC_GetCDI();
void CC_GetVer_ASCII(char* buffer);
int CC_Init_ASCII(const char* code1, const char* code2, const char* dir);

}  // extern "C"

void CC_GetVer(std::string* ver);
int CC_Init(std::string code1, std::string code2, std::string dir);

// Reads the caller codes from the program directory's "codes.ini" (for callers).
// Returns false when the file or a key is missing.
bool CC_ReadCallerCodes(const std::string& programDir, std::string* code1, std::string* code2);
