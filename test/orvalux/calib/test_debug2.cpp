// Service page 2: the line pairs, the fit and its replacement of the engine's
// polynomial, the line finder on the page, sampling and the raw-data file.
#include <QRegularExpression>
#include <QTableWidget>

#include <cmath>

#include "Debug2.h"
#include "pages_fixture.h"
#include "platform/profile.h"

namespace {

// Enters pairs of a standard line and a pixel on the second service page, fits them, searches for
// a line and samples, again through numbered controls. The pairs live in the page's table and in a
// working file, from which a later page gets them back. A good fit fills the coefficient field and
// enables button 1050; pressing that button is the separate step that changes the engine and its
// files.
class Debug2Test : public PageTest {
protected:
    // The standard lines of "WL.dat" (mercury first).
    int LineIndex(float wl) const {
        // The match allows 0.01 nm because the values are floats. A missing line marks the test as
        // failed but still returns 0, so the caller goes on with a row number instead of stopping
        // here.
        for (size_t i = 0; i < env.eng->m_arLineWL.size(); ++i)
            if (std::fabs(env.eng->m_arLineWL[i] - wl) < 0.01f) return int(i);
        ADD_FAILURE() << "no standard line at " << wl;
        return 0;
    }
    // The index into m_arLineWL is used as the row of list 1037, so both must keep the same order.
    // The pixel is typed with two decimals: 139.5825 goes in as 139.58.
    void AddPair(CDebug2& page, float wl, float pix) {
        Pick(page, "1037", LineIndex(wl));
        Type(page, "1025", QString::number(double(pix), 'f', 2));
        Click(page, "1017");
    }
    // The position travels through the profile, so this must run before the page is built.
    void StartCursorAt(float pix) {
        platform::Profile p = OpenAppProfile();
        p.WriteFloat("Start_Debug2_A", "Pix", pix, "%f");
    }
    static std::vector<float> Line(double centre, double sigma) {
        std::vector<float> v(1024);
        // A peak of 30000 without noise. With centre 300.5 and sigma 3, pixels 300 and 301 both
        // get about 29586.
        for (int i = 0; i < 1024; ++i) v[size_t(i)] = float(30000 * std::exp(-0.5 * std::pow((i - centre) / sigma, 2)));
        return v;
    }
};

}  // namespace

TEST_F(Debug2Test, TwoPairsAreNoFit) {
    CDebug2 page(*env.eng);
    AddPair(page, 404.656f, 61.6f);
    AddPair(page, 435.833f, 139.6f);
    Click(page, "1047");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(FieldText(page, "1040"), "");
    EXPECT_FALSE(Enabled(page, "1050"));
    EXPECT_EQ(env.Lines("temp.WLC")[0], "WLCOR");
}

TEST_F(Debug2Test, FourPairsFitAndReplaceTheEnginesPolynomial) {
    CDebug2 page(*env.eng);
    // pixel = (wl - 380) / 0.4
    for (float wl : {546.074f, 404.656f, 576.960f, 435.833f}) AddPair(page, wl, (wl - 380.0f) / 0.4f);
    auto* list = Child<QTableWidget>(page, "1036");
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(0, 1)->text(), " 404.656") << "sorted by wavelength";
    EXPECT_EQ(list->item(3, 0)->text(), "4");
    Click(page, "1047");
    EXPECT_TRUE(m_messages.empty());
    const QString coef = FieldText(page, "1040");
    EXPECT_TRUE(QRegularExpression("^(-?\\d\\.\\d{6}e[+-]\\d{2} ){4}$").match(coef).hasMatch()) << coef.toStdString();
    ASSERT_TRUE(Enabled(page, "1050"));

    env.eng->m_iBin = 1;
    env.eng->m_iMode = 0;
    Click(page, "1050");
    // Typing rounds a pixel by up to 0.005, which is 0.002 nm at 0.4 nm a pixel and stays inside
    // the tolerance.
    EXPECT_NEAR(env.eng->m_dWLCoef[0], 380.0, 0.01);
    EXPECT_NEAR(env.eng->m_dWLCoef[1], 0.4, 1e-5);
    for (const char* file : {"cal/wavecor_1.dat", "cal/wavecor.dat"}) {
        const std::vector<std::string> lines = env.Lines(file);
        ASSERT_FALSE(lines.empty()) << file;
        double c0 = 0, c1 = 0;
        ASSERT_EQ(platform::ScanC(lines[0].c_str(), "%lf %lf", &c0, &c1), 2) << file;
        EXPECT_NEAR(c0, 380.0, 0.01) << file;
        EXPECT_NEAR(c1, 0.4, 1e-5) << file;
    }
    // The working file holds the pairs for the next visit.
    CDebug2 again(*env.eng);
    // The first page is still alive here, so the working file must be written before a page is
    // destroyed.
    EXPECT_EQ(again.Table().GetSize(), 4);
}

TEST_F(Debug2Test, FallingPixelsFailTheFitOnce) {
    CDebug2 page(*env.eng);
    AddPair(page, 404.656f, 400);
    AddPair(page, 435.833f, 300);
    AddPair(page, 546.074f, 200);
    Click(page, "1047");
    EXPECT_EQ(Count("Correct fail!"), 1);
    EXPECT_EQ(FieldText(page, "1040"), "");
    EXPECT_FALSE(Enabled(page, "1050"));
    // A pair at a wavelength already listed replaces it; so does one at a pixel already used.
    AddPair(page, 435.833f, 150);
    // This pair hits both rules: it replaces the old 546.074 entry at pixel 200 and pushes out
    // 435.833, which had just taken pixel 150. What remains is 404.656 at 400 and 546.074 at 150.
    AddPair(page, 546.074f, 150);
    EXPECT_EQ(page.Table().GetSize(), 2);
    EXPECT_EQ(page.Table().m_arWL[1], 546.074f);
}

TEST_F(Debug2Test, DeleteAsksFirst) {
    CDebug2 page(*env.eng);
    AddPair(page, 404.656f, 61.6f);
    AddPair(page, 435.833f, 139.6f);
    auto* list = Child<QTableWidget>(page, "1036");
    list->selectRow(0);
    m_answer = platform::kIdCancel;
    Click(page, "1022");
    EXPECT_EQ(page.Table().GetSize(), 2);
    m_answer = platform::kIdOk;
    list->selectRow(0);
    Click(page, "1022");
    ASSERT_EQ(page.Table().GetSize(), 1);
    EXPECT_EQ(page.Table().m_arWL[0], 435.833f);
    EXPECT_TRUE(Said("确定删除所选择的波长与像素?"));
}

TEST_F(Debug2Test, FindPeakOnASymmetricLine) {
    StartCursorAt(300);
    CDebug2 page(*env.eng);
    page.SetData(Line(300.5, 3.0));
    EXPECT_EQ(page.View().m_iZoomFrom, 275);
    EXPECT_EQ(page.View().m_iZoomTo, 325);
    Click(page, "1044");
    // Pixels 300 and 301 are equally high, and the first of them wins.
    EXPECT_EQ(page.CursorPixel(), 300.0f) << "peak mode: the highest pixel";
    Click(page, "1114");
    Type(page, "1191", "10");
    Click(page, "1044");
    EXPECT_NEAR(page.CursorPixel(), 300.5, 0.01);
    EXPECT_EQ(page.View().m_iCursor, 300);
    EXPECT_EQ(FieldText(page, "1025"), "300.5");
}

TEST_F(Debug2Test, CursorNearTheStartKeepsTheZoomInsideTheData) {
    StartCursorAt(3);
    CDebug2 page(*env.eng);
    page.SetData(Line(2.0, 2.0));
    // The window reaches 25 pixels to either side of the cursor: 3 - 25 is cut to 0, and 3 + 25
    // gives 28.
    EXPECT_EQ(page.View().m_iZoomFrom, 0);
    EXPECT_EQ(page.View().m_iZoomTo, 28);
    Click(page, "1044");
    EXPECT_EQ(page.CursorPixel(), 2.0f);
    Click(page, "1114");
    Click(page, "1044");
    // The tolerance is wider than for the full line because the left flank is cut off: pixel 0
    // still holds about 18196 counts.
    EXPECT_NEAR(page.CursorPixel(), 2.0, 0.6);
    ExpectNothingCut(page, "CDebug2_cursor_at_start.png");
    Shot(page, "CDebug2_cursor_at_start.png");
}

TEST_F(Debug2Test, TestSamplesAndWritesTheProfileOnlyOnSuccess) {
    CDebug2 page(*env.eng);
    Type(page, "1001", "50");
    env.eng->SampleDark(50, 1);
    Click(page, "1018");
    ASSERT_EQ(page.Data().size(), 1024u);
    EXPECT_EQ(page.Data()[10], 59000.0f) << "raw counts less the dark";
    platform::Profile p = OpenAppProfile();
    EXPECT_EQ(p.GetString("Start_Debug2_A", "IntTime", ""), "50.000000");
    EXPECT_TRUE(p.HasKey("Start_Debug2_A", "PathName"));

    Type(page, "1001", "70");
    g_bDemo = false;
    env.eng->m_strSpecType = "NO_SUCH_HEAD";
    Click(page, "1018");
    EXPECT_TRUE(Said("Sample fail!"));
    // The profile object was read before the failed sample. Without the reload it would show the
    // old 50 even if the failure had written 70.
    p.Reload();
    EXPECT_EQ(p.GetString("Start_Debug2_A", "IntTime", ""), "50.000000");
}

TEST_F(Debug2Test, ReadDataTakes1024LinesAndSaysWhenShort) {
    CDebug2 page(*env.eng);
    env.Write("raw.dat", "   0 10.5\n   1 11.5\n");
    nextFile = m_dir + "raw.dat";
    Click(page, "1112");
    EXPECT_TRUE(Said("The file holds only 2 of 1024 lines; the rest is taken as 0."));
    ASSERT_EQ(page.Data().size(), 1024u);
    EXPECT_EQ(page.Data()[1], 11.5f);
    EXPECT_EQ(env.eng->m_fAD[1], 11.5f);
    EXPECT_EQ(asks.back().filter, "TXT Files(*.dat)");
}

TEST_F(Debug2Test, SmallSignalAndViewingPosition) {
    CDebug2 page(*env.eng);
    Type(page, "1154", "120");
    Type(page, "1253", "60");
    Click(page, "1252");
    EXPECT_TRUE(Said("Please enter a number between 0 and 50."));
    Type(page, "1253", "15");
    Click(page, "1252");
    EXPECT_EQ(g_fCalSmallAD, 120.0f);
    EXPECT_EQ(g_fCalSmallADWL, 15.0f);
    auto* angle = Child<QComboBox>(page, "1284");
    angle->setCurrentIndex(3);
    // QComboBox does not emit activated when code changes the index, so the signal a user's choice
    // would send is raised by hand.
    emit angle->activated(3);
    EXPECT_EQ(env.eng->m_iAnglePos, 3);
    // These are globals and outlive the page, so they go back to 0 for the tests that follow.
    g_fCalSmallAD = g_fCalSmallADWL = 0;
}
