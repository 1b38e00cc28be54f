// The self-absorption windows on the engine in demo mode: the two auxiliary
// lamp readings and their ratio, the method's effect on OK and Cancel, the
// spectra saved and loaded as "*.slf", and the named list with its range,
// its selection after deletes and its file rewritten after each change.
#include <QComboBox>
#include <QTimer>

#include "NumHelpers.h"
#include "SelfKSelectDlg.h"
#include "SelfKSetDlg.h"
#include "calib/LampCal.h"
#include "lamp_env.h"
#include "platform/profile.h"

namespace {

// Runs the two self-absorption windows against the demo engine: one measures the auxiliary lamp
// twice and forms a ratio, the other edits a named list of coefficients. Readings and spectra land
// in the engine's m_SelfCorrect, which the windows of a test share, while the coefficients go to
// the list file in the scratch folder. ListFile loads that file afresh on each call, so its
// assertions see what was written and not what a window holds. The standard reading and the test
// reading are both needed before a coefficient appears.
class SelfKTest : public LampTest {
protected:
    calib::SelfKList ListFile() {
        calib::SelfKList l;
        l.Load(m_dir + "cal/self_k_list.dat");
        return l;
    }
    static int Items(QWidget& w) { return Child<QComboBox>(w, "1208")->count(); }
    static int Current(QWidget& w) { return Child<QComboBox>(w, "1208")->currentIndex(); }
};

TEST_F(SelfKTest, ReadingsGiveTheRatioAndTheMethodDecidesWhatOkKeeps) {
    CSpecEngine& e = *env.eng;
    CSelfKSetDlg dlg(e);
    dlg.m_iMethod = 2;
    // The start value differs from the ratio measured below, so its replacement can be seen.
    dlg.m_fSelfK = 0.8f;
    dlg.show();
    EXPECT_EQ(FieldText(dlg, "1269"), "0.8");
    EXPECT_TRUE(Enabled(dlg, "1269"));

    // The gain scales the demo reading. The standard side is taken at 1.2345 and the test side at
    // 1.0, which makes the ratio 1.2345 / 1.0.
    lamp->gain = 1.2345f;
    Run(dlg, "1190");
    const float reading = dlg.m_SpecData.m_fPhSpec;
    ASSERT_GT(reading, 0);
    EXPECT_EQ(FieldText(dlg, "1266").toStdString(), FormatSignificant(reading, 5));
    EXPECT_GT(e.m_SelfCorrect.m_nStdNum, 0);
    EXPECT_LE(e.m_SelfCorrect.m_nStdNum, CSelfCorrectData::kMaxPoints);
    EXPECT_EQ(FieldText(dlg, "1268"), "") << "one side alone gives no coefficient";

    // The test lamp absorbs less of the auxiliary lamp's light: standard over test.
    lamp->gain = 1.0f;
    Run(dlg, "1191");
    EXPECT_EQ(FieldText(dlg, "1268"), "1.2345");
    EXPECT_EQ(FieldText(dlg, "1269"), "1.2345") << "method 2 takes it as the coefficient";
    EXPECT_GT(e.m_SelfCorrect.m_nTestNum, 0);

    // Cancel keeps it; OK with method 1 gives 1.0.
    dlg.reject();
    // The measured coefficient is already stored in the member when the reading ends, so leaving
    // by Cancel does not bring back 0.8.
    EXPECT_NEAR(dlg.m_fSelfK, 1.2345f, 1e-4);
    EXPECT_EQ(dlg.m_iMethod, 2);

    CSelfKSetDlg spectral(e);
    spectral.m_iMethod = 1;
    spectral.m_fSelfK = 1.3f;
    spectral.show();
    EXPECT_FALSE(Enabled(spectral, "1269"));
    EXPECT_TRUE(Enabled(spectral, "1098"));
    spectral.accept();
    // Method 1 corrects with the spectra, so the single coefficient must be neutral; the 1.3 set
    // before is replaced by 1.0 on OK.
    EXPECT_EQ(spectral.m_fSelfK, 1.0f);
    EXPECT_EQ(spectral.result(), QDialog::Accepted);

    // A window whose method was not set offers neither loading nor saving.
    CSelfKSetDlg none(e);
    none.show();
    EXPECT_FALSE(Enabled(none, "1247"));
    EXPECT_FALSE(Enabled(none, "1098"));
}

TEST_F(SelfKTest, SpectraGoToSlfFilesAndMeasuredCoefficientsToTheList) {
    CSpecEngine& e = *env.eng;
    CSelfKSetDlg dlg(e);
    dlg.m_iMethod = 1;
    dlg.show();
    Run(dlg, "1190");
    const int n = e.m_SelfCorrect.m_nStdNum;
    // The file dialog is answered from nextFile, and each request is recorded in asks for the
    // checks below.
    nextFile = m_dir + "lamp.slf";
    Click(dlg, "1098");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_TRUE(asks[0].save);
    EXPECT_EQ(asks[0].filter, "Self files(*.slf)");
    EXPECT_EQ(asks[0].defaultExt, ".slf");
    // The count is cleared so that getting n back can come from the file alone.
    e.m_SelfCorrect.m_nStdNum = 0;
    Click(dlg, "1247");
    EXPECT_EQ(e.m_SelfCorrect.m_nStdNum, n) << "loaded back from the file";
    // An empty path plays the part of a cancelled file dialog.
    nextFile.clear();
    e.m_SelfCorrect.m_nStdNum = 0;
    Click(dlg, "1247");
    EXPECT_EQ(e.m_SelfCorrect.m_nStdNum, 0) << "Cancel loads nothing";

    // Method 2: the measured coefficient joins the list as "NewAdd".
    Pick(dlg, "1008", 2);
    // The signal is sent by hand because setting a combo box index in code does not emit
    // activated, which Qt reserves for a user's choice.
    Child<QComboBox>(dlg, "1008")->activated(2);
    Run(dlg, "1191");
    ASSERT_FALSE(FieldText(dlg, "1268").isEmpty());
    // The message expected after the click is the Chinese one, so the language is switched first.
    g_bEnglish = 0;
    Click(dlg, "1098");
    EXPECT_TRUE(Said("已增加自吸收数据!"));
    const calib::SelfKList l = ListFile();
    ASSERT_EQ(l.Size(), 1);
    EXPECT_EQ(l.m_arName[0], "NewAdd");
}

TEST_F(SelfKTest, ListKeepsItsRangeSelectionAndFile) {
    CSelfKSelectDlg dlg;
    EXPECT_EQ(Items(dlg), 0);
    EXPECT_EQ(FieldText(dlg, "1174"), "Lamp");
    for (const char* name : {"A", "B", "C"}) {
        Type(dlg, "1174", name);
        Type(dlg, "1207", "1.5");
        Click(dlg, "1017");
    }
    EXPECT_EQ(Items(dlg), 3);
    // A new entry is appended and becomes the selection, so after three adds the index is 2.
    EXPECT_EQ(Current(dlg), 2);
    EXPECT_EQ(ListFile().Size(), 3) << "written after each add";
    EXPECT_EQ(Child<QComboBox>(dlg, "1208")->itemText(0).toStdString(), "#01.A                 1.500");

    // Outside 0.001 to 1000 is refused by the field.
    Type(dlg, "1207", "0.0001");
    Click(dlg, "1017");
    EXPECT_EQ(Items(dlg), 3);
    EXPECT_FALSE(m_messages.empty());

    Type(dlg, "1174", "B2");
    Type(dlg, "1207", "2");
    Pick(dlg, "1208", 1);
    // This button overwrites the selected entry in place with the typed name and factor; entry 1
    // changes from "B" with 1.5 to "B2" with 2.
    Click(dlg, "1019");
    EXPECT_EQ(ListFile().m_arName[1], "B2");
    EXPECT_FLOAT_EQ(ListFile().m_arK[1], 2.0f);
    EXPECT_EQ(Current(dlg), 1);

    Pick(dlg, "1208", 2);
    Click(dlg, "1018");
    EXPECT_EQ(Current(dlg), 1) << "deleting the last of three selects the second";
    EXPECT_EQ(ListFile().Size(), 2);
    // The second entry goes first and the last remaining one next, so these two clicks pass
    // through the step from one item to none.
    Click(dlg, "1018");
    Click(dlg, "1018");
    EXPECT_EQ(Items(dlg), 0);
    EXPECT_EQ(Current(dlg), -1) << "the only item deleted leaves no selection";
    EXPECT_EQ(ListFile().Size(), 0);

    // Choosing an entry shows it; OK keeps the choice.
    Type(dlg, "1174", "Halogen");
    Type(dlg, "1207", "0.95");
    Click(dlg, "1017");
    // The choice is announced as a user would make it, so that the window takes over the entry
    // before OK stores its name and index in the profile.
    Child<QComboBox>(dlg, "1208")->activated(0);
    dlg.accept();
    EXPECT_FLOAT_EQ(dlg.K(), 0.95f);
    calib::SelfKSelectSettings s;
    s.Load(OpenAppProfile());
    EXPECT_EQ(s.m_strName, "Halogen");
    EXPECT_EQ(s.m_iSele, 0);
}

TEST_F(SelfKTest, WindowsInBothLanguages) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        const std::string lang = english ? "en" : "zh";
        CSelfKSetDlg set(*env.eng);
        set.m_iMethod = 2;
        ExpectNothingCut(set, "CSelfKSetDlg");
        Shot(set, "CSelfKSetDlg_" + lang + ".png");
        CSelfKSelectDlg select;
        ExpectNothingCut(select, "CSelfKSelectDlg");
        Shot(select, "CSelfKSelectDlg_" + lang + ".png");
    }
}

}  // namespace
