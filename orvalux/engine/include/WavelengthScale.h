#pragma once
// The line-centre finder of the wavelength and half-width checks.

// Index of the centre of the emission line between from and to nm among n points
// (wl and value of n floats each); with level > 0.3 also the line's width in
// *width. The result lies in 0 .. n - 1 (0 for n < 1).
int FindLineCenter(const float wl[], const float value[], int n, float from, float to, float* width, float level);
