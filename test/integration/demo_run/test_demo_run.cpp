// One demonstration measurement, end to end, from a copy of the built program
// directory: Tristim's tables (with the caller codes of "codes.ini"), the colour
// standards, the engine's "cal\set.dat" and calibration files, a demo scan
// computed into a result record, the record in a run file saved under the
// program's "Files" folder and read back, and the run exported as the
// automatic tab export and as a spectrum file. Each hop must hand on the same
// x, y, colour temperature, Ra, luminous flux and spectrum.
#include "testsupport/copy_tree.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "Exports.h"
#include "NumHelpers.h"
#include "RunFile.h"
#include "SpecData.h"
#include "SpecDataList.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "platform/appdir.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

// The file's lines in UTF-8 (the exports keep the files' code page).
std::vector<std::string> ReadGbkLines(const std::string& path) {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(path, lines)) << path;
    for (std::string& l : lines) l = platform::GbkToUtf8(l);
    return lines;
}

double Number(const std::string& cell) {
    double v = 0;
    EXPECT_EQ(platform::ScanC(cell.c_str(), "%lf", &v), 1) << "'" << cell << "'";
    return v;
}

class DemoRunTest : public ::testing::Test {
protected:
    std::string dir;  // the copy of the program directory, with a trailing '/'
    std::string oldProgramDir, oldAppPath;
    std::vector<std::string> messages;

    void SetUp() override {
        char tmpl[] = "/tmp/orva_demo_run_XXXXXX";
        const char* p = mkdtemp(tmpl);
        ASSERT_NE(p, nullptr);
        const std::string root = std::string(p) + "/";
        dir = root + "Orvalux/";
        // Other tests may be saving into the build's program directory meanwhile.
        ASSERT_TRUE(testsupport::CopyTree(ORVA_APPDIR, dir));
        fs::create_directories(root + "config");
        setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);

        oldProgramDir = platform::ProgramDir();
        oldAppPath = g_strAppPath;
        platform::SetProgramDir(dir);
        // The engine keeps the program directory as the application set it at start.
        g_strAppPath = platform::ProgramDir();
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return int(platform::kIdOk);
        });
        SetDeviceSleep([](int) {});
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup.sh";
    }

    void TearDown() override {
        setlocale(LC_ALL, "C");
        SetDeviceSleep(nullptr);
        platform::SetMessageSink(nullptr);
        g_bDemo = false;
        g_bEnglish = 0;
        platform::SetProgramDir(oldProgramDir);
        g_strAppPath = oldAppPath;
        std::error_code ec;
        fs::remove_all(fs::path(dir).parent_path().parent_path(), ec);
    }
};

TEST_F(DemoRunTest, OneDemoMeasurementSurvivesRunFileAndExports) {
    g_bEnglish = 1;

    // Start-up: the colour calculator with the caller codes, the colour standards.
    std::string code1, code2;
    ASSERT_TRUE(CC_ReadCallerCodes(platform::ProgramDir(), &code1, &code2));
    ASSERT_EQ(CC_Init(code1, code2, platform::ProgramDir()), 1);
    ASSERT_EQ(g_ColorStandard.Load(g_strAppPath), 1);
    ASSERT_EQ(g_ColorStandard.ReadSdcm(g_strAppPath), 1);

    // A first start gets the demonstration profile; the engine reads its files.
    ASSERT_TRUE(CSpecEngine::SeedDemoProfile());
    auto eng = std::make_unique<CSpecEngine>();
    ASSERT_EQ(eng->ReadSetDat(g_strAppPath + "cal\\set.dat"), 1);
    eng->ReadSettings();
    ASSERT_TRUE(g_bDemo.load());
    eng->ReadFluxCal(g_strAppPath + "CAL\\Flux.cal");
    eng->ReadGainCal(g_strAppPath + "CAL\\FluxK.dat");
    ASSERT_EQ(eng->LoadSpectralCal(), 1);
    eng->LoadWavecor();
    ASSERT_EQ(eng->OpenSpectrometer(), 1);

    // One single test as the measurement thread runs it.
    float T = 0;
    ASSERT_EQ(eng->AutoIntTime(&T, eng->m_iAutoLimit, 0, 0), 1);
    ASSERT_EQ(eng->SampleDark(T, 1), 1);
    float peak = 0;
    ASSERT_EQ(eng->Measure(T, 1, 0, &peak, 0, 0, 1), 1);
    ASSERT_EQ(eng->IsOverflow(0), 0);
    CSpecData rec;
    rec.m_iPhType = eng->m_iTestType;
    eng->CalcSpectrum(1, &rec, 0);
    rec.m_iLamp = eng->m_iLamp;
    rec.m_fDistance = eng->m_fDistance;
    rec.m_bPhValid = rec.m_iPhType != 0;
    rec.m_fPh = rec.m_fPhSpec;
    rec.m_strNumber = "1";
    rec.ApplyPhotometerHead(0);

    // Hop 1, engine -> record. The demo scan is flat; the shipped demo
    // calibration turns it into what a bench shows for a white LED of about
    // 4000 K and 100 lm: a blue peak near 450 nm and a phosphor band.
    ASSERT_EQ(rec.m_arSpectrum.size(), 4001u);
    EXPECT_FLOAT_EQ(rec.m_fSpect1, 380.0f);
    EXPECT_FLOAT_EQ(rec.m_fSpect2, 780.0f);
    EXPECT_FLOAT_EQ(rec.m_fInterval, 0.1f);
    EXPECT_EQ(rec.m_bColorValid, 1);
    std::printf("%s", platform::FormatC("demo: peak %.1f nm, dominant %.1f nm, half width %.1f nm, x %.4f, y %.4f, "
                                        "CCT %.0f K, duv %.4f, Ra %.1f, flux %.2f lm, radiant %.4f W\n",
                                        rec.m_fPeakWL, rec.m_fDomWL, rec.m_fHW, rec.m_fx, rec.m_fy, rec.m_fCCT,
                                        rec.m_fdC, rec.m_fRa, rec.m_fPh, rec.m_fRad)
                          .c_str());
    EXPECT_NEAR(rec.m_fPeakWL, 450.0f, 3.0f) << "the blue chip";
    EXPECT_GT(rec.m_fHW, 15.0f) << "half width of the blue peak";
    EXPECT_LT(rec.m_fHW, 30.0f);
    EXPECT_GT(rec.m_fDomWL, 570.0f) << "a warm-white dominant wavelength";
    EXPECT_LT(rec.m_fDomWL, 590.0f);
    EXPECT_NEAR(rec.m_fCCT, 4000.0f, 150.0f);
    EXPECT_LT(std::fabs(rec.m_fdC), 0.005f) << "close to the Planckian locus";
    EXPECT_NEAR(rec.m_fx, 0.380f, 0.01f);
    EXPECT_NEAR(rec.m_fy, 0.375f, 0.01f);
    EXPECT_GE(rec.m_fRa, 80.0f);
    EXPECT_LE(rec.m_fRa, 90.0f);
    float meanR1to8 = 0;
    for (int i = 0; i < 8; ++i) meanR1to8 += rec.m_fRi[i] / 8.0f;
    EXPECT_NEAR(rec.m_fRa, meanR1to8, 0.05f);
    EXPECT_NEAR(rec.m_fPh, 100.0f, 5.0f) << "luminous flux in lm";
    // Luminous efficacy of the radiation: that of a phosphor-converted white.
    EXPECT_GT(rec.m_fPh / rec.m_fRad, 280.0f);
    EXPECT_LT(rec.m_fPh / rec.m_fRad, 360.0f);
    // The spectrum: the blue peak at 1, a valley in the cyan, then the phosphor
    // band rising to well over half the peak and falling off in the deep red.
    auto at = [&](double nm) { return rec.m_arSpectrum[size_t(std::lround((nm - 380.0) * 10))]; };
    float valley = 1, band = 0;
    for (double nm = 470; nm <= 510; nm += 1) valley = std::min(valley, at(nm));
    for (double nm = 530; nm <= 640; nm += 1) band = std::max(band, at(nm));
    EXPECT_LT(valley, 0.5f * band);
    EXPECT_GT(band, 0.5f);
    EXPECT_LT(band, 1.0f);
    EXPECT_LT(at(380), 0.01f);
    EXPECT_LT(at(780), 0.05f);
    // u', v' are the CIE 1976 ones, not Tristim's CIE 1960 u, v.
    const double d = -2.0 * rec.m_fx + 12.0 * rec.m_fy + 3.0;
    EXPECT_NEAR(rec.m_fu, 4.0 * rec.m_fx / d, 1e-6);
    EXPECT_NEAR(rec.m_fv, 9.0 * rec.m_fy / d, 1e-6);
    EXPECT_LE(rec.m_fPur, 100.0f);
    // The flux is the spectrum weighted with V(lambda) at 1 nm, times the
    // largest calibrated count and the flux factor.
    double sumV = 0;
    for (int i = 0; i < 401; ++i) sumV += rec.m_arSpectrum[size_t(10 * i)] * g_ColorStandard.m_fYbar1[i];
    const double M = (60000.0 - 1000.0) * *std::max_element(eng->m_fCal, eng->m_fCal + 4001);
    const double K = eng->m_fFluxK[0] * eng->m_fCalTime / T;
    EXPECT_NEAR(rec.m_fPh, M * K * sumV, 1e-4 * M * K * sumV);

    // Hop 2, record -> run file in the program's "Files" folder -> record.
    CSpecDataList run;
    run.m_iListType = 0;
    run.Add(rec);
    ASSERT_TRUE(SaveTempRunFile(run));
    const std::string runPath = g_strAppPath + kTempRunFile;
    CSpecDataList back;
    ASSERT_EQ(LoadRunFile(runPath, back), RunFileStatus::Ok);
    ASSERT_EQ(back.GetCount(), 1);
    const CSpecData& got = back.GetAt(0)->m_Data;
    EXPECT_EQ(got.m_fx, rec.m_fx);
    EXPECT_EQ(got.m_fy, rec.m_fy);
    EXPECT_EQ(got.m_fCCT, rec.m_fCCT);
    EXPECT_EQ(got.m_fRa, rec.m_fRa);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(got.m_fRi[i], rec.m_fRi[i]) << "R" << i + 1;
    EXPECT_EQ(got.m_fPh, rec.m_fPh);
    EXPECT_EQ(got.m_fPhSpec, rec.m_fPhSpec);
    EXPECT_EQ(got.m_fAbsK, rec.m_fAbsK);
    EXPECT_EQ(got.m_fSpect1, rec.m_fSpect1);
    EXPECT_EQ(got.m_fInterval, rec.m_fInterval);
    EXPECT_EQ(got.m_arSpectrum, rec.m_arSpectrum);
    EXPECT_NEAR(got.m_fu, rec.m_fu, 1e-6);
    EXPECT_NEAR(got.m_fv, rec.m_fv, 1e-6);
    EXPECT_EQ(got.m_iPhType, rec.m_iPhType);

    // Hop 3, run -> automatic tab export in the program directory, in English.
    ASSERT_EQ(ExportAutoSaveXls(back), 1);
    {
        const auto lines = ReadGbkLines(dir + "Auto_Save.xls");
        ASSERT_EQ(lines.size(), 2u);
        const auto title = SplitTabs(lines[0]), row = SplitTabs(lines[1]);
        ASSERT_EQ(title.size(), row.size());
        auto cell = [&](const std::string& name) -> std::string {
            for (size_t i = 0; i < title.size(); ++i)
                if (title[i] == name) return row[i];
            ADD_FAILURE() << "no column " << name;
            return {};
        };
        EXPECT_EQ(cell("x"), platform::FormatC("%.4f", double(rec.m_fx)));
        EXPECT_EQ(cell("y"), platform::FormatC("%.4f", double(rec.m_fy)));
        EXPECT_EQ(cell("Tc(K)"), platform::FormatC("%.0f", double(rec.m_fCCT)));
        EXPECT_EQ(cell("Ra"), platform::FormatC("%.1f", double(rec.m_fRa)));
        EXPECT_NEAR(Number(cell("Flux(lm)")), rec.m_fPh, 1e-4 * rec.m_fPh);
        EXPECT_NEAR(Number(cell("Fe(mW)")), rec.m_fRad * 1000.0, 1e-4 * rec.m_fRad * 1000.0);
    }

    // The same export in Chinese: the titles come back from GBK.
    g_bEnglish = 0;
    ASSERT_EQ(ExportAutoSaveXls(back), 1);
    {
        const auto lines = ReadGbkLines(dir + "Auto_Save.xls");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("\u03a6(lm)"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("主波长(nm)"), std::string::npos) << lines[0];
    }
    g_bEnglish = 1;

    // Hop 4, record -> spectrum export at the grid's own step.
    const std::string specPath = g_strAppPath + "Files\\demo_spectrum.xls";
    ASSERT_EQ(ExportSpectrum(got, specPath, 0.1f), 1);
    {
        const auto lines = ReadGbkLines(platform::ResolvePath(specPath));
        ASSERT_EQ(lines.size(), 1u + got.m_arSpectrum.size());
        EXPECT_EQ(lines[0], "WL(nm)\tPL\tPE(mW/nm)\t");
        const auto first = SplitTabs(lines[1]), last = SplitTabs(lines.back());
        ASSERT_EQ(first.size(), 3u);
        ASSERT_EQ(last.size(), 3u);
        EXPECT_EQ(first[0], "380.0");
        EXPECT_EQ(last[0], "780.0");
        EXPECT_EQ(first[1], platform::FormatC("%.4f", double(got.m_arSpectrum.front())));
        EXPECT_NEAR(Number(first[2]), got.m_fAbsK * got.m_arSpectrum.front(), 1e-3 * got.m_fAbsK);
        const auto peakRow = SplitTabs(lines[1 + size_t(std::lround((got.m_fPeakWL - 380.0) * 10))]);
        ASSERT_EQ(peakRow.size(), 3u);
        EXPECT_EQ(peakRow[1], "1.0000");
        EXPECT_NEAR(Number(peakRow[2]), got.m_fAbsK, 1e-3 * got.m_fAbsK);
    }

    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
