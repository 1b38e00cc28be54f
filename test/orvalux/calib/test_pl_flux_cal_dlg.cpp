// The flux correction with flux standard lamps on the demo lamp: the factor
// as "%e", entries appended under repeated names, deletes answered, the file
// written at the exit, and the refusals (no spectral calibration, overflow, a
// flux of 0) that change neither the factor nor the list.
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

#include <filesystem>

#include "FluxCalList.h"
#include "PLFluxCalDlg.h"
#include "lamp_env.h"
#include "platform/profile.h"
#include "ui/InfoWnd.h"

namespace {

class PLFluxTest : public LampTest {
protected:
    void TearDown() override {
        list.RemoveAll();
        LampTest::TearDown();
    }
    CPLFluxCalList list;
};

TEST_F(PLFluxTest, CalibrateSaveDeleteAndLeave) {
    LampReads(800);
    CPLFluxCalDlg dlg(*lamp, list, 1, 5);
    EXPECT_EQ(FieldText(dlg, "1207"), "1.0");
    EXPECT_EQ(FieldText(dlg, "1238"), "1000");
    EXPECT_EQ(FieldText(dlg, "1174"), "光通量标准灯");
    EXPECT_FALSE(Enabled(dlg, "1098"));
    EXPECT_EQ(dlg.View().m_bShowCur, 1);

    Run(dlg, "1177");
    EXPECT_EQ(m_messages.back(), "OK!");
    EXPECT_EQ(FieldText(dlg, "1207"), "1.250000e+00");
    EXPECT_EQ(dlg.View().m_bShowCur, 0) << "a calibration clears the first chart flag";
    ASSERT_TRUE(Enabled(dlg, "1098"));
    Click(dlg, "1098");
    EXPECT_FALSE(Enabled(dlg, "1098"));
    Run(dlg, "1177");
    Click(dlg, "1098");
    ASSERT_EQ(list.GetSize(), 2) << "the same name twice gives two entries";
    EXPECT_EQ(list.At(1).m_strName, "光通量标准灯");
    EXPECT_FLOAT_EQ(list.At(1).m_fK, 1.25f);
    EXPECT_EQ(list.At(1).m_fStaFlux, 1000.0f);
    EXPECT_EQ(dlg.ComboIndex(), 1);
    auto* table = Child<QTableWidget>(dlg, "1038");
    EXPECT_EQ(table->item(1, 0)->text(), " 0002");
    EXPECT_EQ(table->item(1, 2)->text(), "1.250000e+00");
    EXPECT_EQ(table->item(1, 3)->text(), "1000.0");
    EXPECT_EQ(Child<QComboBox>(dlg, "1208")->itemText(0), " 1.  光通量标准灯");

    // A factor typed by hand counts.
    Type(dlg, "1174", "Typed");
    Type(dlg, "1207", "1.0");
    Run(dlg, "1177");
    Type(dlg, "1207", "1.0");
    Click(dlg, "1098");
    EXPECT_EQ(list.At(2).m_fK, 1.0f);

    // Delete asks; Cancel keeps the entry.
    table->setCurrentCell(0, 0);
    m_answer = platform::kIdCancel;
    Click(dlg, "1018");
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(m_messages.back(), "Are you sure?");
    table->setCurrentCell(0, 0);
    m_answer = platform::kIdOk;
    Click(dlg, "1018");
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "cal/PLFlux.cal")) << "written only at the exit";

    Child<QCheckBox>(dlg, "1205")->setChecked(false);
    dlg.reject();
    CPLFluxCalList back;
    ASSERT_EQ(back.Load(m_dir + "cal/PLFlux.cal"), 1);
    EXPECT_EQ(back.GetSize(), 2);
    EXPECT_EQ(dlg.UseFlag(), 0);
    const platform::Profile p = OpenAppProfile();
    EXPECT_EQ(p.GetInt("Cal_PL_Flux", "UseFluxPL", 9), 0);
    EXPECT_EQ(p.GetString("Cal_PL_Flux", "Name", ""), "Typed");
}

TEST_F(PLFluxTest, RefusedCalibrationsChangeNothing) {
    CPLFluxCalDlg dlg(*lamp, list, 0, 0);
    // No spectral calibration for the range: the engine finds no calibration files.
    const std::string flux = m_dir + "cal/Flux.cal";
    std::filesystem::rename(flux, m_dir + "Flux.keep");
    std::filesystem::remove(platform::ResolvePath(lamp->SpectralCalPath()));
    Run(dlg, "1177");
    EXPECT_EQ(m_messages.back(), "Please first Spectrum Calibration!");
    EXPECT_EQ(FieldText(dlg, "1207"), "1.0");
    EXPECT_FALSE(Enabled(dlg, "1098"));
    std::filesystem::copy_file(m_dir + "cal/Li_Stad_FULL2.cal", platform::ResolvePath(lamp->SpectralCalPath()));
    std::filesystem::rename(m_dir + "Flux.keep", flux);

    // Overflow stops the run with its notice.
    lamp->gain = 100;
    m_messages.clear();
    Run(dlg, "1177");
    EXPECT_EQ(GetInfoText(), "Overflow,please adjust...");
    EXPECT_FALSE(Said("OK!"));
    EXPECT_EQ(FieldText(dlg, "1207"), "1.0");

    // A spectrum without flux gives no factor.
    lamp->gain = 1;
    LampReads(0);
    Run(dlg, "1177");
    EXPECT_TRUE(Said("The flux is 0"));
    EXPECT_EQ(FieldText(dlg, "1207"), "1.0");
    EXPECT_FALSE(Enabled(dlg, "1098"));

    lamp->fail = true;
    Run(dlg, "1177");
    EXPECT_EQ(m_messages.back(), "Sample fail!");
    EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(PLFluxTest, WindowInBothLanguages) {
    CPLFluxCalData e;
    e.m_strName = "D204";
    e.m_strTime = "2026-12-18,02:00";
    e.m_fStaFlux = 1000;
    e.m_fK = 1.25f;
    list.Add(e);
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CPLFluxCalDlg dlg(*lamp, list, 1, 0);
        ExpectNothingCut(dlg, "CPLFluxCalDlg");
        Shot(dlg, std::string("CPLFluxCalDlg_") + (english ? "en" : "zh") + ".png");
    }
}

}  // namespace
