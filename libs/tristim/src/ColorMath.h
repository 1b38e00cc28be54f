#pragma once
// Pieces the colour calculator's source files share.
#include <cmath>

namespace tristim {

// Radiation constants, built as the mantissa times a power of ten.
inline const double kC1 = 3.74177 * std::pow(10.0, -16.0);  // W·m²
inline const double kC2 = 1.4388 * std::pow(10.0, -2.0);    // m·K

inline double U1960(double x, double y) { return 4 * x / (-2 * x + 12 * y + 3); }
inline double V1960(double x, double y) { return 6 * y / (-2 * x + 12 * y + 3); }

// The interpolation rule, walked along increasing x: the segment index only moves
// forward, so a whole grid costs one pass over the table. For increasing xt it
// picks the same segment as a search from the start (first i in 1..n-2 with
// x <= xt[i], else n-1): the end segments are extended. The segment's ends are
// kept in double precision while the walk stays in it, and at its right end the
// fraction (x - x0) / (x1 - x0) is 1 without dividing, as the division gives
// exactly 1 there whenever x1 - x0 is finite and not 0.
template <typename T>
class Walker {
public:
    Walker(const T* xt, const T* yt, int n) : m_xt(xt), m_yt(yt), m_n(n) { Load(); }
    double At(double x) {
        const int from = m_i;
        while (m_i <= m_n - 2 && x > double(m_xt[m_i])) ++m_i;
        if (m_i != from) Load();
        const double t = (x == m_x1 && m_unit) ? 1.0 : (x - m_x0) / m_dx;
        return m_y0 + t * m_dy;
    }

private:
    void Load() {
        m_x0 = m_xt[m_i - 1];
        m_x1 = m_xt[m_i];
        m_y0 = m_yt[m_i - 1];
        m_dx = m_x1 - m_x0;
        m_dy = double(m_yt[m_i]) - m_y0;
        m_unit = m_dx != 0 && std::isfinite(m_dx);
    }
    const T* m_xt;
    const T* m_yt;
    int m_n;
    int m_i = 1;
    double m_x0 = 0, m_x1 = 0, m_y0 = 0, m_dx = 0, m_dy = 0;
    bool m_unit = false;
};

}  // namespace tristim

// The exponentials of in[0..n-1] into out (built with the C library's vector exp).
void TristimExpArray(const double* in, double* out, int n);
