#pragma once
// The lamp calibration windows on an engine in demo mode whose lamp can be
// told apart from its dark: each measurement's dark is kept off the counts
// (the demo head gives the same scan lit and dark), the counts are scaled by
// the test's gain, and the dark scans asked for are counted. The shipped
// relative response stands for the range the demo head measures at, so that
// every spectrum has its photometric value.
#include <atomic>
#include <filesystem>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "pages_fixture.h"
#include "platform/path.h"

class LampEngine : public CSpecEngine {
public:
    std::atomic<float> gain{1.0f};
    std::atomic<int> darks{0};
    std::atomic<bool> fail{false};
    std::atomic<int> useSeen{-1};  // the flux-lamp factor's use flag during the last measurement

    int Measure(float time, int average, int trigger, float* peak, int darkFirst, int shape, int multiFilter) override {
        useSeen = g_bUseFluxLampSelfCal;
        if (fail) return 0;
        darks += darkFirst;
        if (!CSpecEngine::Measure(time, average, trigger, peak, 0, shape, multiFilter)) return 0;
        std::fill(std::begin(m_fDark), std::end(m_fDark), 0.0f);
        for (float& v : m_fAD) v *= gain;
        return 1;
    }
};

class LampTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        auto e = std::make_unique<LampEngine>();
        g_bDemo = true;  // the engine's construction clears it
        e->OpenSpectrometer();
        e->LoadWavecor();
        lamp = e.get();
        env.eng = std::move(e);
        // A flat eye response is enough for ratios of photometric values.
        std::fill(std::begin(g_ColorStandard.m_fYbar1), std::end(g_ColorStandard.m_fYbar1), 1.0f);
        const int bin = lamp->m_iBin;
        const std::string shipped = m_dir + "cal/Li_Stad_FULL2.cal";
        for (lamp->m_iBin = 0; lamp->m_iBin < 4; ++lamp->m_iBin) {
            const std::string path = platform::ResolvePath(lamp->SpectralCalPath());
            if (path != shipped)
                std::filesystem::copy_file(shipped, path, std::filesystem::copy_options::overwrite_existing);
        }
        lamp->m_iBin = bin;
        ASSERT_EQ(lamp->LoadSpectralCal(), 1);
    }
    void TearDown() override {
        std::fill(std::begin(g_ColorStandard.m_fYbar1), std::end(g_ColorStandard.m_fYbar1), 0.0f);
        PageTest::TearDown();
    }
    // Waits for a window's measurement.
    template <class Dlg>
    void Run(Dlg& dlg, const char* button) {
        Click(dlg, button);
        ASSERT_TRUE(Pump([&] { return !dlg.Busy(); }));
    }
    // The photometric value of the demo lamp at gain 1.
    float Reference() {
        float peak = 0;
        lamp->gain = 1;
        lamp->LoadSpectralCal();
        lamp->Measure(10, 1, 0, &peak, 0, 2, 1);
        CSpecData d;
        lamp->CalcSpectrum(1, &d, 0);
        return d.m_fPhSpec;
    }

    // The demo lamp's photometric value becomes `ph` (through the eye
    // response, so the counts stay inside the full scale).
    void LampReads(float ph) {
        const float scale = ph / Reference();
        for (float& y : g_ColorStandard.m_fYbar1) y *= scale;
    }

    LampEngine* lamp = nullptr;
};
