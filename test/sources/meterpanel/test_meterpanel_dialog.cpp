// MeterPanel's dialog offscreen with the stand-in GPIB library.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CLedIndicator.h"
#include "CMeterPanelDlg.h"
#include "gpib_fixture.h"
#include "platform/profile.h"
#include "testsupport/dialog_fixture.h"

// Has the same library handling as the link tests, but on the dialog fixture, because the dialog
// needs Qt's application around it.
class MeterPanelDialogTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_handle = dlopen(ORVA_SIM_GPIB_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr);
        // Sets one board and a meter at address 1. The function is needed only here, so its
        // pointer is not kept.
        reinterpret_cast<GpibSimConfigureFn>(dlsym(m_handle, "gpibsim_Configure"))(1, 0, 1, kGpibSimNone, nullptr);
        m_setFault = reinterpret_cast<GpibSimSetFaultFn>(dlsym(m_handle, "gpibsim_SetFault"));
        m_log = reinterpret_cast<GpibSimLogFn>(dlsym(m_handle, "gpibsim_Log"));
    }
    void TearDown() override {
        dlclose(m_handle);
        DialogTest::TearDown();
    }
    static void Click(CMeterPanelDlg& dlg, const char* id) {
        Child<QPushButton>(dlg, id)->click();
        // The exchange runs in the dialog's runner, so each click waits for it to end before the
        // caller looks at the display. A failed assertion here leaves only this helper, and the
        // test goes on.
        ASSERT_TRUE(dlg.Runner().WaitIdle());
    }
    // Each dialog takes ownership of its library object, so every call makes a new one.
    std::unique_ptr<GpibLib> StandIn() { return std::make_unique<GpibLib>(std::vector<std::string>{ORVA_SIM_GPIB_PATH}); }
    void* m_handle = nullptr;
    GpibSimSetFaultFn m_setFault = nullptr;
    GpibSimLogFn m_log = nullptr;
};

TEST_F(MeterPanelDialogTest, ConnectReadClearAndDisconnect) {
    CMeterPanelDlg dlg(StandIn());
    auto* display = Child<QPlainTextEdit>(dlg, "1006");
    auto* connect = Child<QPushButton>(dlg, "1000");
    EXPECT_EQ(connect->text(), QStringLiteral("远程连接"));
    Click(dlg, "1001");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please connect to the meter first!"});
    EXPECT_EQ(display->toPlainText(), "");

    Child<QLineEdit>(dlg, "1010")->setText("1");
    // The same button connects and disconnects. Its text names what the next click will do, so it
    // changes along with the lamp.
    Click(dlg, "1000");
    EXPECT_TRUE(dlg.Connected());
    EXPECT_TRUE(dlg.Led()->IsLit());
    EXPECT_EQ(connect->text(), QStringLiteral("断开远程连接"));
    Click(dlg, "1001");
    Click(dlg, "1001");
    // The link ends its lines with CR LF, but the text taken from the display has plain line
    // feeds.
    const QString block = QStringLiteral("电压值:219.8 V\n电流值:0.452 A\n功率值:98.7 W\n");
    // Each read adds its block below what is already there, so two clicks leave the identity and
    // two blocks.
    EXPECT_EQ(display->toPlainText(), "Device ID: SIMULATED,POWER METER,0,1.00\n\n" + block + block);
    Shot(dlg, "meterpanel_connected.png");

    // A failed read adds nothing.
    m_setFault(kGpibSimReadFails);
    Click(dlg, "1001");
    // Only the newest message is compared, because the one from the read before connecting is
    // still in the list.
    EXPECT_EQ(Messages().back(), "Get data from the meter error!");
    EXPECT_EQ(display->toPlainText().count(QStringLiteral("电压值")), 2);
    Click(dlg, "1007");
    EXPECT_EQ(display->toPlainText(), "");

    Click(dlg, "1000");
    EXPECT_FALSE(dlg.Connected());
    EXPECT_FALSE(dlg.Led()->IsLit());
    EXPECT_EQ(connect->text(), QStringLiteral("远程连接"));
    EXPECT_NE(std::string(m_log()).find("ibloc 1\nibonl 1 0\n"), std::string::npos);
}

TEST_F(MeterPanelDialogTest, ExitTakesTheMeterOffLineAndKeepsTheConnectValues) {
    {
        CMeterPanelDlg dlg(StandIn());
        Child<QLineEdit>(dlg, "1009")->setText("0");
        Child<QLineEdit>(dlg, "1010")->setText("1");
        Click(dlg, "1000");
        ASSERT_TRUE(dlg.Connected());
        // Changed after connecting, to show that the address stored at exit is the one the
        // connection was made with: 1, not 9.
        Child<QLineEdit>(dlg, "1010")->setText("9");
        // Leaving while connected must release the meter as the disconnect button would.
        Click(dlg, "2");
        EXPECT_FALSE(dlg.Connected());
        EXPECT_NE(std::string(m_log()).find("ibonl 1 0"), std::string::npos);
    }
    // Read only after the block has ended and the dialog is destroyed, so everything it stores is
    // in the file.
    platform::Profile p = platform::Profile::ForIniFile("MeterPanel.ini");
    EXPECT_EQ(p.GetInt("Settings", "PrimaryAddr", -1), 1);
    EXPECT_EQ(p.GetInt("Settings", "BoardNum", -1), 0);

    CMeterPanelDlg missing(std::make_unique<GpibLib>(std::vector<std::string>{m_dir + "libgpib.so"}));
    // The missing library does not keep the dialog from opening. It is reported on the first
    // attempt to connect.
    Click(missing, "1000");
    EXPECT_EQ(Messages().back(), "The GPIB library libgpib.so can not be loaded.");
    EXPECT_FALSE(missing.Connected());
    ExpectNothingCut(missing, "MeterPanel");
    Shot(missing, "meterpanel.png");
}
