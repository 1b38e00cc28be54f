#pragma once
// TintShift: corrects a measured chromaticity (x, y) by a table of reference
// points kept in "CXY.dat". Exports 1 to 4 of the library.
#include <string>

#define TINTSHIFT_API __attribute__((visibility("default")))

extern "C" {

// 0 = offset, 1 = weighted offset; any other value changes nothing. Returns the argument.
TINTSHIFT_API int CXY_SetCorrectType(int type);
// Runs the table editor modally, then saves the table to the stored path.
TINTSHIFT_API void CXY_EditDlg();
// Corrects (x, y); 1 when corrected (or nothing to correct), 0 when the nearest
// enabled entry lies outside its limit.
TINTSHIFT_API int CXY_Correct(float x, float y, float* xOut, float* yOut);

}  // extern "C"

// Stores the table file's path and loads the table from it.
TINTSHIFT_API void CXY_SetSavePathName(std::string path);
