// The spectral, ultraviolet and mode-coefficient calibration dialogs
// offscreen: their runs on the dialog's worker against the demo engine or a
// scripted head, what they save, the state they leave, and screenshots.
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ColorStandard.h"
#include "ModeKCalDlg.h"
#include "SpectrumCalDlg.h"
#include "UVSpectrumCalDlg.h"
#include "pages_fixture.h"
#include "platform/profile.h"
#include "scripted_bus.h"
#include "ui/ColorLabel.h"

namespace fs = std::filesystem;

namespace {

// Adds short waits and known wavelength limits to the page fixture, and puts back the globals that
// the calibration dialogs change.
class CalDialogTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // Each demo exposure and each pause takes a moment, so a run does not
        // flood the dialog, and no pause takes long.
        SetDeviceSleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 2))); });
        m_oldPause = calib::SetCalPause(
            [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5))); });
        // The dialogs move these two limits, so they are saved here and given back in TearDown.
        // The multi-mode flag is cleared because a dialog's check box writes straight to it.
        m_saved = {g_fWL1, g_fWL2};
        g_fWL1 = 380;
        g_fWL2 = 780;
        g_bMultiModeCal = 0;
    }
    void TearDown() override {
        // Runs for tests without a scripted head too, where it just sets the defaults again. It
        // drops the bus's raw engine pointer before the base TearDown destroys the engine.
        ScriptedBus::Uninstall();
        calib::SetCalPause(m_oldPause);
        g_fWL1 = m_saved.first;
        g_fWL2 = m_saved.second;
        PageTest::TearDown();
    }
    bool Visible(QWidget& w, const char* id) {
        auto* c = Child<QWidget>(w, id);
        // isHidden() looks at the control's own flag, so this also works on a dialog that has not
        // been shown, where isVisible() would be false.
        return c && !c->isHidden();
    }
    // Starts a run, lets it measure until `enough`, stops it and waits for its end.
    template <class Dlg, class Pred>
    void RunUntil(Dlg& dlg, Pred enough) {
        Click(dlg, "3");
        ASSERT_TRUE(dlg.Running());
        ASSERT_TRUE(Pump(enough));
        // The run may have ended by itself once enough was measured. Stop is then disabled, and
        // Click would report that as a failure.
        if (dlg.Running() && Enabled(dlg, "1020")) Click(dlg, "1020");
        ASSERT_TRUE(Pump([&] { return !dlg.Running(); }));
    }

    calib::CalPauseFn m_oldPause;
    std::pair<float, float> m_saved;
};

}  // namespace

TEST_F(CalDialogTest, ScreenshotsInBothLanguages) {
    // The language is set before the dialogs are built, and each dialog lives in its own block, so
    // it is gone before the next one opens on the same engine.
    for (int english : {0, 1}) {
        g_bEnglish = english;
        const std::string lang = english ? "en" : "zh";
        {
            CSpectrumCalDlg dlg(*env.eng);
            EXPECT_EQ(dlg.windowTitle(), english ? "Spectrum Calibration" : "光谱定标");
            ExpectNothingCut(dlg, "spectral " + lang);
            // Waits for a first valid record so that the screenshot shows a measured result and
            // not an empty page.
            RunUntil(dlg, [&] { return dlg.Record(0).m_bSpecValid != 0; });
            Shot(dlg, "CSpectrumCalDlg_" + lang + ".png");
        }
        {
            CUVSpectrumCalDlg dlg(*env.eng);
            EXPECT_EQ(dlg.windowTitle(), english ? "UV Spectrum Calibration" : "紫外光谱定标");
            ExpectNothingCut(dlg, "ultraviolet " + lang);
            Shot(dlg, "CUVSpectrumCalDlg_" + lang + ".png");
            // This dialog changes the wavelength limits and the engine's mode when it opens;
            // leaving through reject() restores them for the next dialog.
            dlg.reject();
        }
        {
            CModeKCalDlg dlg(*env.eng);
            EXPECT_EQ(dlg.windowTitle(), english ? "Mode Coefficient Calibration" : "模式系数定标");
            ExpectNothingCut(dlg, "mode coefficient " + lang);
            RunUntil(dlg, [&] { return dlg.HasPass(); });
            Shot(dlg, "CModeKCalDlg_" + lang + ".png");
        }
    }
}

TEST_F(CalDialogTest, SpectralRunSaveAndTheStateRestoredAtExit) {
    CSpecEngine& e = *env.eng;
    e.m_iBin = 1;
    e.m_iMode = 0;
    e.m_iLamp = 0;
    // Differs from the fixture's 380 to 780, so the check at the end proves that the dialog
    // restored the values it found.
    g_fWL1 = 400;
    g_fWL2 = 700;
    CSpectrumCalDlg dlg(*env.eng);
    dlg.show();
    // Intensity with distance 0 is refused before anything is measured.
    Pick(dlg, "1008", 3);
    EXPECT_EQ(e.m_iTestType, 3) << "the type reaches the engine at once";
    EXPECT_TRUE(Visible(dlg, "1103"));
    EXPECT_EQ(Child<QLabel>(dlg, "1072")->text(), "I(cd):");
    Type(dlg, "1103", "0");
    Click(dlg, "3");
    EXPECT_FALSE(dlg.Running());
    EXPECT_TRUE(Said("Please input the right distance!"));
    Type(dlg, "1103", "0.5");

    Click(dlg, "3");
    ASSERT_TRUE(dlg.Running());
    // While the worker runs, the settings, start, exit and save are locked and only stop stays
    // usable.
    for (const char* id : {"3", "2", "1008", "1001", "1068", "1132", "1193", "1131", "1098"})
        EXPECT_FALSE(Enabled(dlg, id)) << id;
    EXPECT_TRUE(Enabled(dlg, "1020"));
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible()) << "no exit while the worker runs";
    // Stopping before the first record is valid would leave nothing to check or save. A single run
    // is kept in record 0 although range 1 is selected.
    ASSERT_TRUE(Pump([&] { return dlg.Record(0).m_bSpecValid != 0; }));
    Click(dlg, "1020");
    // Stop is disabled by the click itself, before the worker has ended, so it can't be pressed
    // twice.
    EXPECT_FALSE(Enabled(dlg, "1020"));
    ASSERT_TRUE(Pump([&] { return !dlg.Running(); }));
    EXPECT_TRUE(Said("Complete Calibration!"));
    EXPECT_TRUE(Enabled(dlg, "1098"));
    EXPECT_FALSE(Enabled(dlg, "1131")) << "the supply check waits for the save";
    // The whole range at 0.1 nm, in counts.
    const CSpecData& r = dlg.Record(0);
    // The record spans the engine's own limits, not the 400 to 700 set above. At 0.1 nm a step,
    // index 100 lies 10 nm and index 2000 lies 200 nm from its start.
    EXPECT_EQ(r.m_fSpect1, e.m_fWL1);
    EXPECT_EQ(r.m_fSpect2, e.m_fWL2);
    EXPECT_FLOAT_EQ(r.m_fInterval, 0.1f);
    EXPECT_GT(r.m_arSpectrum[100], 0.0f);
    EXPECT_EQ(r.m_arSpectrum[100], r.m_arSpectrum[2000]) << "the demo's flat counts";
    auto* peak = Child<CColorLabel>(dlg, "1071");
    // The percentage is rounded: 60000 of a 16-bit full scale is about 91.6%, shown as 92%.
    EXPECT_EQ(peak->text(), "60000(92%)");
    EXPECT_EQ(peak->TextColor(), QColor(0, 0, 255));
    EXPECT_EQ(FieldText(dlg, "1001"), "10") << "the automatic time";
    EXPECT_GT(Child<QTableWidget>(dlg, "1038")->rowCount(), 0);

    // Emptied first, so that front() is the question asked by this save and not a message from the
    // run.
    ClearMessages();
    Click(dlg, "1098");
    EXPECT_EQ(Messages().front(), "Are you sure?");
    EXPECT_EQ(Messages().back(), "Save the data succeed!");
    const auto lines = env.Lines("cal/Li_I_Stad_TEN2.cal");
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "2856K Time:10.00");
    EXPECT_TRUE(fs::is_regular_file(m_dir + "cal/Flux.cal"));
    EXPECT_TRUE(Enabled(dlg, "1131"));

    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(g_fWL1, 400);
    EXPECT_EQ(g_fWL2, 700);
    EXPECT_EQ(e.m_iBin, 1);
    EXPECT_EQ(e.m_iMode, 0);
    platform::Profile profile = OpenAppProfile();
    // The fallbacks -1 and 0 differ from the expected values, so a setting that was not written
    // can't pass.
    EXPECT_EQ(profile.GetInt("Spectrum Cal", "PhType", -1), 3);
    EXPECT_DOUBLE_EQ(profile.GetFloat("Spectrum Cal", "Distance", 0), 0.5);
}

TEST_F(CalDialogTest, SpectralEveryRangeInBothModes) {
    CSpecEngine& e = *env.eng;
    e.m_iBinMode = 2;
    e.m_iBin = 0;
    e.m_iMode = 0;
    e.m_iTestType = 1;
    CSpectrumCalDlg dlg(*env.eng);
    dlg.show();
    Child<QAbstractButton>(dlg, "1193")->click();
    EXPECT_EQ(g_bMultiModeCal, 1) << "the check reaches the single test at once";
    auto* progress = Child<QProgressBar>(dlg, "1210");
    int highest = 0;
    Click(dlg, "3");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->maximum(), 16);
    // The bar is hidden once the run ends, so its highest value is sampled inside the predicate
    // while the run is still going.
    ASSERT_TRUE(Pump([&] {
        highest = std::max(highest, progress->value());
        return !dlg.Running();
    }));
    EXPECT_GT(highest, 0);
    EXPECT_FALSE(progress->isVisible());
    // Two ranges in two modes fill records 0 to 3, and record 4 must stay untouched. The run ends
    // on the last pair, range 1 in mode 1.
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(dlg.Record(s).m_bSpecValid) << s;
    EXPECT_FALSE(dlg.Record(4).m_bSpecValid);
    EXPECT_EQ(e.m_iBin, 1);
    EXPECT_EQ(e.m_iMode, 1);
    EXPECT_TRUE(Said("Complete Calibration!"));
    const auto statuses = env.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Mode 2:Auto Time..."), statuses.end());

    Click(dlg, "1098");
    EXPECT_EQ(Messages().back(), "Save the data succeed!");
    for (const char* f : {"Li_Stad_FULL2.cal", "Li_Stad_TEN2.cal", "Li_Stad_FULL.cal", "Li_Stad_TEN.cal"})
        EXPECT_TRUE(fs::is_regular_file(m_dir + "cal/" + f)) << f;
    dlg.reject();
    EXPECT_EQ(e.m_iBin, 1) << "a run through every range keeps the last range and mode";
    EXPECT_EQ(e.m_iMode, 1);
    // Unlike a single run, which gives back the limits found at opening, this one leaves the
    // engine's own start wavelength in place.
    EXPECT_EQ(g_fWL1, e.m_fWL1);
}

TEST_F(CalDialogTest, SpectralStandardLampFromTheLampFolder) {
    fs::create_directories(m_dir + "Lamp/sub");
    // Written before the dialog is built, since its lamp list is checked right after construction.
    // The name is the path below Lamp with a backslash and without the extension.
    env.Write("Lamp/sub/FEL 1.lamp", "W/nm\n3\n380 1.0\n580 2.0\n780 3.0\n12.5 6.5\n");
    CSpectrumCalDlg dlg(*env.eng);
    ASSERT_EQ(dlg.LampNames(), std::vector<std::string>{"sub\\FEL 1"});
    EXPECT_FALSE(Enabled(dlg, "1009"));
    // Entry 0 is not a lamp file; the first file found stands at index 1.
    Pick(dlg, "1205", 1);
    EXPECT_TRUE(Enabled(dlg, "1009"));
    EXPECT_FALSE(Enabled(dlg, "1065")) << "a data file brings its own scale";
    EXPECT_FALSE(Enabled(dlg, "1066"));
    dlg.reject();
}

TEST_F(CalDialogTest, UltravioletAt200And250nmStartWithAFlatResponse) {
    // A standard rising through the ultraviolet, and a head that answers in
    // proportion to it: the response table is the same number everywhere.
    for (size_t i = 0; i < 2001; ++i) g_ColorStandard.m_fUVStd[i] = 0.5f + float(i) * 0.001f;
    for (float start : {200.0f, 250.0f}) {
        CSpecEngine& e = *env.eng;
        // The pixels run from 195 nm to 195 + 1023 * 0.21 = 409.83 nm, which covers the 200 to 400
        // nm band with a margin on both sides.
        ScriptedBus::Install(e, m_dir, 195.0, 0.21);
        ScriptedBus::light = [](double wl, int time) {
            // Dividing these counts by the standard leaves 20 per ms at each wavelength, so a
            // correct response table is flat.
            return time * 20.0 * calib::UVStandardAt(std::span<const float>(g_ColorStandard.m_fUVStd), wl);
        };
        e.m_fWL1 = start;
        e.m_iBin = 0;
        e.m_iMode = 1;
        g_fWL1 = 380;
        g_fWL2 = 780;
        {
            CUVSpectrumCalDlg dlg(e);
            // Opening moves the grid to 200 to 400 nm and the mode to 0 for both starts. The
            // engine's start wavelength decides where the record begins, as checked after the run.
            EXPECT_EQ(g_fWL1, 200);
            EXPECT_EQ(g_fWL2, 400);
            EXPECT_EQ(e.m_iMode, 0);
            RunUntil(dlg, [&] { return dlg.Record(0).m_bSpecValid != 0; });
            ASSERT_TRUE(dlg.Record(0).m_bSpecValid);
            EXPECT_EQ(dlg.Record(0).m_fSpect1, start);
            Click(dlg, "1098");
            EXPECT_EQ(Messages().back(), "Save the data succeed!");
            // Both ends count: from 200 nm there are 2001 entries, from 250 nm 1501. Rounding is
            // needed because 0.1 has no exact binary value and plain truncation could lose one.
            const int n = int(std::lround((400 - start) / 0.1)) + 1;
            // Reads the saved file back through the engine, so the flatness is judged on what a
            // later measurement would load.
            ASSERT_EQ(e.ReadUVCal(g_strAppPath + "Cal\\Ph_Stad_FULL_U.cal"), 1);
            // The engine's resampling bends the outermost nanometre of the head's band.
            const auto [lo, hi] = std::minmax_element(e.m_fCalUV + 10, e.m_fCalUV + n - 10);
            // The lowest value must be above zero for the ratio below to mean anything.
            EXPECT_GT(*lo, 0.0f);
            EXPECT_LT(*hi / *lo, 1.01f) << start << " nm: not one constant";
            dlg.reject();
        }
        EXPECT_EQ(g_fWL1, 380) << "the grid of the opening comes back";
        EXPECT_EQ(g_fWL2, 780);
        EXPECT_EQ(e.m_iMode, 1);
        ScriptedBus::Uninstall();
    }
}

TEST_F(CalDialogTest, UltravioletSettingsCarryToTheNextOpening) {
    {
        CUVSpectrumCalDlg dlg(*env.eng);
        Type(dlg, "1001", "250");
        Type(dlg, "1184", "7");
        // A click toggles the box, so the check on the second dialog relies on it being clear at
        // first.
        Child<QAbstractButton>(dlg, "1193")->click();
        // The first dialog is closed and destroyed before the second is built, so the values can't
        // come from a shared window.
        dlg.reject();
    }
    CUVSpectrumCalDlg dlg(*env.eng);
    EXPECT_EQ(FieldText(dlg, "1001"), "250");
    EXPECT_EQ(FieldText(dlg, "1184"), "7");
    EXPECT_TRUE(Child<QAbstractButton>(dlg, "1193")->isChecked());
    dlg.reject();
}

TEST_F(CalDialogTest, ModeCoefficientPassesAndAFailedPassKeepsTheLastTables) {
    CSpecEngine& e = *env.eng;
    // The pixels run from 370 nm to about 799.7 nm, beyond both ends of the fixture's 380 to 780.
    ScriptedBus::Install(e, m_dir, 370.0, 0.42);
    // Range 0 (high sensitivity) sees twice the light of range 1.
    ScriptedBus::light = [](double, int time) { return (ScriptedBus::engine->m_iBin == 0 ? 400.0 : 200.0) * time; };
    CModeKCalDlg dlg(e);
    dlg.show();
    EXPECT_FALSE(Enabled(dlg, "1098"));
    Click(dlg, "3");
    EXPECT_FALSE(Enabled(dlg, "2"));
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible()) << "no exit while the worker runs";
    // A pass needs both ranges, so stopping earlier could leave no tables to compare or save.
    ASSERT_TRUE(Pump([&] { return dlg.HasPass(); }));
    Click(dlg, "1020");
    ASSERT_TRUE(Pump([&] { return !dlg.Running(); }));
    EXPECT_TRUE(Enabled(dlg, "1098"));
    EXPECT_EQ(e.m_iBin, 1);
    EXPECT_EQ(e.m_iMode, 0);
    EXPECT_EQ(e.m_bBATT, 0);

    // A copy, not a reference, so it still holds the first pass when the next run is compared with
    // it.
    const calib::ModeKPass good = dlg.Pass();
    ASSERT_FALSE(good.ad0.empty());
    EXPECT_EQ(good.ad0.size(), good.ad1.size());
    auto* peak = Child<CColorLabel>(dlg, "1071");
    EXPECT_EQ(peak->text().toStdString(), good.peak.text);
    EXPECT_EQ(peak->TextColor(), good.peak.red ? QColor(255, 0, 0) : QColor(0, 0, 255));
    // One row for every ten entries, rounded up: 4001 entries would give 4010 / 10 = 401 rows.
    EXPECT_EQ(Child<QTableWidget>(dlg, "1038")->rowCount(), int(good.ad0.size() + 9) / 10);

    // Range 1 fails on the next run: the pass is lost whole.
    ScriptedBus::failRange = 1;
    ClearMessages();
    Click(dlg, "3");
    ASSERT_TRUE(Pump([&] { return !dlg.Running(); }));
    EXPECT_TRUE(Said("Communication fail！"));
    // The half-measured pass must not replace any of the earlier one, or the two tables could come
    // from different runs.
    EXPECT_EQ(dlg.Pass().ad0, good.ad0);
    EXPECT_EQ(dlg.Pass().time[0], good.time[0]);

    // Saving after the failed run still works and writes the last complete pass.
    Click(dlg, "1098");
    EXPECT_EQ(Messages().back(), "Save the data succeed!");
    const auto lines = env.Lines("cal/Att_K.dat");
    // One header line with the entry count and the two integration times, then one line per entry
    // holding the values of range 0 and range 1.
    ASSERT_EQ(lines.size(), good.ad0.size() + 1);
    EXPECT_EQ(lines[0], platform::FormatC("%d %.0f %.0f", int(good.ad0.size()), good.time[0], good.time[1]));
    EXPECT_EQ(lines[1], platform::FormatC("%.1f %.1f", good.ad0[0], good.ad1[0]));
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}
