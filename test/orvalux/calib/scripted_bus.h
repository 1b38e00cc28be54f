#pragma once
// The head's bus exports answered by the test, behind the engine's own head
// wrapper: each pixel's light counts are a function of its wavelength and the
// integration time (plus a dark level of 100), the closed wheel gives the
// dark level alone, and samples of a chosen range can be made to fail.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "EngineGlobals.h"
#include "SpecDevices.h"
#include "SpecEngine.h"

struct ScriptedBus {
    // Counts of light at wl nm after `time` ms, the dark level excluded.
    static inline std::function<double(double wl, int time)> light = [](double, int time) { return 200.0 * time; };
    // Samples in this range fail (-1: none).
    static inline std::atomic<int> failRange{-1};
    static inline std::atomic<int> wheel{1};
    static inline CSpecEngine* engine = nullptr;

    static int GetType(int* fullScale, int* pixels, int) {
        *fullScale = 65536;
        *pixels = 1024;
        return 1;
    }
    static int SeleColor(int position, int) {
        wheel = position;
        return 1;
    }
    static int Sample(int, int, int, int time, float* pixels, int* saturated) {
        *saturated = 0;
        if (engine->m_iBin == failRange) return 0;
        for (int i = 0; i < engine->m_nPixNum; ++i) {
            const double v = 100.0 + (wheel == 0 ? 0.0 : light(engine->PixelToWL(i), time));
            pixels[i] = float(std::min(v, 65535.0));
        }
        return 1;
    }
    static int SetCool(int) { return 1; }

    // Puts `e` on the scripted head, its 1024 pixels spread linearly from
    // `firstWL` by `step` nm (written as the program directory's wavelength
    // file, which every measurement reloads).
    static void Install(CSpecEngine& e, const std::string& appDir, double firstWL, double step) {
        namespace fs = std::filesystem;
        for (const char* f : {"cal/wavecor_0.dat", "cal/wavecor_1.dat", "cal/wavecor_4.dat", "cal/wavecor_5.dat"})
            fs::remove(appDir + f);
        std::ofstream(appDir + "cal/wavecor.dat") << firstWL << "  " << step << "  0  0\r\nScripted\r\n";
        engine = &e;
        failRange = -1;
        wheel = 1;
        OrvaBusApi api;
        api.GetType = &GetType;
        api.SeleColor = &SeleColor;
        api.Sample = &Sample;
        api.SetCool = &SetCool;
        OrvaBus() = api;
        g_bDemo = false;
        g_iOrvaFilter = -1;
        e.m_strSpecType = "ORVA2000_V1_USB";
        e.m_iBinMode = 2;
        e.m_bStrayLight = 0;
        e.OpenSpectrometer();
        e.LoadWavecor();
    }
    static void Uninstall() {
        OrvaBus() = DefaultOrvaBus();
        engine = nullptr;
        light = [](double, int time) { return 200.0 * time; };
    }
};
