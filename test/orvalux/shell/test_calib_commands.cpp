// The calibration windows from the frame: the flux calibration lists loaded
// at the start, the photometric calibration command choosing its window and
// taking the multi-group choice back, and the two line checks; the spectral,
// ultraviolet and mode-coefficient calibration windows, and the spectral
// calibration's check of the run's photometric type.
#include <QComboBox>

#include "FluxCalDlg.h"
#include "FluxCalList.h"
#include "FluxMultiCalDlg.h"
#include "HalfWidthCheckDlg.h"
#include "ModeKCalDlg.h"
#include "ShellGlobals.h"
#include "SpectrumCalDlg.h"
#include "UVSpectrumCalDlg.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "WLCheckDlg.h"
#include "shell_fixture.h"

namespace {

class CalibCommandTest : public ShellTest {
protected:
    void TearDown() override {
        g_bFluxGroup = 0;
        g_bFluxDetector = 0;
        g_FluxCalList.RemoveAll();
        g_PLFluxCalList.RemoveAll();
        ShellTest::TearDown();
    }
    // Runs a command whose window is modal; `look` sees the window, which then closes.
    template <class Dlg>
    bool Open(CMainFrame& f, int id, const std::function<void(Dlg&)>& look) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Dlg*>(QApplication::activeModalWidget());
            if (d) {
                seen = true;
                look(*d);
            }
            if (QWidget* w = QApplication::activeModalWidget()) qobject_cast<QDialog*>(w)->reject();
        });
        f.SendCommand(id);
        return seen;
    }
};

CFluxCalData Entry(const std::string& name, float k) {
    CFluxCalData e;
    e.m_strName = name;
    e.m_strTime = "2026-12-18,01:00";
    e.m_fK = k;
    e.m_fModeK = e.m_fSelfK = 1;
    e.m_fStaFlux = 1000;
    e.m_fCurr = 1;
    return e;
}

}  // namespace

TEST_F(CalibCommandTest, PhotometricCalibrationOpensItsWindowAndTakesTheChoiceBack) {
    CFluxCalList saved;
    saved.Add(Entry("A", 0.25f));
    saved.Add(Entry("B", 0.5f));
    ASSERT_EQ(saved.Save(m_app + "Cal/Flux_multi.cal"), 1);
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    ASSERT_EQ(g_FluxCalList.GetSize(), 2) << "loaded at the start";

    g_bFluxDetector = 1;
    g_SpecEngine.m_iTestType = 1;
    g_bFluxGroup = 1;
    g_iSeleCalFlux = -1;
    EXPECT_TRUE(Open<CFluxMultiCalDlg>(f, 32804, [](CFluxMultiCalDlg& d) {
        d.findChild<QComboBox*>("1208")->setCurrentIndex(1);
    }));
    EXPECT_EQ(g_iSeleCalFlux, 1);
    EXPECT_FLOAT_EQ(g_SpecEngine.m_fFluxK[1], 0.5f);

    g_bFluxGroup = 0;
    EXPECT_TRUE(Open<CFluxCalDlg>(f, 32804, [](CFluxCalDlg&) {}));
    f.close();
}

TEST_F(CalibCommandTest, LineChecksOpenFromTheirCommands) {
    WriteFile(m_app + "Cal/BWCheck.dat", "");  // the half-width check is offered with it
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    EXPECT_TRUE(Open<CWLCheckDlg>(f, 32796, [](CWLCheckDlg&) {}));
    EXPECT_TRUE(Open<CHalfWidthCheckDlg>(f, 32840, [](CHalfWidthCheckDlg&) {}));
    EXPECT_TRUE(fs::exists(m_app + "wlcheck.dat")) << "written at closing";
    f.close();
}

TEST_F(CalibCommandTest, SpectralUltravioletAndModeCoefficientWindowsOpenFromTheirCommands) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    EXPECT_TRUE(Open<CSpectrumCalDlg>(f, 32785, [](CSpectrumCalDlg&) {}));
    EXPECT_TRUE(Open<CUVSpectrumCalDlg>(f, 32833, [](CUVSpectrumCalDlg&) {}));
    EXPECT_TRUE(Open<CModeKCalDlg>(f, 32809, [](CModeKCalDlg&) {}));
    f.close();
}

TEST_F(CalibCommandTest, SpectralCalibrationKeepsTheTypeOfARunWithResults) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    CVesmarDoc& doc = f.Document();
    g_SpecEngine.m_iTestType = 1;
    auto pickIlluminance = [](CSpectrumCalDlg& d) { d.findChild<QComboBox*>("1008")->setCurrentIndex(2); };

    // An empty run takes the new type and the list its columns.
    ASSERT_EQ(doc.m_List.GetCount(), 0);
    EXPECT_TRUE(Open<CSpectrumCalDlg>(f, 32785, pickIlluminance));
    EXPECT_EQ(g_SpecEngine.m_iTestType, 2);
    EXPECT_EQ(doc.m_List.m_iListType, 6);

    // A run with a result keeps its type.
    g_SpecEngine.m_iTestType = 1;
    doc.m_List.Add(CSpecData());
    ClearMessages();
    EXPECT_TRUE(Open<CSpectrumCalDlg>(f, 32785, pickIlluminance));
    EXPECT_EQ(g_SpecEngine.m_iTestType, 1);
    EXPECT_EQ(Messages().back(), "can not modify select,pleae new a file and select!");
    f.close();
}
