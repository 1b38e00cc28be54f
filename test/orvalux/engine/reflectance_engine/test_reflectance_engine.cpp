// Reflectance and transmittance through the engine: the calibration pages'
// path (measure, keep the spectrum as a reference, write it), loading the
// references of the current level and mode, and a sample's ratio record.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "RouData.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "platform/appdir.h"
#include "platform/message.h"

namespace fs = std::filesystem;

namespace {

void LoadColourTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string c1, c2;
        ASSERT_TRUE(CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, ORVA_APPDIR), 1);
    });
}

// Planckian radiator as the luminous factor weights it.
double Planck(double wl, double t) { return 4.442990845332644e19 / std::pow(wl, 5) / (std::exp(14388330.0 / (t * wl)) - 1.0); }

class RTEngineTest : public ::testing::Test {
protected:
    std::string dir;  // program directory, trailing '/'
    std::string oldAppPath, oldProgramDir;
    std::vector<std::string> messages;
    std::unique_ptr<CSpecEngine> eng;

    void SetUp() override {
        char tmpl[] = "/tmp/orva_rteng_XXXXXX";
        const char* p = mkdtemp(tmpl);
        ASSERT_NE(p, nullptr);
        dir = std::string(p) + "/";
        fs::create_directories(dir + "config");
        // No "Ref" folder: the first reference written makes it.
        fs::copy(std::string(ORVA_APPDIR) + "cal", dir + "cal", fs::copy_options::recursive);
        setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        oldAppPath = g_strAppPath;
        oldProgramDir = platform::ProgramDir();
        g_strAppPath = dir;
        platform::SetProgramDir(dir);
        g_bEnglish = 1;
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return int(platform::kIdOk);
        });
        SetDeviceSleep([](int) {});
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup.sh";
        LoadColourTables();
        eng = NewEngine();
    }
    void TearDown() override {
        eng.reset();
        g_bDemo = false;
        setlocale(LC_ALL, "C");
        platform::SetMessageSink(nullptr);
        SetDeviceSleep(nullptr);
        g_strAppPath = oldAppPath;
        platform::SetProgramDir(oldProgramDir);
        g_bEnglish = 1;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A fresh engine in demonstration mode at sensitivity level 3, mode 1.
    static std::unique_ptr<CSpecEngine> NewEngine() {
        auto e = std::make_unique<CSpecEngine>();
        g_bDemo = true;
        e->m_iBin = 3;
        e->m_iMode = 1;
        return e;
    }

    // Demonstration measurement: dark 1000, sample 60000 counts on every pixel;
    // `counts` replaces the sample's dark-subtracted signal when given.
    void Measure(CSpecEngine& e, float time, float counts = -1) {
        ASSERT_EQ(e.SampleDark(time, 1), 1);
        float peak = 0;
        ASSERT_EQ(e.Measure(time, 1, 0, &peak, 0, 0, 0), 1);
        if (counts >= 0) std::fill(e.m_fAD, e.m_fAD + kMaxPix, 1000.0f + counts);
    }

    // What the calibration pages keep: the sample's spectrum as a reference.
    RTReference Capture(CSpecEngine& e, const std::string& name, float value) {
        CRouData rec(e.m_fWL1, e.m_fWL2);
        rec.m_fIntTime = e.m_fMeasTime;
        EXPECT_EQ(e.CalcRTSpectrum(0, &rec), 1);
        RTReference r;
        r.name = name;
        r.time = rec.m_fIntTime;
        r.start = rec.m_fWL1;
        r.end = rec.m_fWL2;
        r.signal = rec.m_arRatio;
        r.value.assign(r.signal.size(), value);
        return r;
    }

    // The ratio record of the engine's last sample at the given integration time.
    CRouData Ratio(CSpecEngine& e, float intTime) {
        CRouData rec(e.m_fWL1, e.m_fWL2);
        rec.m_fIntTime = intTime;
        EXPECT_EQ(e.CalcRTSpectrum(1, &rec), 1);
        return rec;
    }

    static void ExpectFlat(const CRouData& rec, double value, const char* what) {
        ASSERT_EQ(rec.m_arRatio.size(), 4001u) << what;
        for (size_t j = 0; j < rec.m_arRatio.size(); ++j)
            ASSERT_NEAR(rec.m_arRatio[j], value, 1e-4) << what << " at point " << j;
    }

    bool Said(const std::string& text) const {
        for (const auto& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(RTEngineTest, ReflectanceReferencesWrittenAndLoadedGiveTheirValues) {
    // Calibration: white standard at 100 ms (59000 counts), dark at 100 ms (5900).
    Measure(*eng, 100);
    eng->m_RefTR = Capture(*eng, "白板 W-1", 0.9f);
    Measure(*eng, 100, 5900);
    eng->m_RefTRDark = Capture(*eng, "Dark", 0.02f);
    ASSERT_EQ(eng->WriteTRRef(dir + "Ref\\TR_J_Stad_3.cal"), 1);
    ASSERT_EQ(eng->WriteTRDarkRef(dir + "Ref\\TR_J_DARK_Stad_3.cal"), 1);

    // A new session loads the references of level 3, mode 1.
    auto e = NewEngine();
    g_bTRDarkLoaded = 0;
    e->m_fStep = 1.0f;
    ASSERT_EQ(e->LoadRTRefs(), 1);
    EXPECT_EQ(g_bTRDarkLoaded, 1);
    EXPECT_FLOAT_EQ(e->m_fStep, 0.1f);
    EXPECT_EQ(e->m_RefTR.name, "白板 W-1");
    EXPECT_EQ(e->m_RefTR.signal.size(), 4001u);
    EXPECT_FLOAT_EQ(e->m_RefTRDark.time, 100.0f);

    Measure(*e, 100);
    CRouData white = Ratio(*e, 100);
    ExpectFlat(white, 0.9, "white");
    EXPECT_NEAR(white.m_fLumRatio, 0.9, 1e-4);
    EXPECT_EQ(white.m_bHaveData, 1);
    EXPECT_FLOAT_EQ(white.m_fStep, 0.1f);
    EXPECT_FLOAT_EQ(white.m_fWL1, e->m_fWL1);
    EXPECT_FLOAT_EQ(white.m_fIntTime, 100.0f);
    EXPECT_FLOAT_EQ(white.m_fPeakCount, 59000.0f);
    EXPECT_EQ(white.m_iMaxAD, e->m_iMaxAD);
    EXPECT_EQ(white.m_strDate.size(), 10u);

    // The same counts over twice the time are half the signal per ms.
    ExpectFlat(Ratio(*e, 200), 0.9 - (590.0 - 295.0) * 0.88 / (590.0 - 59.0), "half signal");

    Measure(*e, 100, 5900);
    ExpectFlat(Ratio(*e, 100), 0.02, "dark");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(RTEngineTest, MissingReferenceKeepsTheOldOneAndNamesTheFile) {
    struct Case {
        int transmit, bin, mode, english;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 0, 1, "TT_Stad_FULL.cal", "Can not find the cal file!\n"},
        {1, 2, 1, 0, "TT_J_Stad_ONE.cal", "未找到光谱定标文件!\n"},
        {0, 3, 1, 1, "TR_J_Stad_3.cal", "Can not find the cal file!\n"},
        {0, 1, 0, 1, "TR_Stad_TEN.cal", "Can not find the cal file!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        g_bEnglish = c.english;
        eng->m_bTransmit = c.transmit;
        eng->m_iBin = c.bin;
        eng->m_iMode = c.mode;
        eng->m_RefTT.name = eng->m_RefTR.name = "old";
        EXPECT_EQ(eng->LoadRTRefs(), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(c.text, 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.file), std::string::npos) << messages[0];
        EXPECT_EQ((c.transmit ? eng->m_RefTT : eng->m_RefTR).name, "old");
    }

    // Once the transmittance reference is written, a sample equal to it is 1.
    g_bEnglish = 1;
    messages.clear();
    eng->m_bTransmit = 1;
    eng->m_iBin = 0;
    eng->m_iMode = 0;
    Measure(*eng, 50);
    RTReference open = Capture(*eng, "Air", 0);
    open.value.clear();
    eng->m_RefTT = open;
    ASSERT_EQ(eng->WriteTTRef(dir + "Ref\\TT_Stad_FULL.cal"), 1);
    eng->m_RefTT = RTReference{};
    ASSERT_EQ(eng->LoadRTRefs(), 1);
    EXPECT_EQ(eng->m_RefTT.name, "Air");
    Measure(*eng, 50, 29500);
    ExpectFlat(Ratio(*eng, 50), 0.5, "half transmitted");
    EXPECT_TRUE(messages.empty());
}

TEST_F(RTEngineTest, LuminousFactorUsesTheEngineLampData) {
    // A reflectance rising from 0.2 to 0.8 over the range, no dark reference.
    Measure(*eng, 100);
    RTReference ref = Capture(*eng, "Ramp", 0);
    const size_t n = ref.value.size();
    for (size_t k = 0; k < n; ++k) ref.value[k] = static_cast<float>(0.2 + 0.6 * k / double(n - 1));
    eng->m_RefTR = ref;

    auto expected = [&](auto illuminant) {
        double num = 0, den = 0;
        for (size_t j = 0; j < n; ++j) {
            const double wl = eng->m_fWL1 + j * 0.1;
            const double w = CC_GetV(static_cast<float>(wl)) * illuminant(wl);
            num += w * ref.value[j];
            den += w;
        }
        return num / den;
    };
    auto write = [&](const std::string& rel, const std::string& text) {
        std::ofstream(dir + rel, std::ios::binary) << text;
        return dir + rel;
    };

    // A lamp file of type A at an unusable 500 K is computed at 2856 K.
    ASSERT_EQ(eng->ReadLampFile(write("lampA.txt", "NAME:A-lamp\nTC:500K\n")), 1);
    EXPECT_EQ(eng->m_Lamp.m_strLampName, "A-lamp");
    EXPECT_EQ(eng->m_Lamp.m_iLampType, 0);
    const double planck = expected([](double wl) { return Planck(wl, 2856); });
    EXPECT_NEAR(Ratio(*eng, 100).m_fLumRatio, planck, 1e-4);

    // A lamp file with a table, falling towards the red.
    ASSERT_EQ(eng->ReadLampFile(write("blue.txt", "NAME:Blue\nNUM:5\n380 4\n480 3\n580 2\n680 1\n780 0\n")), 1);
    EXPECT_EQ(eng->m_Lamp.m_iLampType, 1);
    EXPECT_EQ(eng->m_Lamp.m_nLampNum, 5);
    const double blue = expected([](double wl) { return (780.0 - wl) / 100.0; });
    EXPECT_NEAR(Ratio(*eng, 100).m_fLumRatio, blue, 1e-4);
    EXPECT_LT(blue, planck - 0.01);

    // The standard-lamp data file of the spectral calibration, rising towards the red.
    ASSERT_EQ(eng->ReadStdLampData(write("std.lamp", "Model:L1 SN:7\nVoltage:12V Current:5A\nDistance:0.5m  Uint:W/nm\n"
                                                     "380 0\n480 1\n580 2\n680 3\n780 4\n"),
                                   1),
              1);
    const double red = expected([](double wl) { return (wl - 380.0) / 100.0; });
    EXPECT_NEAR(Ratio(*eng, 100).m_fLumRatio, red, 1e-4);
    EXPECT_GT(red, blue + 0.01);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
