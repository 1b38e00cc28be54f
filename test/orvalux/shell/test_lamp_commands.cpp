// The lamp calibrations from the frame: the self-absorption coefficient taken
// back and written to "Cal\selfCal.dat" however its window closes, the flux
// correction's use turned off by an empty list, and the phosphor and flux-lamp
// windows opened by their commands.
#include <QCheckBox>

#include "FluxCalList.h"
#include "FluxLampSelfCalDlg.h"
#include "PLFluxCalDlg.h"
#include "PhoCalDlg.h"
#include "SelfCorrectData.h"
#include "SelfKSetDlg.h"
#include "ShellGlobals.h"
#include "VesmarApp.h"
#include "shell_fixture.h"

namespace {

class LampCommandTest : public ShellTest {
protected:
    void TearDown() override {
        g_PLFluxCalList.RemoveAll();
        g_bUsePLFlux = 0;
        g_bFluxDetector = 0;
        g_bUseFluxLampSelfCal = 0;
        ShellTest::TearDown();
    }
    // Runs a command whose window is modal; `look` sees the window, which then
    // closes through its Cancel.
    template <class Dlg>
    bool Open(CMainFrame& f, int id, const std::function<void(Dlg&)>& look) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<Dlg*>(QApplication::activeModalWidget())) {
                seen = true;
                look(*d);
                d->reject();
            }
        });
        f.SendCommand(id);
        return seen;
    }
};

}  // namespace

TEST_F(LampCommandTest, SelfAbsorptionIsTakenBackAndWrittenOnCancel) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    g_SpecEngine.m_SelfCorrect.m_iMode = 2;
    g_SpecEngine.m_fModeFluxK2 = 0.9f;
    EXPECT_TRUE(Open<CSelfKSetDlg>(f, 32836, [](CSelfKSetDlg& d) {
        EXPECT_EQ(d.m_iMethod, 2);
        EXPECT_FLOAT_EQ(d.m_fSelfK, 0.9f);
        d.m_fSelfK = 1.1f;  // as a measurement leaves it
    }));
    EXPECT_FLOAT_EQ(g_SpecEngine.m_fModeFluxK2, 1.1f);
    auto back = std::make_unique<CSelfCorrectData>();
    ASSERT_EQ(back->Load(m_app + "Cal/selfCal.dat"), 1);
    EXPECT_EQ(back->m_iMode, 2);
    f.close();
}

TEST_F(LampCommandTest, FluxCorrectionUseNeedsAnEntry) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    g_bUsePLFlux = 1;
    EXPECT_TRUE(Open<CPLFluxCalDlg>(f, 32837, [](CPLFluxCalDlg& d) { EXPECT_EQ(d.UseFlag(), 1); }));
    EXPECT_EQ(g_bUsePLFlux, 0) << "an empty list corrects nothing";

    CPLFluxCalData e;
    e.m_strName = "A";
    e.m_fK = 1;
    g_PLFluxCalList.Add(e);
    g_PLFluxCalList.Add(e);
    g_iSelePLFlux = 1;
    EXPECT_TRUE(Open<CPLFluxCalDlg>(f, 32837, [](CPLFluxCalDlg& d) {
        EXPECT_EQ(d.ComboIndex(), 1);
        d.findChild<QCheckBox*>("1205")->setChecked(true);
    }));
    EXPECT_EQ(g_bUsePLFlux, 1);
    EXPECT_EQ(g_iSelePLFlux, 1);
    f.close();
}

TEST_F(LampCommandTest, PhosphorAndFluxLampWindowsOpen) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    g_SpecEngine.m_iLamp = 1;  // the command is offered for phosphor samples
    EXPECT_TRUE(Open<CPhoCalDlg>(f, 32813, [](CPhoCalDlg&) {}));
    g_bFluxDetector = 0;
    g_bUseFluxLampSelfCal = 1;
    g_SpecEngine.m_iTestType = 1;
    EXPECT_TRUE(Open<CFluxLampSelfCalDlg>(f, 32804, [](CFluxLampSelfCalDlg&) {}));
    f.close();
}
