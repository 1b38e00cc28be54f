#pragma once
// Talvex's spectral engine on a fake head: a program directory of its own with
// the shipped calibration files, the head's OrvaBus calls answered and
// recorded by a fake whose spectrum grows with the integration time, the
// device waits recorded instead of slept, and a decimal-comma locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "SpecCompute.h"
#include "SpecDevices.h"
#include "talvex/ColorTables.h"
#include "talvex/TalvexEngine.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

struct FakeHead {
    std::vector<std::pair<int, int>> sele;  // filter, home
    std::vector<std::vector<int>> samples;  // trigger, p2, p3, time
    int failSample = 0;
    int failSele = 0;
    // The count of pixel 500 for an integration time; the other pixels fall off from it.
    std::function<float(int)> counts = [](int ms) { return 500.0f * float(ms); };
    std::function<float(int)> ph = [](int) { return 10000.0f; };
    std::vector<int> phRanges;
};
inline FakeHead* g_fakeHead = nullptr;

inline OrvaBusApi FakeOrvaBus() {
    OrvaBusApi api;
    api.SeleColor = [](int filter, int home) {
        g_fakeHead->sele.push_back({filter, home});
        return g_fakeHead->failSele ? 0 : 1;
    };
    api.Sample = [](int trigger, int p2, int p3, int time, float* pixels, int* saturated) {
        g_fakeHead->samples.push_back({trigger, p2, p3, time});
        const float top = g_fakeHead->counts(time);
        for (int i = 0; i < 1024; ++i) pixels[i] = top * float(std::exp(-((i - 500) / 200.0) * ((i - 500) / 200.0)));
        *saturated = 0;
        return g_fakeHead->failSample ? 0 : 1;
    };
    api.SamplePH = [](int range, float* value, int) {
        g_fakeHead->phRanges.push_back(range);
        *value = g_fakeHead->ph(range);
        return 1;
    };
    return api;
}

class EngineTest : public testsupport::ScratchTest {
protected:
    FakeHead fake;
    std::vector<int> waits;
    std::unique_ptr<talvex::CSpecEngine> eng;
    std::string savedAppPath;

    void SetUp() override {
        ScratchTest::SetUp();
        fs::copy(std::string(ORVA_APPDIR) + "cal", m_dir + "cal", fs::copy_options::recursive);
        savedAppPath = g_strAppPath;
        g_strAppPath = m_dir;
        g_bEnglish = 1;
        g_bDemo = false;
        g_iCommMode = 0;
        g_iOrvaFilter = -1;
        g_iPhRange = g_iPhRangeLast = 0;
        g_nPhRange = 0;
        g_fakeHead = &fake;
        OrvaBus() = FakeOrvaBus();
        SetDeviceSleep([this](int ms) { waits.push_back(ms); });
        ReloadCorrectionLibraries();
        setlocale(LC_ALL, "de_DE.UTF-8");
        eng = std::make_unique<talvex::CSpecEngine>();
        eng->m_iBinMode = 4;
        eng->m_iBin = 1;
        eng->m_iCCDMode = 128;
    }
    void TearDown() override {
        eng.reset();
        setlocale(LC_ALL, "C");
        SetDeviceSleep(nullptr);
        OrvaBus() = DefaultOrvaBus();
        g_strAppPath = savedAppPath;
        g_nPhRange = 0;
        ReloadCorrectionLibraries();
        ScratchTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::path path(m_dir + rel);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A wavelength polynomial file: c0 + c1 x pixel.
    void Wavecor(const std::string& rel, double c0, double c1) {
        char line[128];
        std::snprintf(line, sizeof line, "%e  %e  %e  %e\n", c0, c1, 0.0, 0.0);
        // The file's numbers keep a decimal point whatever the test's locale.
        std::string text(line);
        for (char& c : text)
            if (c == ',') c = '.';
        Write(rel, text + "test scale\n");
    }
    bool Said(const std::string& text) const {
        for (const auto& m : m_messages)
            if (m == text) return true;
        return false;
    }
};
