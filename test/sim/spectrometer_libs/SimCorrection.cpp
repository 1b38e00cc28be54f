// Stand-ins for the maker's correction libraries. Each one leaves a mark that
// tells it ran: the stray-light cut halves the signal, the wide-band step adds
// 1000 counts, the infrared cut doubles it.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_calls = 0, g_lastN = 0;
}

EXPORT int SimCorr_Calls() { return g_calls; }
EXPORT int SimCorr_LastN() { return g_lastN; }
EXPORT void SimCorr_Reset() { g_calls = g_lastN = 0; }

#if defined(SIM_VisGlareCutdll)
EXPORT int VisGlareCut(const float* signal, const float* matrix, int n, float* out) {
    ++g_calls;
    g_lastN = n;
    for (int i = 0; i < n; ++i) out[i] = signal[i] * 0.5f + 0 * matrix[i];
    return 0;
}
#elif defined(SIM_WideBandSpec)
EXPORT int WideBandSpec(const float*, const float*, const float* signal, int n, const double*, float* out, float) {
    ++g_calls;
    g_lastN = n;
    for (int i = 0; i < n; ++i) out[i] = signal[i] + 1000.0f;
    return 0;
}
#elif defined(SIM_IRGlareCut)
EXPORT int IRGlareCut(const float* signal, const float*, int n, float* out, const float*, int) {
    ++g_calls;
    g_lastN = n;
    for (int i = 0; i < n; ++i) out[i] = signal[i] * 2.0f;
    return 0;
}
#endif
