// The head's communication mode at start, seen through the fake head
// library: when the dialog is asked, what each answer selects, that the mode
// is chosen before the spectrometer is opened, that "do not show again" keeps
// the stored mode and port, and that Cancel ends the program with 0 and writes
// nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "CommModeDlg.h"
#include "VesmarApp.h"
#include "platform/profile.h"
#include "shell_fixture.h"

namespace {

// The cases vary two inputs of a start, the profile file and the baud rate in cal/set.dat, and
// compare the head calls in the order they were made.
class CommModeTest : public ShellTest {
protected:
    // Replaces the text from the key up to the line's '\r' and leaves the rest of the file alone,
    // so 0 gives "BAUDRATE       :0". The key has to match with its padding. ASSERT_NE returns
    // from this helper alone: a missing key fails the test, but the caller goes on.
    void SetBaudRate(int baud) {
        std::string setDat = ReadFile(m_app + "cal/set.dat");
        const std::string key = "BAUDRATE       :";
        const size_t at = setDat.find(key);
        ASSERT_NE(at, std::string::npos);
        setDat.replace(at, setDat.find('\r', at) - at, key + std::to_string(baud));
        WriteFile(m_app + "cal/set.dat", setDat);
    }
    // One start and an orderly exit; the fake head's calls of the start.
    std::vector<std::string> StartAndExit() {
        CVesmarApp app;
        EXPECT_TRUE(app.InitInstance({}));
        // Taken before the close, so calls made while closing are not in the result.
        std::vector<std::string> calls = HeadLog::Take();
        // EXPECT_TRUE does not stop a failed start, and a cancelled one has no frame.
        if (app.Frame()) app.Frame()->close();
        return calls;
    }
    // Answers the dialog with a mode, a port and the check.
    void Answer(int mode, const char* port, bool hide, bool ok = true) {
        // The handler runs later, inside InitInstance, so the arguments are captured by copy. The
        // port is copied as a pointer and must outlive the start, as a string literal does.
        m_onDialog = [=, this](QDialog& d) {
            d.findChild<QRadioButton*>(mode ? "1022" : "1021")->click();
            d.findChild<QComboBox*>("1009")->setCurrentText(port);
            d.findChild<QCheckBox*>("1185")->setChecked(hide);
            ExpectNothingCut(d, std::string("comm_mode_") + (g_bEnglish ? "en" : "zh") + ".png");
            Shot(d, std::string("comm_mode_") + (g_bEnglish ? "en" : "zh") + ".png");
            return ok;
        };
    }
};

// The head's first argument runs opposite to the dialog's mode: mode 0 (USB) gives
// GetCommMode(1,...), mode 1 (serial) gives GetCommMode(0,...). The port is empty here because
// none was stored or chosen.
const std::vector<std::string> kUsbStart = {"GetCommMode(1,)", "GetType", "SetCool(1)"};

TEST_F(CommModeTest, TheDialogIsAskedOnlyWhenShownAndTheHeadHasASerialLine) {
    struct Case {
        const char* name;
        const char* profile;
        int baud;
        int dialogs;
        std::vector<std::string> calls;
    };
    // SHOW is inverted: 0 asks for the dialog, 1 or a missing key hides it. A baud rate of 0
    // stands for a head without a serial line and suppresses the dialog even with SHOW=0.
    const Case cases[] = {
        {"hidden (the default)", "", 9600, 0, kUsbStart},
        {"shown, no serial line", "[SHOW RS]\r\nSHOW=0\r\n", 0, 0, kUsbStart},
        {"shown, USB chosen", "[SHOW RS]\r\nSHOW=0\r\n", 9600, 1, {"GetCommMode(1,COM1)", "GetType", "SetCool(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exit of the previous case leaves a profile behind, which would otherwise decide this
        // start.
        fs::remove(ProfilePath());
        if (*c.profile) WriteFile(ProfilePath(), c.profile);
        SetBaudRate(c.baud);
        Answer(0, "COM1", false);
        m_dialogsShown = 0;
        EXPECT_EQ(StartAndExit(), c.calls);
        EXPECT_EQ(m_dialogsShown, c.dialogs);
    }
}

TEST_F(CommModeTest, DoNotShowAgainKeepsTheStoredSerialModeAndPortAtLaterStarts) {
    WriteFile(ProfilePath(), "[SHOW RS]\r\nSHOW=0\r\n");
    Answer(1, "COM3", true);
    const std::vector<std::string> serial = {"GetCommMode(0,COM3)", "SetCommBaud(9600)", "GetType", "SetCool(1)"};
    EXPECT_EQ(StartAndExit(), serial);
    const platform::Profile p(ProfilePath());
    // The default of -1 makes a missing key fail instead of passing as a stored value.
    EXPECT_EQ(p.GetInt("SHOW RS", "SHOW", -1), 1);
    EXPECT_EQ(p.GetInt("SeleMode", "Mode", -1), 1);
    EXPECT_EQ(p.GetString("SeleMode", "COMM", ""), "COM3");
    EXPECT_EQ(p.GetInt("SeleMode", "SHOW RS232", -1), 1);

    // The profile is left as the first exit wrote it. With no dialog shown, the serial mode and
    // COM3 can come from there alone.
    m_dialogsShown = 0;
    EXPECT_EQ(StartAndExit(), serial);
    EXPECT_EQ(m_dialogsShown, 0);
}

TEST_F(CommModeTest, CancelEndsWithZeroBeforeTheHeadIsTouchedAndWritesNothing) {
    // The stored port COM4 and SHOW=0 differ from the answer given below (COM2, do not show
    // again), so saving any of that answer would change the file.
    WriteFile(ProfilePath(), "[SHOW RS]\r\nSHOW=0\r\n[SeleMode]\r\nMode=1\r\nCOMM=COM4\r\n");
    const std::string profile = ReadFile(ProfilePath());
    const std::string setDat = ReadFile(m_app + "cal/set.dat");
    for (int english : {1, 0}) {
        g_bEnglish = english;
        setenv("LANG", english ? "en_US.UTF-8" : "zh_CN.UTF-8", 1);
        WriteFile(m_app + "set.lang", english ? "English:1\r\n" : "English:0\r\n");
        Answer(1, "COM2", true, false);
        CVesmarApp app;
        EXPECT_FALSE(app.InitInstance({}));
        EXPECT_EQ(app.ExitCode(), 0);
        EXPECT_EQ(app.Frame(), nullptr);
        EXPECT_TRUE(HeadLog::Take().empty());
        EXPECT_EQ(ReadFile(ProfilePath()), profile);
        EXPECT_EQ(ReadFile(m_app + "cal/set.dat"), setDat);
    }
}

TEST_F(CommModeTest, TheDialogShowsTheStoredChoiceAndAModeAboveOneAsUsb) {
    auto open = [&](const std::string& seleMode) {
        WriteFile(ProfilePath(), "[SeleMode]\r\n" + seleMode);
        auto dlg = std::make_unique<CCommModeDlg>();
        dlg->show();
        return dlg;
    };
    // Mode 3 falls back to USB, which hides the port row, yet the stored COM6 is kept and appears
    // once serial is clicked.
    auto dlg = open("Mode=3\r\nCOMM=COM6\r\n");
    EXPECT_TRUE(dlg->findChild<QRadioButton*>("1021")->isChecked());
    EXPECT_FALSE(dlg->findChild<QComboBox*>("1009")->isVisible());
    EXPECT_FALSE(dlg->findChild<QLabel*>("1088")->isVisible());
    dlg->findChild<QRadioButton*>("1022")->click();
    EXPECT_TRUE(dlg->findChild<QComboBox*>("1009")->isVisible());
    EXPECT_EQ(dlg->findChild<QComboBox*>("1009")->currentText(), "COM6");

    dlg = open("Mode=1\r\nCOMM=/dev/ttyUSB0\r\n");
    EXPECT_TRUE(dlg->findChild<QRadioButton*>("1022")->isChecked());
    EXPECT_EQ(dlg->findChild<QComboBox*>("1009")->currentText(), "/dev/ttyUSB0");
}

}  // namespace
