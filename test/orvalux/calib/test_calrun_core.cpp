// The calibration runs without a window: the standard lamp's spectrum and the
// photometric factor, the names of the response files, the steps of a run
// through every range on the demo engine, the peak level, the files a save
// writes or names as failed, the lamp search and "CAL\Att_K.dat".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "ColorStandard.h"
#include "calib/CalRun.h"
#include "calib/ModeKCal.h"
#include "calib/SpectralCal.h"
#include "calib/UVCal.h"
#include "calib_env.h"
#include "platform/textfile.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

namespace {

class CalRunTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        env.SetUp(m_dir);
        m_oldPause = calib::SetCalPause([](int) {});
    }
    void TearDown() override {
        calib::SetCalPause(m_oldPause);
        env.TearDown();
        ScratchTest::TearDown();
    }
    // A measured record of `n` points from `wl1` by 0.1 nm, every value `v`.
    static CSpecData Flat(float wl1, int n, float v, float time = 20) {
        CSpecData r;
        r.m_bSpecValid = 1;
        r.m_fSpect1 = wl1;
        r.m_fInterval = 0.1f;
        r.m_fSpect2 = wl1 + 0.1f * float(n - 1);
        r.m_fIntTime = time;
        r.m_arSpectrum.assign(size_t(n), v);
        return r;
    }

    CalibEnv env;
    calib::CalPauseFn m_oldPause;
};

// What a run hands to its window, recorded on the worker.
class RecordingView : public calib::CalRunView {
public:
    struct Measured {
        int step, bin, mode;
    };
    std::vector<Measured> measured;
    std::vector<std::pair<int, float>> times;
    std::vector<int> progress;
    int waits = 0;
    CSpecEngine* eng = nullptr;

    void RunWait(bool on) override { waits += on ? 1 : -1; }
    void RunOverflow(bool) override {}
    void RunMeasured(int step, const CSpecData&, const calib::PeakLevel&) override {
        measured.push_back({step, eng->m_iBin, eng->m_iMode});
    }
    void RunTime(int step, float time) override { times.emplace_back(step, time); }
    void RunProgress(int position) override { progress.push_back(position); }
};

}  // namespace

TEST_F(CalRunTest, PlanckStandardAndPhotometricFactor) {
    EXPECT_NEAR(calib::PlanckStandard(380, 2856), 9.795, 0.0005);
    EXPECT_NEAR(calib::PlanckStandard(560, 2856), 99.94, 0.005);
    EXPECT_NEAR(calib::PlanckStandard(780, 2856), 241.4, 0.05);

    const double q = 1234.5;
    struct Case {
        int lampType, phType;
        float staPh, distance;
        float expected;
    } cases[] = {
        {1, 1, 500, 0.1f, 683.0f},                   // a lamp data file: 683 whatever the value
        {0, 1, 100, 0.1f, float(100 / q)},           // flux: the value itself
        {0, 3, 10, 0.5f, float(40 / q)},             // intensity at 0.5 m: 10 cd gives 40
        {0, 3, 10, 0.0f, float(10 / q)},             // no distance: the value itself
        {0, 2, 300, 2.0f, float(300 / q)},           // the distance counts only for intensity
    };
    for (const Case& c : cases) {
        calib::SpectrumSave s;
        s.lampType = c.lampType;
        s.phType = c.phType;
        s.staPh = c.staPh;
        s.distance = c.distance;
        EXPECT_FLOAT_EQ(calib::SpectralFluxK(s, q), c.expected) << c.lampType << " " << c.phType << " " << c.distance;
    }
    calib::SpectrumSave s;
    EXPECT_EQ(calib::SpectralFluxK(s, 0.0), 1.0f) << "no photometric sum: factor 1";
}

TEST_F(CalRunTest, ResponseFileNames) {
    CSpecEngine& e = *env.eng;
    struct Case {
        int batt, iatt, mode, bin, testType, seleL, lamp, slot;
        const char* name;
    } cases[] = {
        {0, 0, 0, 1, 3, 0, 0, 7, "Cal\\CAL_007\\Li_I_Stad_TEN2.cal"},
        {0, 0, 0, 0, 1, 0, 0, 0, "Cal\\Li_Stad_FULL2.cal"},
        {0, 0, 1, 3, 1, 0, 0, 0, "Cal\\Li_Stad_3.cal"},
        {0, 0, 0, 3, 0, 0, 1, 0, "Cal\\Ph_Stad_32.cal"},
        {1, 1, 0, 2, 2, 0, 0, 0, "Cal\\Li_LX_Stad_B2.cal"},
        {1, 0, 1, 0, 4, 2, 1, 12, "Cal\\CAL_012\\Ph_L3_Stad_A0.cal"},
        {0, 0, 1, 2, 4, 0, 0, 0, "Cal\\Li_L1_Stad_ONE.cal"},
    };
    for (const Case& c : cases) {
        e.m_bBATT = c.batt;
        e.m_iIATT = c.iatt;
        e.m_iTestType = c.testType;
        e.m_iSeleL = c.seleL;
        e.m_iLamp = c.lamp;
        EXPECT_EQ(calib::SpectrumStepFile(e, c.bin, c.mode, c.slot), c.name);
    }
    // The ultraviolet files: range 3 under the name the loader reads.
    EXPECT_EQ(CSpecEngine::UVCalFileName(0, 0), "Cal\\Li_Stad_FULL_U.cal");
    EXPECT_EQ(CSpecEngine::UVCalFileName(1, 1), "Cal\\Ph_Stad_TEN_U.cal");
    EXPECT_EQ(CSpecEngine::UVCalFileName(3, 0), "Cal\\Li_Stad_32_U.cal");
}

TEST_F(CalRunTest, PeakLevelColours) {
    struct Case {
        float peak;
        const char* text;
        bool red;
    } cases[] = {
        {65535, "65535(100%)", true},  // at full scale
        {19660, "19660(30%)", true},   // just below 30 %
        {19661, "19661(30%)", false},
        {40000, "40000(61%)", false},
    };
    for (const Case& c : cases) {
        const calib::PeakLevel level = calib::PeakLevelOf(c.peak, 65536);
        EXPECT_EQ(level.text, c.text);
        EXPECT_EQ(level.red, c.red) << c.peak;
    }
}

TEST_F(CalRunTest, EveryRangeInBothModesInOrderWithProgress) {
    CSpecEngine& e = *env.eng;
    e.m_iBinMode = 2;
    calib::CalRunSettings s;
    s.steps = calib::RangeSteps(e.m_iBinMode, true);
    s.progress = true;
    s.stepStatus = [](const calib::CalStep& st) { return platform::FormatC("step %d %d", st.bin, st.mode); };
    RecordingView view;
    view.eng = &e;
    std::atomic<bool> stop{false};
    calib::CalRunEnd end{};
    // On a worker, as the window runs it.
    std::thread worker([&] { end = calib::RunCalibration(e, s, stop, view); });
    worker.join();
    EXPECT_EQ(end, calib::CalRunEnd::Done);
    ASSERT_EQ(view.measured.size(), 16u) << "four measurements a step";
    const int expect[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(view.measured[size_t(i)].step, i / 4);
        EXPECT_EQ(view.measured[size_t(i)].bin, expect[i / 4][0]);
        EXPECT_EQ(view.measured[size_t(i)].mode, expect[i / 4][1]);
        EXPECT_EQ(view.progress[size_t(i)], i + 1);
    }
    EXPECT_EQ(view.times.size(), 4u);
    EXPECT_EQ(view.waits, 0) << "every wait cursor ended";
    EXPECT_EQ(e.m_iBin, 1);
    EXPECT_EQ(e.m_iMode, 1);
    const auto statuses = env.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "step 1 1"), statuses.end());
    EXPECT_EQ(statuses.back(), "Complete Calibration!");

    // A stop before the run: a run through every range fails at once, a
    // repeated measurement measures nothing and counts as done.
    view.measured.clear();
    stop = true;
    EXPECT_EQ(calib::RunCalibration(e, s, stop, view), calib::CalRunEnd::Failed);
    s.steps.clear();
    EXPECT_EQ(calib::RunCalibration(e, s, stop, view), calib::CalRunEnd::Done);
    EXPECT_TRUE(view.measured.empty());
    e.m_iMode = 2;
    stop = false;
    EXPECT_EQ(calib::RunCalibration(e, s, stop, view), calib::CalRunEnd::Failed);
    EXPECT_EQ(Messages().back(), "Please select speediness or Precision!");
}

TEST_F(CalRunTest, SpectralSaveWritesEachStepAndNamesWhatFailed) {
    CSpecEngine& e = *env.eng;
    e.m_iBinMode = 2;
    e.m_iTestType = 1;
    e.m_iLamp = 0;
    std::vector<float> ybar(401, 1.0f);
    std::vector<CSpecData> records(20);
    for (int i = 0; i < 4; ++i) records[size_t(i)] = Flat(380, 4001, 1000.0f * float(i + 1), 10.0f * float(i + 1));
    records[0].m_arSpectrum[100] = 0;  // keeps the previous table value at 390 nm
    e.m_fCal[100] = 7.5f;
    calib::SpectrumSave s;
    s.multi = true;
    s.slot = 12;
    s.name = "2026-12-18,01:00";
    const calib::SaveReport report = calib::SaveSpectrumCal(e, records, s, ybar);
    EXPECT_TRUE(report.Ok());
    for (const char* f : {"Li_Stad_FULL2.cal", "Li_Stad_TEN2.cal", "Li_Stad_FULL.cal", "Li_Stad_TEN.cal", "Flux.cal"})
        EXPECT_TRUE(fs::is_regular_file(m_dir + "cal/CAL_012/" + f)) << f;
    EXPECT_EQ(report.written.size(), 5u) << "the flux file is named once";
    // The last step's table stands in the engine: standard over counts.
    EXPECT_NEAR(e.m_fCal[0], calib::PlanckStandard(380, 2856) / 4000, 1e-6);
    EXPECT_FLOAT_EQ(e.m_fCalTime, 40);
    EXPECT_FLOAT_EQ(e.m_fCalIntTime[0], 40);
    // The first step's file kept the old value where nothing was measured.
    const auto lines = env.Lines("cal/CAL_012/Li_Stad_FULL2.cal");
    ASSERT_GT(lines.size(), 104u);
    EXPECT_EQ(lines[0], "2856K Time:10.00");
    EXPECT_EQ(lines[4 + 100].rfind("390.0 7.5", 0), 0u) << lines[4 + 100];

    // Source kind 1, single step: only the "Ph_" table, no flux file.
    e.m_iLamp = 1;
    e.m_iBin = 0;
    e.m_iMode = 1;
    s.multi = false;
    s.slot = 0;
    fs::remove(m_dir + "cal/Flux.cal");
    EXPECT_TRUE(calib::SaveSpectrumCal(e, records, s, ybar).Ok());
    EXPECT_TRUE(fs::is_regular_file(m_dir + "cal/Ph_Stad_FULL.cal"));
    EXPECT_FALSE(fs::exists(m_dir + "cal/Flux.cal"));

    // A step never measured is named and not written.
    records[0].m_bSpecValid = 0;
    const calib::SaveReport none = calib::SaveSpectrumCal(e, records, s, ybar);
    ASSERT_EQ(none.unmeasured.size(), 1u);
    EXPECT_FALSE(none.Ok());
}

TEST_F(CalRunTest, AFileThatCannotBeWrittenIsNamed) {
    CSpecEngine& e = *env.eng;
    e.m_iLamp = 0;
    e.m_iTestType = 1;
    e.m_iBin = 0;
    e.m_iMode = 0;
    const std::string cal = m_dir + "cal";
    // Root writes into read-only folders: a folder in the file's place fails for everyone.
    if (geteuid() == 0) {
        fs::remove(cal + "/Li_Stad_FULL2.cal");
        fs::create_directory(cal + "/Li_Stad_FULL2.cal");
    }
    fs::permissions(cal, fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<CSpecData> records{Flat(380, 4001, 1000)};
    calib::SpectrumSave s;
    const calib::SaveReport report = calib::SaveSpectrumCal(e, records, s, std::vector<float>(401, 1.0f));
    fs::permissions(cal, fs::perms::owner_all);
    ASSERT_FALSE(report.Ok());
    ASSERT_FALSE(report.failed.empty());
    EXPECT_EQ(report.failed[0], g_strAppPath + "Cal\\Li_Stad_FULL2.cal");
    EXPECT_FALSE(calib::ShowSaveReport(report));
    const std::string shown = Messages().back();
    EXPECT_NE(shown.find("Can't save file:"), std::string::npos);
    EXPECT_NE(shown.find("Li_Stad_FULL2.cal"), std::string::npos);
    EXPECT_EQ(shown.find("succeed"), std::string::npos);
}

TEST_F(CalRunTest, UltravioletTableTakesTheStandardAtEachPointsWavelength) {
    CSpecEngine& e = *env.eng;
    // A standard rising by 1 a point from 200 nm.
    std::vector<float> uv(2001);
    for (size_t i = 0; i < uv.size(); ++i) uv[i] = 1.0f + float(i);
    for (float start : {200.0f, 250.0f}) {
        const int n = int(std::lround((400 - start) / 0.1f)) + 1;
        CSpecData r = Flat(start, n, 1);
        // A flat response: the counts follow the standard.
        for (int i = 0; i < n; ++i) r.m_arSpectrum[size_t(i)] = 2.0f * float(calib::UVStandardAt(uv, r.WavelengthAt(size_t(i))));
        r.m_arSpectrum[5] = 0;
        ASSERT_TRUE(calib::FillUVResponse(e, r, 30, uv));
        EXPECT_FLOAT_EQ(e.m_fCalUVWL1, start);
        for (int i = 0; i < n; ++i) {
            if (i == 5) {
                EXPECT_EQ(e.m_fCalUV[i], 0.0f) << "nothing measured: 0";
                continue;
            }
            ASSERT_NEAR(e.m_fCalUV[i], 0.5f, 1e-4) << start << " nm start, point " << i;
        }
    }
    // Both copies of each range, range 3 under the loader's name.
    e.m_iBinMode = 4;
    std::vector<CSpecData> records(20, Flat(200, 2001, 100));
    const calib::SaveReport report = calib::SaveUVCal(e, records, true, 30, uv);
    EXPECT_TRUE(report.Ok());
    for (const char* f : {"Li_Stad_FULL_U.cal", "Ph_Stad_FULL_U.cal", "Li_Stad_TEN_U.cal", "Ph_Stad_TEN_U.cal",
                          "Li_Stad_ONE_U.cal", "Ph_Stad_32_U.cal"})
        EXPECT_TRUE(fs::is_regular_file(m_dir + "cal/" + f)) << f;
    EXPECT_EQ(e.m_fFluxK[0], 1.0f);
    // The engine reads back what was written.
    e.m_fCalUV[0] = 0;
    ASSERT_EQ(e.ReadUVCal(g_strAppPath + "Cal\\Li_Stad_32_U.cal"), 1);
    EXPECT_NEAR(e.m_fCalUV[0], 0.01f, 1e-6);
}

TEST_F(CalRunTest, LampSearchFollowsNoLinkAndVisitsEachFolderOnce) {
    const std::string lamp = m_dir + "Lamp/";
    fs::create_directories(lamp + "sub/deeper");
    for (const char* f : {"A.lamp", "b.LAMP", "sub/C.lamp", "sub/deeper/D.lamp", "sub/notes.txt"})
        env.Write(std::string("Lamp/") + f, "x");
    fs::create_directory_symlink(lamp, lamp + "sub/loop");        // a loop back to the top
    fs::create_directory_symlink(m_dir + "cal", lamp + "outside");  // a folder elsewhere
    fs::create_symlink(lamp + "A.lamp", lamp + "linked.lamp");
    const std::vector<std::string> names = calib::LoadLampList(g_strAppPath + "Lamp\\");
    const std::vector<std::string> expected{"A", "b", "sub\\C", "sub\\deeper\\D"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(env.Lines("Lamp/Temp.dat"), expected);
    EXPECT_TRUE(calib::LoadLampList(g_strAppPath + "NoLamps\\").empty());
}

TEST_F(CalRunTest, ModeCoefficientFile) {
    calib::ModeKPass pass;
    pass.time[0] = 12.4f;
    pass.time[1] = 250.0f;
    pass.ad0.assign(4001, 1000.04f);
    pass.ad1.assign(4001, 20.06f);
    ASSERT_EQ(calib::WriteAttK(m_dir + "cal/Att_K.dat", pass), 1);
    const auto lines = env.Lines("cal/Att_K.dat");
    ASSERT_EQ(lines.size(), 4002u);
    EXPECT_EQ(lines[0], "4001 12 250");
    EXPECT_EQ(lines[1], "1000.0 20.1");
    EXPECT_EQ(calib::WriteAttK(m_dir + "missing/Att_K.dat", pass), 0);
}

TEST_F(CalRunTest, LoaderFindsRangeThreesUltravioletTableUnderEitherName) {
    CSpecEngine& e = *env.eng;
    e.m_iBin = 3;
    e.m_iLamp = 0;
    e.m_fWL1 = 200;
    e.m_fStep = 0.1f;
    e.m_fCalUVWL1 = 200;
    e.m_fCalUVWL2 = 400;
    e.m_fCalUVTime = 30;
    std::fill(e.m_fCalUV, e.m_fCalUV + 2001, 0.25f);
    // Only the older spelling on disk.
    ASSERT_EQ(e.WriteUVCal(g_strAppPath + "Cal\\Li_Stad_3_U.cal"), 1);
    e.m_fCalUV[0] = 0;
    e.LoadSpectralCal();
    EXPECT_EQ(e.m_fCalUV[0], 0.25f);
    for (const std::string& m : Messages()) EXPECT_EQ(m.find("_U.cal"), std::string::npos) << m;
    // Its own name wins when both are there.
    e.m_fCalUV[0] = 0.5f;
    ASSERT_EQ(e.WriteUVCal(g_strAppPath + "Cal\\Li_Stad_32_U.cal"), 1);
    e.m_fCalUV[0] = 0;
    e.LoadSpectralCal();
    EXPECT_EQ(e.m_fCalUV[0], 0.5f);
}
