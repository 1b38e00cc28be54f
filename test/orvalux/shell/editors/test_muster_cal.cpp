// The typical-sample calibration on the demo engine: the worker measures the
// precise mode and then the fast mode, again and again, Stop ends the run
// after the measurement under way, Exit and Calibrate are disabled meanwhile,
// and the pair of spectra is added under its name.
#include <QTableWidget>
#include <future>
#include <mutex>

#include "MusterData.h"
#include "calib_env.h"
#include "editor_fixture.h"
#include "editors/MusterCalDlg.h"
#include "platform/profile.h"
#include "ui/ColorLabel.h"
#include "ui/UiThread.h"

namespace {

class MusterCalTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        fs::create_directories(m_dir + "calib");
        m_env.SetUp(m_dir + "calib/");
        g_bTesting = 0;
    }
    void TearDown() override {
        m_env.TearDown();
        g_bTesting = 0;
        EditorTest::TearDown();
    }
    bool Enabled(QWidget& dlg, const char* id) { return dlg.findChild<QPushButton*>(id)->isEnabled(); }

    CalibEnv m_env;
};

TEST_F(MusterCalTest, ARunMeasuresBothModesUntilStopAndAddsThePairUnderItsName) {
    for (int english : {1, 0}) {
        SCOPED_TRACE(english);
        g_bEnglish = english;
        CSpecEngine& e = *m_env.eng;
        e.m_iMode = 2;
        CMusterData samples;
        CMusterType old;
        old.m_strName = "old";
        samples.m_arType.push_back(old);
        CMusterCalDlg dlg(e, samples);
        EXPECT_TRUE(Enabled(dlg, "1136"));
        EXPECT_FALSE(Enabled(dlg, "1017"));
        EXPECT_FALSE(Enabled(dlg, "1020"));
        EXPECT_EQ(dlg.findChild<QLineEdit*>("1174")->text(), "红色LED");
        dlg.show();
        QApplication::processEvents();
        ExpectNothingCut(dlg, "muster_cal_start" + Lang());
        Shot(dlg, "muster_cal_start" + Lang());

        // The second measurement asks to stop, as the Stop button does; the
        // run ends once that measurement is complete.
        std::mutex mu;
        std::vector<int> modes;
        dlg.m_beforeMeasure = [&](int mode) {
            size_t n;
            {
                std::lock_guard<std::mutex> l(mu);
                modes.push_back(mode);
                n = modes.size();
            }
            if (n != 3) return;
            std::promise<void> stopped;
            orva::RunOnUiThread(&dlg, [&] {
                EXPECT_FALSE(Enabled(dlg, "2"));
                EXPECT_FALSE(Enabled(dlg, "3"));
                EXPECT_FALSE(Enabled(dlg, "1017"));
                EXPECT_TRUE(Enabled(dlg, "1020"));
                EXPECT_NE(g_bTesting, 0);
                dlg.findChild<QPushButton*>("1020")->click();
                EXPECT_FALSE(Enabled(dlg, "1020"));
                dlg.reject();  // Exit while running: refused
                EXPECT_TRUE(dlg.isVisible());
                stopped.set_value();
            });
            stopped.get_future().wait();
        };
        bool ended = false;
        QObject::connect(&dlg, &CMusterCalDlg::RunEnded, [&] { ended = true; });
        dlg.findChild<QPushButton*>("3")->click();
        EXPECT_TRUE(dlg.Running());
        ASSERT_TRUE(Pump([&] { return ended; }, 20000));
        {
            std::lock_guard<std::mutex> l(mu);
            EXPECT_EQ(modes, (std::vector<int>{1, 0, 1, 0}));
        }
        EXPECT_FALSE(dlg.Running());
        EXPECT_EQ(e.m_iMode, 2);  // restored
        EXPECT_EQ(g_bTesting, 0);
        EXPECT_TRUE(Enabled(dlg, "2"));
        EXPECT_TRUE(Enabled(dlg, "3"));
        EXPECT_TRUE(Enabled(dlg, "1017"));
        EXPECT_FALSE(Enabled(dlg, "1020"));
        ASSERT_FALSE(dlg.SpecA().empty());
        EXPECT_EQ(dlg.SpecA().size(), dlg.SpecB().size());
        EXPECT_FALSE(dlg.findChild<CColorLabel*>("1071")->text().isEmpty());
        ExpectNothingCut(dlg, "muster_cal_run" + Lang());
        Shot(dlg, "muster_cal_run" + Lang());

        // Add: a name is needed; the pair goes in under it.
        auto* name = dlg.findChild<QLineEdit*>("1174");
        name->clear();
        ClearMessages();
        dlg.findChild<QPushButton*>("1017")->click();
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(samples.m_arType.size(), 1u);
        name->setText("old");
        m_answer = platform::kIdNo;  // replacing answered No: nothing changes
        dlg.findChild<QPushButton*>("1017")->click();
        EXPECT_EQ(samples.m_arType[0].m_arSpecA.size(), 0u);
        m_answer = platform::kIdYes;
        dlg.findChild<QPushButton*>("1017")->click();
        ASSERT_EQ(samples.m_arType.size(), 1u);
        EXPECT_EQ(samples.m_arType[0].m_strName, "old");
        EXPECT_EQ(samples.m_arType[0].m_arSpecA, dlg.SpecA());
        EXPECT_EQ(samples.m_arType[0].m_arSpecB, dlg.SpecB());
        EXPECT_FALSE(Enabled(dlg, "1017"));  // one add per run
        m_answer = platform::kIdOk;

        // Choose hands the selected sample to the engine; Exit keeps the name.
        e.m_iPar = 5;
        dlg.OnListClick(0);
        dlg.findChild<QPushButton*>("4")->click();
        EXPECT_EQ(e.m_iPar, 0);
        dlg.findChild<QPushButton*>("2")->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(platform::Profile(ProfilePath()).GetString("Patt Name", "Name", ""), "old");
        platform::Profile(ProfilePath()).WriteString("Patt Name", "Name", "红色LED");
    }
}

}  // namespace
