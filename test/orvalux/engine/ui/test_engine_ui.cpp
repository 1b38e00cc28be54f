// The ZJ panel with its wait box, and the test-box window, offscreen, in both
// languages, against the simulators. Screenshots go to build/<preset>/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <clocale>

#include "ExTestBoxDlg.h"
#include "StationSims.h"
#include "StationTestEnv.h"
#include "ZJPowerDlg.h"

namespace {

// One application for the whole run, deleted when the tests end.
QApplication* g_app = nullptr;

struct AppEnvironment : ::testing::Environment {
    void TearDown() override {
        delete g_app;
        g_app = nullptr;
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_engine_ui";
    static char* argv[] = {name, nullptr};
    if (!g_app) {
        g_app = new QApplication(argc, argv);
        // Set after the constructor, because on Unix QApplication itself switches the C locale to
        // the user's. With a decimal comma in force, a number text that follows the locale fails
        // the checks below.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    return *g_app;
}

void Shot(QWidget* w, const QString& name) {
    const QString dir = QString(ORVA_BINARY_DIR) + "screenshots/";
    QDir().mkpath(dir);
    w->adjustSize();
    EXPECT_TRUE(w->grab().save(dir + name + ".png")) << name.toStdString();
}

template <class Pred>
bool Pump(Pred pred, int ms) {
    // pred is tried before each 10 ms slice and once more at the end, so a condition met in the
    // last slice still counts. The limit counts slices, not time: 1000 gives at most 100 rounds,
    // plus whatever the events take.
    for (int i = 0; i < ms / 10 && !pred(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

// Null when no child has that object name. The tests click the result directly, so the dialog's
// button must keep its name.
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

struct EngineUiTest : ::testing::Test {
    sim::StationTestEnv env;
    sim::ZjSim zj;
    std::string profile;
    void SetUp() override {
        App();
        env.MapPort("COM2", zj.Path());
        profile = env.Dir() + "Orvalux.ini";
    }
};

}  // namespace

TEST_F(EngineUiTest, ZjPanelRefusesOutOfRangeValuesAndSetsThroughTheWaitBox) {
    for (int english : {0, 1}) {
        env.english = english;
        // Both passes share one simulator and one message list; clearing them keeps leftovers of
        // the first pass out of the second's checks.
        env.ClearMessages();
        zj.ClearLog();
        CZJPowerDlg dlg(profile, env.Dir());
        dlg.Panel().SetPauses(0, 0, 0);
        dlg.PortCombo()->setCurrentText("COM2");
        EXPECT_EQ(dlg.RangeLabel()->text(), "U:0.000V-120V I:0.000A-10A");
        dlg.show();

        // Out of range: the message, the clamped value, and nothing sent.
        dlg.VoltageEdit()->setText("130");
        Button(&dlg, "set")->click();
        EXPECT_EQ(dlg.VoltageEdit()->text(), "120.000");
        ASSERT_FALSE(env.Messages().empty());
        EXPECT_EQ(env.Messages().back(), english ? "Set Range Error!" : "设定输入范围错误,请修改!");
        EXPECT_TRUE(zj.Bytes().empty());

        // A set through the wait box; its screenshot is taken while it runs.
        dlg.VoltageEdit()->setText("12.5");
        dlg.CurrentEdit()->setText("0.35");
        // The reply is held for 400 ms and the timer fires at 150 ms, so the box is still waiting
        // when it is grabbed. The timer has to be armed before the click, which returns only once
        // the modal box has closed.
        zj.setReplyDelayMs = 400;
        bool shot = false;
        QTimer::singleShot(150, [&] {
            if (auto* box = qobject_cast<CSupplyAdjustDlg*>(QApplication::activeModalWidget())) {
                Shot(box, english ? "zj_waitbox_en" : "zj_waitbox_zh");
                shot = true;
            }
        });
        Button(&dlg, "set")->click();
        EXPECT_TRUE(shot);
        // 12.5 comes back with three decimals and 0.35 with four, both with a point although the
        // locale uses a comma.
        EXPECT_EQ(dlg.VoltageReading()->text(), "12.500");
        EXPECT_EQ(dlg.CurrentReading()->text(), "0.3500");
        zj.setReplyDelayMs = 0;
        Shot(&dlg, english ? "zj_panel_en" : "zj_panel_zh");
        dlg.reject();
    }
}

TEST_F(EngineUiTest, CancellingASilentSetResetsTheSupplyAndKeepsTheReadings) {
    zj.setReply = sim::ZjSim::SetReply::Silent;
    CZJPowerDlg dlg(profile, env.Dir());
    dlg.Panel().SetPauses(0, 0, 0);
    dlg.PortCombo()->setCurrentText("COM2");
    dlg.show();
    // The simulator gives no answer here, so the box is cancelled from inside its own event loop.
    // ASSERT_NE leaves only this lambda, not the test.
    QTimer::singleShot(300, [&] {
        auto* box = qobject_cast<CSupplyAdjustDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->CancelButton()->click();
        EXPECT_FALSE(box->CancelButton()->isEnabled());
    });
    Button(&dlg, "set")->click();
    // The reset may reach the simulator after the click has returned, so events are pumped for up
    // to a second.
    EXPECT_TRUE(Pump([&] { return zj.resets == 1; }, 1000));
    EXPECT_EQ(dlg.VoltageReading()->text(), "");
    EXPECT_EQ(dlg.CurrentReading()->text(), "");

    // Closing writes the panel's settings.
    dlg.VoltageEdit()->setText("7.5");
    dlg.ModeCombo()->setCurrentIndex(0);
    dlg.reject();
    CZJPanel again;
    again.LoadSettings(profile);
    EXPECT_FLOAT_EQ(again.m_fVoltage, 7.5f);
    EXPECT_EQ(again.m_strCom, "COM2");
    EXPECT_EQ(again.m_iTypeZJ, 0);
}

TEST_F(EngineUiTest, TestBoxWindowStartsTestsAndShowsItsStatus) {
    sim::TestBoxSim boxSim;
    env.MapPort("COM3", boxSim.Path());
    for (int english : {0, 1}) {
        env.english = english;
        CExTestBoxDlg* w = ShowExTestBox(nullptr, profile);
        EXPECT_EQ(ShowExTestBox(nullptr, profile), w);
        int commands = 0;
        QObject::connect(w, &CExTestBoxDlg::commandRequested, [&](int id) {
            EXPECT_EQ(id, 32772);
            ++commands;
        });
        w->show();
        EXPECT_EQ(w->Box().Use(), 0) << "a new window starts with the box off";
        // QComboBox signals only a change of index; passing through 1 makes the choice of 0 a
        // change even if 0 was already selected.
        w->EdgeCombo()->setCurrentIndex(1);
        w->EdgeCombo()->setCurrentIndex(0);
        EXPECT_TRUE(w->ModifyButton()->isEnabled());
        w->UseCheck()->setChecked(true);
        EXPECT_FALSE(w->ModifyButton()->isEnabled());
        // Counted from the current value, since one simulator serves both passes. Three further
        // reads go by before the input rises, so the window has seen the earlier level.
        const int reads = boxSim.reads;
        ASSERT_TRUE(Pump([&] { return boxSim.reads >= reads + 3; }, 3000));
        boxSim.input = 1;
        ASSERT_TRUE(Pump([&] { return commands == 1; }, 3000));
        ASSERT_TRUE(Pump([&] { return w->StatusLabel()->text().startsWith(" Read IO Byte: 0x01"); }, 3000));
        Shot(w, english ? "extestbox_en" : "extestbox_zh");

        // Hidden and shown again: the use flag stays; the settings were saved.
        w->reject();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->Box().Use(), 1);
        ExTestBoxSettings saved;
        saved.Load(profile);
        EXPECT_EQ(saved.m_iTestSigType, 0);
        // The input goes back to 0 so that the next pass can see a new rise. Closing, unlike
        // reject, clears the global pointer, and the next ShowExTestBox then builds a new window.
        boxSim.input = 0;
        CloseExTestBox();
        EXPECT_EQ(g_pExTestBox, nullptr);
    }
}
