#pragma once
// A program directory of its own for each test (the shipped calibration files
// and links to the stand-in spectrometer libraries), a message and status sink
// that record what the engine tells the user, waits that do not sleep, and a
// locale with a decimal comma.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "SimSpectrometer.h"
#include "SpecCompute.h"
#include "SpecData.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "platform/events.h"
#include "platform/message.h"
#include "testsupport/program_data.h"

namespace fs = std::filesystem;

// Loads Tristim's and the colour standards' tables once per process.
inline void LoadColourTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string c1, c2;
        // The tables are read from the process's own copy: loading writes beside them.
        const std::string& app = testsupport::ProgramData();
        ASSERT_TRUE(CC_ReadCallerCodes(app, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, app), 1);
        ASSERT_EQ(g_ColorStandard.Load(app), 1);
    });
}

class MeasureTest : public ::testing::Test {
protected:
    std::string dir;  // program directory with a trailing '/'
    std::string oldAppPath;
    std::vector<std::string> messages;
    std::vector<std::string> statuses;
    std::mutex mu;
    std::unique_ptr<CSpecEngine> eng;

    void SetUp() override {
        char tmpl[] = "/tmp/orva_measure_XXXXXX";
        const char* p = mkdtemp(tmpl);
        ASSERT_NE(p, nullptr);
        dir = std::string(p) + "/";
        fs::create_directories(dir + "config");
        fs::copy(std::string(ORVA_APPDIR) + "cal", dir + "cal", fs::copy_options::recursive);
        for (const char* lib :
             {"libAS161.so", "libbwtekusb.so", "libVisGlareCutdll.so", "libWideBandSpec.so", "libIRGlareCut.so"})
            fs::create_symlink(std::string(ORVA_SIMSPEC_DIR) + lib, dir + lib);
        setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        oldAppPath = g_strAppPath;
        g_strAppPath = dir;
        g_bEnglish = 1;
        platform::SetMessageSink([this](const platform::Message& m) {
            std::lock_guard<std::mutex> l(mu);
            messages.push_back(m.text);
            return int(platform::kIdOk);
        });
        platform::SetEventSink([this](platform::Event e) {
            if (e.message != platform::kMsgStatusText) return;
            std::lock_guard<std::mutex> l(mu);
            statuses.push_back(e.text);
        });
        SetDeviceSleep([](int) {});
        ReloadCorrectionLibraries();
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup.sh";
        LoadColourTables();
        eng = std::make_unique<CSpecEngine>();
        g_fWL1 = 380;
        g_fWL2 = 780;
        g_bPipeRequest = 0;
        g_iCommMode = 0;
        g_iOrvaFilter = -1;
        g_iPhRange = g_iPhRangeLast = 0;
        Sim<SimAS161_Reset_t>("libAS161.so", "SimAS161_Reset")();
        Sim<SimBwtek_Reset_t>("libbwtekusb.so", "SimBwtek_Reset")();
    }
    void TearDown() override {
        eng.reset();
        g_bDemo = false;
        setlocale(LC_ALL, "C");
        platform::SetMessageSink(nullptr);
        platform::SetEventSink(nullptr);
        SetDeviceSleep(nullptr);
        OrvaBus() = DefaultOrvaBus();
        g_strAppPath = oldAppPath;
        g_fWL1 = 380;
        g_fWL2 = 780;
        g_bPipeRequest = 0;
        ReloadCorrectionLibraries();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A control function of a stand-in library (the instance the engine loads).
    template <class F>
    F Sim(const char* lib, const char* symbol) {
        void* h = dlopen((dir + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << dlerror();
        F f = h ? reinterpret_cast<F>(dlsym(h, symbol)) : nullptr;
        EXPECT_NE(f, nullptr) << symbol;
        return f;
    }

    void Write(const std::string& rel, const std::string& text) {
        fs::path path(dir + rel);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(dir + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Said(const std::string& text) {
        std::lock_guard<std::mutex> l(mu);
        for (const auto& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    // The V2 device (2048 pixels) on a wavelength scale of wl0 + step x pixel.
    void UseV2(double wl0 = 370.0, double step = 0.21) {
        eng->m_strSpecType = "VRN3000_V2";
        for (const char* f : {"cal/wavecor.dat", "cal/wavecor_0.dat", "cal/wavecor_1.dat"})
            Write(f, platform_Format(wl0, step));
        ASSERT_EQ(eng->OpenSpectrometer(), 1);
        eng->LoadWavecor();
        ASSERT_EQ(eng->m_nPixNum, 2048);
    }
    static std::string platform_Format(double wl0, double step) {
        char buf[128];
        snprintf(buf, sizeof buf, "%e %e %e %e\nSim\n", wl0, step, 0.0, 0.0);
        // snprintf under the test's comma locale: make the file as the program writes it.
        std::string s(buf);
        for (char& c : s)
            if (c == ',') c = '.';
        return s;
    }
};
