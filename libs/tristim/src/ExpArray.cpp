// The exponentials of the Planckian sums, many at a time. This file alone is
// built with -ffast-math so that the loop uses the C library's vector exp (a
// few ulp from the scalar one); nothing else here depends on fast-math rules.
#include <cmath>

void TristimExpArray(const double* in, double* out, int n) {
    for (int k = 0; k < n; ++k) out[k] = std::exp(in[k]);
}
