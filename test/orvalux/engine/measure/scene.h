#pragma once
// Known light for the simulated spectrometer: CIE illuminant A (Planck's law at
// 2848 K with c2 = 1.435e-2 m K, normalised to 100 at 560 nm) seen through a
// spectral response, as counts per millisecond on each pixel.
#include <cmath>
#include <functional>
#include <vector>

inline double IlluminantA(double nm) {
    const double c = 1.435e7;  // c2 in nm K
    return 100.0 * std::pow(560.0 / nm, 5) * (std::exp(c / (2848.0 * 560.0)) - 1.0) /
           (std::exp(c / (2848.0 * nm)) - 1.0);
}

// A response that is far from flat: a broad hump with a sloping floor.
inline double HumpResponse(double nm) {
    return 0.25 + 0.002 * (nm - 380.0) + 0.9 * std::exp(-std::pow((nm - 520.0) / 90.0, 2));
}

// Rates in counts per ms: gain x A(wl) / A(560) x response(wl), for pixel wavelengths wl0 + step x p.
inline std::vector<double> SceneRates(int n, double wl0, double step, double gain,
                                      const std::function<double(double)>& response) {
    std::vector<double> r(size_t(n), 0.0);
    for (int p = 0; p < n; ++p) {
        const double wl = wl0 + step * p;
        r[size_t(p)] = gain * IlluminantA(wl) / 100.0 * response(wl);
    }
    return r;
}
