#pragma once
// Small numeric and colour routines shared by the engine, the result records and
// the dialogs: table interpolations, a least-squares polynomial fit, axis steps,
// significant-digit texts, the display colour of a wavelength and a few
// colour-difference quantities from chromaticity. None of them keeps state or
// touches the user interface.
#include <string>

// Linear interpolation in a table with ascending x; values outside the table are
// extrapolated from its first or last interval. n == 1 gives y[0], n <= 0 gives 0.
float Interpolate(const float x[], const float y[], int n, float x0);

// Linear interpolation for ascending or descending x, with the detector-tail rule
// for 1024-point tables (a Lagrange extrapolation over the falling tail).
double InterpolateEdge(const double x[], const double y[], int n, double x0);

// InterpolateEdge over the even grid start, start + step, ... (n points).
double InterpolateGrid(double start, double step, int n, const double y[], double x0);

// Lagrange polynomial through up to four table points around x0.
double Lagrange3(const double x[], const double y[], int n, float x0);

// Least-squares polynomial of the given order; coef[0..order] are the
// coefficients of x^0..x^order. 0 when n < order, order <= 0 or the system is singular.
int PolyFit(const double x[], const double y[], int n, int order, double coef[]);

// Solves the n x n system a x = b (a row-major) by Gauss elimination with row
// exchange on a zero pivot. a and b are changed. 0 when the system is singular.
int GaussSolve(double a[], double b[], int n, double x[]);

// Rounds a chart step up to 1, 1.5, 2, 2.5, ... 9.5 times a power of ten (0 gives 1).
float RoundAxisStep(float step);

// The value with as many decimals as it takes to show `digits` significant digits
// (integers are never cut). Always with a decimal point, never a comma.
std::string FormatSignificant(float value, int digits);

// Display colour of a wavelength in nm, channels 0..255.
void WaveToRGB(float wl, int* r, int* g, int* b);

float YellownessIndex(float x, float y);
float WhitenessIndex(float x, float y, float xn, float yn);
void XYToLuv(float x, float y, float xn, float yn, float* L, float* u, float* v, float* s, float* C, float* h);
float DeltaEuv(float x1, float y1, float x2, float y2, float xn, float yn);

// Blue/yellow split of a phosphor-converted white spectrum on an even grid.
// Outputs the weighted photon value, the ratio yellow/blue and the yellow part
// per reference (efficiency). Bands in nm are used unless `automatic` is set.
void SplitBlueYellow(int n, const float wl[], const float value[], float reference, int automatic, float b1,
                     float b2, float y1, float y2, float* weighted, float* ratio, float* efficiency);

// Creates a directory; 1 whatever the outcome (an existing folder is fine).
int CreateDir(const std::string& path);
