/*
 * Runs one timed measurement: reads the photometer and the meter at each point, stores the values
 * in the CPhotometer and posts a snapshot of them. The globals are read again as the run goes on,
 * so clearing g_bTestRun ends it at the next check. Each way out closes the LUMO-2000F link.
 */
#include "talvex/MeasureThread.h"

#include <cstdint>

#include "talvex/Clock.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {

// Tries up to five times for a positive flux and scales it by lmK. Without one, the last attempt
// alone decides: if it succeeded the flux is 0 and the result 1, if it failed the result is 0.
int SampleRetryWith(const std::function<int(float*, float*)>& sample, float lmK, float* flux, float* temperature) {
    int r = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        r = sample(flux, temperature);
        if (r && *flux > 0.0f) {
            *flux = lmK * *flux;
            return 1;
        }
    }
    if (r) {
        *flux = 0.0f;
        return 1;
    }
    return 0;
}

int CPhotometer::SampleRetry(float* flux, float* temperature) {
    return SampleRetryWith([this](float* f, float* t) { return Sample(f, t); }, m_fLmK, flux, temperature);
}

namespace {

// The pair progress, detail tells the receiver what happened: 1,0 a point, 1,1 the end of the run,
// 0,1 a photometer failure, 0,2 a meter failure.
TestProgress Snapshot(const CPhotometer& ph, int progress, int detail) {
    TestProgress p;
    p.progress = progress;
    p.detail = detail;
    p.flux = ph.m_fLastFlux;
    p.temperature = ph.m_fLastTemperature;
    p.power = ph.m_fLastPower;
    p.voltage = ph.m_fLastVoltage;
    p.current = ph.m_fLastCurrent;
    return p;
}

}  // namespace

int MeasureThread(CPhotometer* ph, const ProgressPost& post, const MeasureReaders& readers) {
    auto sample = [&](float* f, float* t) { return readers.sample ? readers.sample(f, t) : ph->SampleRetry(f, t); };
    auto meter = [&](float* p, float* v, float* c) {
        return readers.meter ? readers.meter(p, v, c) : ph->ReadMeter(p, v, c);
    };
    auto endRun = [&] {
        g_bFirstSample = 0;
        ph->CloseLumo2000F();
    };
    auto points = [] {
        const int interval = g_nInterval.load();
        // One minute at 5 seconds gives 12, and the loop runs from 0 to 12, so 13 points. An
        // interval of 0 gives -1 and no point at all.
        return interval > 0 ? (g_nTotalMinutes.load() * 60) / interval : -1;
    };

    const int64_t t0 = NowMs();
    int64_t i = 0;
    while (i <= points()) {
        if (!g_bTestRun) {
            endRun();
            return 0;
        }
        const int64_t tPoint = NowMs();
        if (g_bPhotometerOn) {
            // Starts from the last values, so a head that reports no temperature leaves the
            // earlier one standing.
            float flux = ph->m_fLastFlux, temperature = ph->m_fLastTemperature;
            if (!sample(&flux, &temperature)) {
                // A failed instrument ends the run too: its link is closed
                // like at any other end, so the next run finds it free.
                ph->CloseLumo2000F();
                post(Snapshot(*ph, 0, 1));
                return 0;
            }
            ph->m_fLastFlux = flux;
            ph->m_fLastTemperature = temperature;
        }
        if (g_bMeterOn) {
            float power = ph->m_fLastPower, voltage = ph->m_fLastVoltage, current = ph->m_fLastCurrent;
            if (!meter(&power, &voltage, &current)) {
                ph->CloseLumo2000F();
                post(Snapshot(*ph, 0, 2));
                return 0;
            }
            ph->m_fLastPower = power;
            ph->m_fLastVoltage = voltage;
            ph->m_fLastCurrent = current;
        }
        ++i;
        post(Snapshot(*ph, 1, 0));

        const int64_t intervalMs = int64_t(ph->m_nInterval.load()) * 1000;
        // Intervals up to 5 seconds catch up with the schedule counted from t0: at 5 seconds, a
        // third point finished later than 15 seconds after t0 is followed by the next without
        // waiting.
        const bool behind = intervalMs <= 5000 && NowMs() > t0 + intervalMs * i;
        if (!behind) {
            while (NowMs() < tPoint + intervalMs) {
                if (!g_bTestRun) {
                    endRun();
                    return 0;
                }
                Pause(1);
            }
        }
    }
    endRun();
    post(Snapshot(*ph, 1, 1));
    return 0;
}

}  // namespace talvex
