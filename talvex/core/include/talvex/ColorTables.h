#pragma once
// Talvex's colorimetric standard tables: the shared holder g_ColorStandard,
// loaded the way Talvex loads it (no CIE 1976 picture), whose photopic curve
// (the y-bar column of "stad1nm.xyz", 380 to 780 nm by 1 nm) turns a spectrum
// into flux; and the interpolations the spectral engine resamples with. They
// report a table they cannot interpolate in (fewer than two points, or two
// equal abscissae around the point) instead of dividing by zero.
#include <string>

namespace talvex {

// Loads the tables from the program directory; 1 when "standard.ren",
// "standard.xyz", "stad1nm.xyz" and "xy001.ex" were all found, otherwise 0
// after the one message that stars the missing ones.
int LoadColorStandard(const std::string& directory);

// The photopic value at 380 + j nm, j = 0 to 400.
float Photopic(int j);

// Linear interpolation in a table sorted ascending: the segment is the first
// from 1 to n - 2 whose upper end reaches x0, else the last; outside the table
// the first or last segment goes on.
bool Interpolate(const float x[], const float y[], int n, float x0, float* out);
// The same on doubles, for tables sorted either way; for a table of 1024
// points and x0 beyond its last abscissa, the least-squares cubic through the
// points 1003 to 1022 at x0.
bool InterpolateEdge(const double x[], const double y[], int n, double x0, double* out);
// InterpolateEdge on the grid start + k x step, k < n.
bool InterpolateGrid(double start, double step, int n, const double y[], double x0, double* out);

}  // namespace talvex
