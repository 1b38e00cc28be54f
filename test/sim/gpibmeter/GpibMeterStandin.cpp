// Stand-ins for the outside GPIB meter libraries: the reading answers with the
// values and the result a test set through the control functions, and counts
// its calls.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
float g_u = 220.0f, g_i = 0.5f, g_p = 100.0f;
int g_result = 1, g_calls = 0;
}  // namespace

// Test control: the next readings' values and result.
EXPORT void GpibSim_Set(float u, float i, float p, int result) {
    g_u = u, g_i = i, g_p = p, g_result = result;
    g_calls = 0;
}
EXPORT int GpibSim_Calls() { return g_calls; }

#if defined(SIM_WattGate)
EXPORT int WattGate_Read(float* u, float* i, float* p) {
    ++g_calls;
    *u = g_u, *i = g_i, *p = g_p;
    return g_result;
}
#elif defined(SIM_SmuGate)
EXPORT int SmuGate_Read(float* u, float* i) {
    ++g_calls;
    *u = g_u, *i = g_i;
    return g_result;
}
#endif
