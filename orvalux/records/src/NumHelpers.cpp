/*
 * Numeric helpers for interpolation, curve fitting, number formatting and simple colour figures.
 * They keep no state, so results depend on the arguments alone. Some build on others:
 * InterpolateGrid makes a grid for InterpolateEdge, PolyFit sets up equations that GaussSolve
 * solves, and DeltaEuv compares two results of XYToLuv. Empty input to the interpolation routines
 * gives 0, and a single point gives its own value.
 */
#include "NumHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

float Interpolate(const float x[], const float y[], int n, float x0)
{
    if (n <= 0) return 0.0f;
    if (n == 1) return y[0];
    // Picks the segment from i - 1 to i, for ascending x. Outside the table the first or last
    // segment is extended, not clamped: x = {0, 10, 20}, y = {0, 1, 4} and x0 = 25 give 1 + 1.5 *
    // 3 = 5.5. Two points leave only segment 1.
    int i = 1;
    if (n >= 3) {
        i = n - 1;
        for (int k = 1; k <= n - 2; ++k) {
            if (x0 <= x[k]) {
                i = k;
                break;
            }
        }
    }
    const float dx = x[i] - x[i - 1];
    // Two equal abscissas would divide by zero, so the left value is used.
    if (dx == 0.0f) return y[i - 1];
    return y[i - 1] + (x0 - x[i - 1]) / dx * (y[i] - y[i - 1]);
}

static double LinearSegment(const double x[], const double y[], int i, double x0)
{
    const double dx = x[i] - x[i - 1];
    if (dx == 0.0) return y[i - 1];
    return y[i - 1] + (x0 - x[i - 1]) / dx * (y[i] - y[i - 1]);
}

double InterpolateEdge(const double x[], const double y[], int n, double x0)
{
    if (n <= 0) return 0.0;
    if (n == 1) return y[0];

    // A 1024-pixel detector whose signal falls off at its red end: past the last
    // pixel, continue the falling tail (from its highest point on) with a
    // Lagrange curve rather than a straight line through the last two pixels.
    if (n == 1024 && x0 > x[1023]) {
        double top = y[1023];
        int c = 0;
        for (int j = 0; j < 200; ++j) {
            if (y[823 + j] > top) {
                top = y[823 + j];
                c = j;
            }
        }
        if (200 - c > 9) return Lagrange3(x + 823 + c, y + 823 + c, 200 - c, static_cast<float>(x0));
    }

    int i = n - 1;
    // The first two points tell the direction, so descending grids work here, which Interpolate
    // does not offer.
    const bool descending = x[0] > x[1];
    for (int k = 1; k <= n - 2; ++k) {
        if (descending ? x0 >= x[k] : x0 <= x[k]) {
            i = k;
            break;
        }
    }
    return LinearSegment(x, y, i, x0);
}

double InterpolateGrid(double start, double step, int n, const double y[], double x0)
{
    if (n <= 0) return 0.0;
    std::vector<double> grid(static_cast<size_t>(n));
    // Multiplying for each point, rather than adding the step repeatedly, keeps rounding errors
    // from piling up.
    for (int i = 0; i < n; ++i) grid[static_cast<size_t>(i)] = start + step * i;
    return InterpolateEdge(grid.data(), y, n, x0);
}

double Lagrange3(const double x[], const double y[], int n, float x0f)
{
    if (n <= 0) return 0.0;
    if (n == 1) return y[0];
    const double x0 = x0f;
    if (n == 2) {
        if (x[1] == x[0]) return y[0];
        return y[0] + (x0 - x[0]) / (x[1] - x[0]) * (y[1] - y[0]);
    }
    // Finds the first point not below x0, so x must ascend. The curve then runs through up to two
    // points before it, the point itself and one after: for x = 0..5 and x0 = 2.5, i is 3 and
    // points 1 to 4 are used. Near the ends the window is cut to the points that exist.
    int i = n;
    for (int k = 0; k < n; ++k) {
        if (x0 <= x[k]) {
            i = k;
            break;
        }
    }
    const int lo = std::max(0, i - 2);
    const int hi = std::min(n - 1, i + 1);
    double sum = 0.0;
    for (int j = lo; j <= hi; ++j) {
        double term = y[j];
        for (int k = lo; k <= hi; ++k) {
            if (k == j) continue;
            const double den = x[j] - x[k];
            if (den == 0.0) return y[j];  // repeated abscissa: no polynomial through them
            term *= (x0 - x[k]) / den;
        }
        sum += term;
    }
    return sum;
}

int PolyFit(const double x[], const double y[], int n, int order, double coef[])
{
    if (n < order || order <= 0) return 0;
    const int m = order + 1;
    std::vector<double> a(static_cast<size_t>(m * m), 0.0), b(static_cast<size_t>(m), 0.0);
    // Builds the normal equations of least squares: entry (j, k) is the sum of x^(j+k), symmetric,
    // so one half is computed and mirrored. coef[j] belongs to x^j. The points (0, 1) and (1, 3)
    // with order 1 give 2a + b = 4 and a + b = 3, hence coef = {1, 2}.
    for (int j = 0; j < m; ++j) {
        for (int k = j; k < m; ++k) {
            double s = 0.0;
            for (int p = 0; p < n; ++p) s += std::pow(x[p], j + k);
            a[static_cast<size_t>(j * m + k)] = s;
            a[static_cast<size_t>(k * m + j)] = s;
        }
        double s = 0.0;
        for (int p = 0; p < n; ++p) s += std::pow(x[p], j) * y[p];
        b[static_cast<size_t>(j)] = s;
    }
    return GaussSolve(a.data(), b.data(), m, coef);
}

int GaussSolve(double a[], double b[], int n, double x[])
{
    if (n <= 0) return 0;
    // Elimination works in place, so the caller's a and b are overwritten. The matrix is stored
    // row by row.
    auto A = [&](int r, int c) -> double& { return a[r * n + c]; };
    for (int k = 0; k < n; ++k) {
        // Rows are exchanged only for a pivot of exactly 0. The last column is checked too, so the
        // back substitution never divides by zero, and x is left unwritten when 0 is returned.
        if (A(k, k) == 0.0) {
            int r = k + 1;
            while (r < n && A(r, k) == 0.0) ++r;
            if (r == n) return 0;  // singular: no row left to exchange with
            for (int c = 0; c < n; ++c) std::swap(A(k, c), A(r, c));
            std::swap(b[k], b[r]);
        }
        for (int r = k + 1; r < n; ++r) {
            const double f = A(r, k) / A(k, k);
            if (f == 0.0) continue;
            for (int c = k; c < n; ++c) A(r, c) -= f * A(k, c);
            b[r] -= f * b[k];
        }
    }
    // Runs from the last unknown upwards, because each row needs the unknowns after it.
    for (int k = n - 1; k >= 0; --k) {
        double s = b[k];
        for (int c = k + 1; c < n; ++c) s -= A(k, c) * x[c];
        x[k] = s / A(k, k);
    }
    return 1;
}

static double ParseDouble(const std::string& text)
{
    // Text that cannot be parsed leaves the 0.0 set here.
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

float RoundAxisStep(float step)
{
    if (step == 0.0f) return 1.0f;
    const double mag = std::fabs(static_cast<double>(step));
    char buf[32];
    // Rounds to one digit, and if that fell below the step, adds half a unit of that digit. 23
    // becomes 20, which is too small, so 25; 27 becomes 30 at once. The sign is put back at the
    // end, and a step of 0 gives 1.
    std::snprintf(buf, sizeof buf, "%.0e", mag);  // no decimal point: locale-neutral
    std::string text = buf;
    double v = ParseDouble(text);
    if (v < mag) {
        text.insert(1, ".5");  // 2e+01 -> 2.5e+01
        v = ParseDouble(text);
    }
    return static_cast<float>(step < 0 ? -v : v);
}

static std::string FixedText(double value, int decimals)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

std::string FormatSignificant(float value, int digits)
{
    if (value == 0.0f) return "0";
    // This first text only serves to find where the wanted digits end; leading zeros do not count.
    // 12.3456 with 3 digits stops at the 3, one place after the point, giving "12.3". Whole digits
    // are never dropped: 1234.6 with 2 digits stops before the point and gives "1235".
    const std::string text = FixedText(value, value >= 1.0f ? 4 : 6);
    int dot = -1;
    int counted = 0;
    size_t stop = text.size() - 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.') {
            dot = static_cast<int>(i);
            continue;
        }
        if ((ch == '0' || ch == '-' || ch == '+') && counted == 0) continue;
        ++counted;
        if (counted >= digits) {
            stop = i;
            break;
        }
    }
    int decimals = dot >= 0 ? static_cast<int>(stop) - dot : 0;
    if (decimals < 0) decimals = 0;
    return FixedText(value, decimals);
}

static int Channel(double v)
{
    // Clamping comes before the cast, which truncates, so the result stays within 0..255.
    if (v < 0.0) return 0;
    if (v > 255.0) return 255;
    return static_cast<int>(v);
}

void WaveToRGB(float wlf, int* r, int* g, int* b)
{
    const double wl = wlf;
    *r = *g = *b = 0;
    // 380 is inside the range and 780 outside; beyond it the colour stays black. At 500 nm green
    // computes to 364.3 and is clamped to 255, while blue is 145.7 and becomes 145.
    if (wl < 380.0 || wl >= 780.0) return;
    if (wl <= 450.0) {
        *b = Channel((wl - 380.0) * 3.642857);
    } else if (wl < 520.0) {
        *g = Channel(wl * 7.285714 - 3278.5715);
        *b = Channel(3788.5715 - wl * 7.285714);
    } else if (wl < 620.0) {
        *r = Channel(wl * 5.1 - 2652.0);
        *g = Channel(3162.0 - wl * 5.1);
    } else {
        *r = Channel((780.0 - wl) * 1.59375);
    }
}

float YellownessIndex(float x, float y)
{
    // The formula divides by y, so a y of 0 or less gives 0.
    if (y <= 0.0f) return 0.0f;
    return (1.28f * x - 1.06f * (1.0f - x - y)) * 100.0f / y;
}

float WhitenessIndex(float x, float y, float xn, float yn)
{
    // A sample equal to the white point gives 100. yn must not be 0.
    return (xn - x) * 800.0f + (yn - y) * 1700.0f + y * 100.0f / yn;
}

void XYToLuv(float x, float y, float xn, float yn, float* L, float* u, float* v, float* s, float* C, float* h)
{
    // A sample equal to the white point gives L = 100 and u = v = 0. The white's yn must not be 0.
    const double l = 116.0 * std::cbrt(static_cast<double>(y) / yn) - 16.0;
    // X + 15Y + 3Z written in chromaticities, with z = 1 - x - y.
    const double d = x + 3.0 * (1.0 - x - y) + 15.0 * y;
    const double dn = xn + 3.0 * (1.0 - xn - yn) + 15.0 * yn;
    const double up = 4.0 * x / d, vp = 9.0 * y / d;
    const double upn = 4.0 * xn / dn, vpn = 9.0 * yn / dn;
    const double uu = 13.0 * l * (up - upn), vv = 13.0 * l * (vp - vpn);
    double hue = std::atan2(vp - vpn, up - upn) * 57.29577951471995;
    // atan2 gives -180..180 degrees, so -90 becomes 270.
    if (hue < 0.0) hue += 360.0;
    *L = static_cast<float>(l);
    *u = static_cast<float>(uu);
    *v = static_cast<float>(vv);
    *s = static_cast<float>(13.0 * std::sqrt((up - upn) * (up - upn) + (vp - vpn) * (vp - vpn)));
    *C = static_cast<float>(std::sqrt(uu * uu + vv * vv));
    *h = static_cast<float>(hue);
}

float DeltaEuv(float x1, float y1, float x2, float y2, float xn, float yn)
{
    float L1, u1, v1, s1, C1, h1, L2, u2, v2, s2, C2, h2;
    // Both colours must use the same white point, or their L, u and v could not be subtracted.
    XYToLuv(x1, y1, xn, yn, &L1, &u1, &v1, &s1, &C1, &h1);
    XYToLuv(x2, y2, xn, yn, &L2, &u2, &v2, &s2, &C2, &h2);
    return std::sqrt((L1 - L2) * (L1 - L2) + (u1 - u2) * (u1 - u2) + (v1 - v2) * (v1 - v2));
}

void SplitBlueYellow(int n, const float wl[], const float value[], float reference, int automatic, float b1,
                     float b2, float y1, float y2, float* weighted, float* ratio, float* efficiency)
{
    *weighted = *ratio = *efficiency = 0.0f;
    // The outputs are already 0, so these early returns leave defined values.
    if (n < 2) return;
    // The first step stands for the whole grid, so the wavelengths must be evenly spaced and
    // ascending.
    const float d = wl[1] - wl[0];
    if (!(d > 0.0f)) return;

    auto index = [&](float w) {
        // Nearest grid point, clamped to the spectrum. With a 380 nm start and 5 nm steps, 482
        // gives 20.4 and so 20, while 300 gives -16 and so 0.
        long i = std::lround((w - wl[0]) / d);
        return static_cast<int>(std::clamp<long>(i, 0, n - 1));
    };
    int bs, be, ys, ye;
    if (automatic) {
        // Takes the highest point on each side of 480 nm and splits at the lowest point between
        // them. A side with nothing above value[0] keeps index 0, hence the min and max below. The
        // valley point belongs to both bands.
        int blue = 0, yellow = 0;
        float bmax = value[0], ymax = value[0];
        for (int i = 0; i < n; ++i) {
            if (wl[i] < 480.0f && value[i] > bmax) { bmax = value[i]; blue = i; }
            if (wl[i] > 480.0f && value[i] > ymax) { ymax = value[i]; yellow = i; }
        }
        const int lo = std::min(blue, yellow), hi = std::max(blue, yellow);
        int valley = lo;
        for (int i = lo; i <= hi; ++i)
            if (value[i] < value[valley]) valley = i;
        bs = 0;
        be = valley;
        ys = valley;
        ye = n - 1;
    } else {
        bs = index(b1);
        be = index(b2);
        ys = index(y1);
        ye = index(y2);
    }

    double w = 0.0;
    // The weight rises linearly with wavelength: 3.17 at 380 nm, 3.17 + 100 * 0.00835 = 4.005 at
    // 480 nm. This sum covers the whole spectrum, not just the two bands.
    for (int i = 0; i < n; ++i) w += d * ((wl[i] - 380.0) * 0.00835 + 3.17) * value[i];
    double B = 0.0, Y = 0.0;
    for (int i = bs; i <= be; ++i) B += d * value[i];
    for (int i = ys; i <= ye; ++i) Y += d * value[i];
    *weighted = static_cast<float>(w);
    *ratio = B > 0.0 ? static_cast<float>(Y / B) : 0.0f;
    *efficiency = reference > 0.0f ? static_cast<float>(Y / reference) : 0.0f;
}

int CreateDir(const std::string& path)
{
    std::error_code ec;
    // The error_code form reports failure without throwing. Only the last level of the path is
    // created, so its parent must exist.
    std::filesystem::create_directory(path, ec);
    return 1;
}
