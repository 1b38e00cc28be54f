// The spectral, ultraviolet and mode-coefficient calibration windows from the
// frame, and the spectral calibration's check of the run's photometric type.
#include <QComboBox>

#include "ModeKCalDlg.h"
#include "SpectrumCalDlg.h"
#include "UVSpectrumCalDlg.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "shell_fixture.h"

namespace {

class CalRunCommandTest : public ShellTest {
protected:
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

}  // namespace

TEST_F(CalRunCommandTest, EachCommandOpensItsWindow) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    EXPECT_TRUE(Open<CSpectrumCalDlg>(f, 32785, [](CSpectrumCalDlg&) {}));
    EXPECT_TRUE(Open<CUVSpectrumCalDlg>(f, 32833, [](CUVSpectrumCalDlg&) {}));
    EXPECT_TRUE(Open<CModeKCalDlg>(f, 32809, [](CModeKCalDlg&) {}));
    f.close();
}

TEST_F(CalRunCommandTest, SpectralCalibrationKeepsTheTypeOfARunWithResults) {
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
