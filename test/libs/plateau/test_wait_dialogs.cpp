/*
 * Drives the wait dialog and the password dialog through their real widgets, found by numeric
 * object names. A lamp function registered with the library supplies the readings; pressing Start
 * runs a worker that calls it, and the dialog closes with 1 or 0 when the worker ends. Since
 * exec() blocks, clicks are queued with a timer before it is called. Tests with a pre-heat to sit
 * through use the fake clock, while the Cancel and Go test needs the real one to catch the worker
 * in its interval.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "Plateau.h"
#include "WaitCore.h"
#include "WaitDialogs.h"
#include "fake_clock.h"
#include "platform/message.h"
#include "testsupport/dialog_fixture.h"
#include "ui/PlotWidget.h"

namespace fs = std::filesystem;

using namespace plateau;

namespace {

// Atomic because the worker calls ReadLamp while the test runs on the dialog's thread.
std::atomic<int> g_reads{0};
// Number of the reading that fails, counted from 0; -1 matches none.
std::atomic<int> g_failAt{-1};
// Returns 1 for a reading and 0 for a failure. With the context 100 given in SetUp the values
// cycle through 100 to 104.
int ReadLamp(int context, float* v) {
    int k = g_reads++;
    if (k == g_failAt) return 0;
    *v = float(context) + float(k % 5);
    return 1;
}

class WaitDialog : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_reads = 0;
        g_failAt = -1;
        WLS_Init(m_dir.c_str(), 1);
        WLS_SetCommPhFunPoint(ReadLamp, 100);
    }
    // Goes through the profile, where the dialog picks the settings up, so it must run before the
    // dialog is built. Fields not set here keep their defaults.
    static void SaveSettings(int type, float pre, float interval = 12) {
        WaitSettings s;
        s.m_iType = type;
        s.m_fPreTimeMin = pre;
        s.m_fIntervalSec = interval;
        s.Save();
    }
};

}  // namespace

TEST_F(WaitDialog, RunsToTheEndAndShowsTheReadings) {
    for (int en : {1, 0}) {
        Plateau_State().english = en;
        // Both passes expect exactly 60 readings with the first at 100, so the count has to start
        // over.
        g_reads = 0;
        SaveSettings(0, 1);
        // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after
        // it.
        FakeClock clock(5000);
        CDlgWait dlg(Plateau_State(), &clock);
        // Locked settings: the combos and edits stay disabled; Start and Modify Set are enabled.
        EXPECT_FALSE(Child<QLineEdit>(dlg, "17000")->isEnabled());
        EXPECT_FALSE(Child<QComboBox>(dlg, "17005")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(dlg, "17006")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(dlg, "17017")->isEnabled());
        EXPECT_FALSE(Child<QLabel>(dlg, "17012")->isEnabled());  // method 0
        EXPECT_EQ(Child<QPushButton>(dlg, "17007")->text(), en ? "Go" : "直接进入(&G)");
        QTimer::singleShot(0, [&] { Child<QPushButton>(dlg, "17006")->click(); });
        dlg.exec();
        EXPECT_EQ(dlg.Result(), 1);
        EXPECT_FALSE(dlg.WorkerRunning());
        // Method 0 reads once a second during the pre-heat and then ends: one minute gives 60
        // readings.
        EXPECT_EQ(g_reads, 60);
        // The chart plots minutes against the reading, Y from 0 to 1.2 x the largest.
        EXPECT_EQ(dlg.Plot()->Points().size(), 60);
        EXPECT_DOUBLE_EQ(dlg.Plot()->YMin(), 0);
        // ReadLamp's largest value is 100 + 4.
        EXPECT_NEAR(dlg.Plot()->YMax(), 1.2 * 104, 1e-4);
        EXPECT_NEAR(dlg.Plot()->XMax() - dlg.Plot()->XMin(), 1.0, 1e-9);
        QString list = Child<QPlainTextEdit>(dlg, "17009")->toPlainText();
        EXPECT_TRUE(list.startsWith("       0sec   100\n       1sec   101\n")) << list.left(60).toStdString();
        EXPECT_EQ(Child<QLineEdit>(dlg, "17016")->text().toStdString(), m_dir + "wait_lamp_stable.txt");
        ExpectNothingCut(dlg, en ? "plateau_wait_en.png" : "plateau_wait_zh.png");
        Shot(dlg, en ? "plateau_wait_en.png" : "plateau_wait_zh.png");
    }
}

TEST_F(WaitDialog, ModifySetUnlocksOnlyWithThePassword) {
    SaveSettings(1, 5);
    CDlgWait dlg(Plateau_State());
    bool answer = false;
    // Stands in for the password dialog; answer is captured by reference, so changing it later
    // changes the reply.
    dlg.m_askPassword = [&] { return answer; };
    Child<QPushButton>(dlg, "17017")->click();
    EXPECT_FALSE(dlg.m_bUnlocked);
    EXPECT_FALSE(Child<QLineEdit>(dlg, "17001")->isEnabled());
    answer = true;
    Child<QPushButton>(dlg, "17017")->click();
    EXPECT_TRUE(dlg.m_bUnlocked);
    EXPECT_TRUE(Child<QLineEdit>(dlg, "17001")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(dlg, "17022")->isEnabled());
    // Method 0: only the pre-heat edit and the method combo.
    Child<QComboBox>(dlg, "17005")->setCurrentIndex(0);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand.
    emit Child<QComboBox>(dlg, "17005")->activated(0);
    EXPECT_TRUE(Child<QLineEdit>(dlg, "17000")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(dlg, "17001")->isEnabled());
    // The dialog has not been shown, so isVisible would be false for every child; isVisibleTo
    // tells whether this one was hidden itself.
    EXPECT_FALSE(Child<QLabel>(dlg, "17010")->isVisibleTo(&dlg));
    // A value outside its check stops Start with the range message; nothing runs.
    Child<QLineEdit>(dlg, "17000")->setText("61");
    Child<QPushButton>(dlg, "17006")->click();
    EXPECT_FALSE(dlg.WorkerRunning());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Please enter a number between 0 and 60.");
    // Start writes the settings to the profile.
    Child<QLineEdit>(dlg, "17000")->setText("0");
    // Method 0 with no pre-heat ends at once, so the steady clock costs no time here.
    QTimer::singleShot(0, [&] { Child<QPushButton>(dlg, "17006")->click(); });
    dlg.exec();
    EXPECT_EQ(dlg.Result(), 1);
    WaitSettings back;
    back.Load();
    EXPECT_EQ(back.m_iType, 0);
    EXPECT_EQ(back.m_fPreTimeMin, 0);
}

TEST_F(WaitDialog, CancelAndGoWaitForTheWorker) {
    // With no pre-heat and a 60 s interval, the worker is still waiting when the second timer
    // fires after 150 ms.
    SaveSettings(1, 0, 60);
    for (int go : {0, 1}) {
        CDlgWait dlg(Plateau_State());  // steady clock: the worker sits in its interval
        QTimer::singleShot(0, [&] { Child<QPushButton>(dlg, "17006")->click(); });
        QTimer::singleShot(150, [&] {
            EXPECT_TRUE(dlg.WorkerRunning());
            // While running, the settings and Start are disabled; Go and Cancel are not.
            EXPECT_FALSE(Child<QPushButton>(dlg, "17006")->isEnabled());
            EXPECT_FALSE(Child<QPushButton>(dlg, "17017")->isEnabled());
            EXPECT_TRUE(Child<QPushButton>(dlg, "17007")->isEnabled());
            // OK does not end the dialog under a running worker.
            dlg.findChild<QPushButton*>("1")->click();
            Child<QPushButton>(dlg, go ? "17007" : "2")->click();
        });
        dlg.exec();
        // exec() may return only after the worker has ended, whichever button was used.
        EXPECT_FALSE(dlg.WorkerRunning());
        EXPECT_EQ(dlg.Result(), go);
    }
}

TEST_F(WaitDialog, ReadFailureClosesTheDialog) {
    SaveSettings(1, 1);
    // Readings 0 to 2 succeed and the fourth fails, well inside the 60 of the pre-heat.
    g_failAt = 3;
    FakeClock clock(5000);
    CDlgWait dlg(Plateau_State(), &clock);
    QTimer::singleShot(0, [&] { Child<QPushButton>(dlg, "17006")->click(); });
    dlg.exec();
    EXPECT_EQ(dlg.Result(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Comm Ph Fail!");
}

TEST_F(WaitDialog, StartWaitRunsTheDialog) {
    SaveSettings(0, 0);
    // WLS_StartWait builds its own dialog and blocks, so the queued call has to find it as the
    // active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QPushButton*>("17006")->click();
    });
    EXPECT_EQ(WLS_StartWait(), 1);
    // Go before any Start.
    QTimer::singleShot(0, [] {
        // With no worker running, Go closes the dialog directly and still counts as success.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->findChild<QPushButton*>("17007")->click();
    });
    EXPECT_EQ(WLS_StartWait(), 1);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    EXPECT_EQ(WLS_StartWait(), 0);
}

TEST_F(WaitDialog, PasswordDialog) {
    for (int en : {1, 0}) {
        Plateau_State().english = en;
        CPasswordDlg dlg(Plateau_State());
        dlg.show();
        EXPECT_FALSE(Child<QPushButton>(dlg, "17017")->isEnabled());
        ExpectNothingCut(dlg, en ? "plateau_password_en.png" : "plateau_password_zh.png");
        Shot(dlg, en ? "plateau_password_en.png" : "plateau_password_zh.png");
        m_messages.clear();
        Child<QLineEdit>(dlg, "17019")->setText("nope");
        Child<QPushButton>(dlg, "1")->click();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], en ? "Password error!" : "密码错误!");
        // Typing a new password enables Modify.
        Child<QLineEdit>(dlg, "17020")->setText("xy");
        // setText does not send textEdited, the signal for typing, so it is emitted by hand to
        // enable Modify.
        emit Child<QLineEdit>(dlg, "17020")->textEdited("xy");
        EXPECT_TRUE(Child<QPushButton>(dlg, "17017")->isEnabled());
    }
    // The loop above ends in Chinese, and the messages in the table are English.
    Plateau_State().english = 1;
    CPasswordDlg dlg(Plateau_State());
    // Each row gets past the checks before the one it is meant to fail: current password, then
    // matching entries, then length, where two characters are too few and three are enough. The
    // successful row must stay last, because it replaces the password that the two rows before it
    // use.
    struct {
        const char *pass, *np, *affirm, *message;
    } cases[] = {{"nope", "abc", "abc", "Password error!"},
                 {"583947", "abc", "abd", "New Password error!"},
                 {"583947", "ab", "ab", "New Password too short!"},
                 {"KALMIDOR_KALMIDOR", "abc", "abc", "New Password is modified"}};
    for (auto& c : cases) {
        m_messages.clear();
        Child<QLineEdit>(dlg, "17019")->setText(c.pass);
        Child<QLineEdit>(dlg, "17020")->setText(c.np);
        Child<QLineEdit>(dlg, "17021")->setText(c.affirm);
        // A click on a disabled button does nothing, and setText alone would not enable it.
        Child<QPushButton>(dlg, "17017")->setEnabled(true);
        Child<QPushButton>(dlg, "17017")->click();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], c.message);
    }
    // A successful change disables Modify again.
    EXPECT_FALSE(Child<QPushButton>(dlg, "17017")->isEnabled());
    // The new operator password opens; the old one no longer does; HueTrim's is untouched.
    Child<QLineEdit>(dlg, "17019")->setText("abc");
    Child<QPushButton>(dlg, "1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(Plateau_State().passwords.Check("583947"));
    secret::LibraryPasswords hue("HueTrim");
    hue.Load();
    EXPECT_TRUE(hue.Check("583947"));
}
