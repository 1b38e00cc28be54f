/*
 * Lists the meter types a user can choose and reads power, voltage and current from the chosen
 * one. A reading comes from fixed demo values, a GPIB meter or the supply library, and ReadMeter
 * repeats a failed one.
 */
#include "talvex/PowerMeter.h"

#include "EngineGlobals.h"
#include "SupplyLib.h"
#include "gpibmeter/GpibMeter.h"
#include "talvex/Clock.h"

namespace talvex {

std::vector<std::string> MeterTypeNames() {
    // Room for the hundred names the list may ever hold.
    std::vector<std::string> names(100);
    int count = 0;
    SupplyLib_GetPowerList(count, names.data());
    names.resize(size_t(count < 0 ? 0 : count > 100 ? 100 : count));
    names.push_back(gpibmeter::kSourceMeterType);
    names.push_back(gpibmeter::kPowerMeterType);
    return names;
}

int ReadMeterOnce(const MeterSettings& meter, float* P, float* U, float* I) {
    if (g_bDemo) {
        *P = 100.0f, *U = 100.0f, *I = 0.02f;
        return 1;
    }
    if (gpibmeter::IsGpibType(meter.type)) return gpibmeter::ReadGpibMeter(meter.type, U, I, P);
    int state = 0;
    float u = 0, i = 0, p = 0, pf = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;
    const int failed = SupplyLib_GetPower(meter.port, meter.type, state, u, i, p, pf, x1, x2, x3, x4, nullptr, 0);
    // The pause comes before the check, so a failed request is followed by it too.
    Pause(100);
    if (failed) return 0;
    *P = p, *U = u, *I = i;
    return 1;
}

int ReadMeter(const MeterSettings& meter, float* P, float* U, float* I) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Five attempts have four pauses between them, 2 seconds in all.
        if (attempt) Pause(500);
        if (ReadMeterOnce(meter, P, U, I)) return 1;
    }
    return 0;
}

}  // namespace talvex
