// The five result panes: their layout in the two window shapes, the current
// result taken from the document on its updates and events, the spectrum
// pane's cursor, band and settings, the grade pane's verdicts, and
// screenshots of every pane with a demonstration result in both languages.
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "CieDiagram.h"
#include "Page1.h"
#include "SdcmChart.h"
#include "Page2.h"
#include "Page3.h"
#include "Page4.h"
#include "Page5.h"
#include "ShellGlobals.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "platform/profile.h"
#include "shell_fixture.h"
#include "testsupport/demo_result.h"
#include "testsupport/recording_device.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"

namespace {

// A result near 4000 K with a spectrum.
CSpecData WhiteResult() {
    CSpecData d;
    d.m_bSpecValid = 1;
    d.m_fSpect1 = 380, d.m_fSpect2 = 780, d.m_fInterval = 1;
    for (int i = 0; i <= 400; ++i) d.m_arSpectrum.push_back(float(0.5 + 0.5 * std::sin(i * 0.02)));
    d.m_fx = 0.3805f, d.m_fy = 0.3768f, d.m_fu = 0.2240f, d.m_fv = 0.4990f, d.m_fCCT = 3980;
    return d;
}

// A class set on the colour temperature: "W40" 3500..4500 K in green.
void GradeOnTemperature(CSpecDataList& list) {
    list.m_NewLEDClass.m_arChannel = {15};
    CNewLED w40;
    w40.m_strName = "W40";
    w40.m_arLower = {3500};
    w40.m_arUpper = {4500};
    w40.m_crColor = OrvaRGB(0, 255, 0);
    list.m_NewLEDClass.m_arClass = {w40};
}

void Click(QWidget* w, QEvent::Type type, int x, int y) {
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class PaneTest : public ShellTest {};

// The chart of the SDCM and CIE 1976 panes keeps 5 : 4 (height : width), the
// CIE 1931 picture 11 : 10, two pixels from the closer edges and centred along
// the other; the spectrum fills the pane below its row of controls; the grade
// fills the pane above its swatch.
TEST_F(PaneTest, LayoutInBothWindowShapes) {
    CVesmarDoc doc;
    CPage1 sdcm(doc);
    CPage2 cie1931(doc);
    CPage4 cie1976(doc);
    CPage3 spect(doc);
    CPage5 grade(doc);
    const struct {
        QSize pane;
        QRect sdcmChart, picture1931;
    } cases[] = {
        {{200, 300}, {2, 27, 196, 246}, {2, 42, 196, 216}},
        {{300, 200}, {72, 2, 156, 196}, {61, 2, 178, 196}},
        // Between the two proportions: the 11 : 10 picture stays inside the pane.
        {{200, 230}, {10, 2, 180, 226}, {2, 7, 196, 216}},
    };
    const std::initializer_list<QWidget*> panes{&sdcm, &cie1931, &cie1976, &spect, &grade};
    for (QWidget* w : panes) w->show();
    for (const auto& c : cases) {
        for (QWidget* w : panes) w->resize(c.pane);
        EXPECT_EQ(sdcm.Chart()->geometry(), c.sdcmChart) << c.pane.width() << "x" << c.pane.height();
        EXPECT_EQ(cie1976.Picture()->geometry(), c.sdcmChart);
        EXPECT_EQ(cie1931.Picture()->geometry(), c.picture1931);
        EXPECT_EQ(spect.Chart()->geometry(), QRect(0, 30, c.pane.width(), c.pane.height() - 30));
        EXPECT_EQ(grade.GradeLabel()->geometry(), QRect(5, 5, c.pane.width() - 10, c.pane.height() - 65));
        EXPECT_EQ(grade.Swatch()->geometry(), QRect(5, c.pane.height() - 58, c.pane.width() - 10, 53));
        // The chart's picture was made large at the start: it covers the pane.
        EXPECT_EQ(sdcm.Chart()->Image().size(), c.sdcmChart.size());
    }
}

// The panes take the document's current result once the update or the event
// has been handled, and draw it: the SDCM chart with the run's standard and
// steps, the CIE marks over the pictures, the grade.
TEST_F(PaneTest, FollowTheDocumentsCurrentResult) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* f = app.Frame();
    CVesmarDoc& doc = f->Document();
    auto* sdcm = qobject_cast<CPage1*>(f->ResultPane(0));
    auto* cie1931 = qobject_cast<CPage2*>(f->ResultPane(1));
    auto* cie1976 = qobject_cast<CPage4*>(f->ResultPane(2));
    auto* spect = qobject_cast<CPage3*>(f->ResultPane(3));
    auto* grade = qobject_cast<CPage5*>(f->ResultPane(4));
    ASSERT_TRUE(sdcm && cie1931 && cie1976 && spect && grade);
    EXPECT_EQ(sdcm->objectName(), "102");

    // Before the first test: a reset result, the bare pictures, three dashes.
    ASSERT_TRUE(Pump([&] { return sdcm->HasResult() && grade->HasResult(); }));
    EXPECT_EQ(sdcm->Data().m_bSpecValid, 0);
    EXPECT_EQ(grade->GradeLabel()->text(), "\n\n---");
    EXPECT_EQ(grade->Swatch()->BkColor(), QColor(192, 192, 192));
    testsupport::RecordingDevice bare(cie1931->Picture()->width(), cie1931->Picture()->height());
    {
        QPainter p(&bare);
        cie1931->PaintPicture(p);
    }
    EXPECT_EQ(bare.OfKind(testsupport::PaintOp::Image).size(), 1u) << "the shipped picture";
    EXPECT_TRUE(bare.Texts().empty());

    // A result becomes current and the select-record event arrives.
    GradeOnTemperature(doc.m_List);
    doc.m_CurItem.m_Data = WhiteResult();
    platform::PostEvent({kMsgSelectRecord, 0, 0, {}});
    ASSERT_TRUE(Pump([&] { return spect->Data().m_bSpecValid && cie1976->Data().m_bSpecValid; }));
    EXPECT_EQ(grade->GradeLabel()->text(), "\nW40\nPASS");
    EXPECT_EQ(grade->GradeLabel()->TextColor(), QColor(0, 0, 255));
    EXPECT_EQ(grade->Swatch()->BkColor(), QColor(0, 255, 0));
    EXPECT_EQ(grade->Swatch()->TextColor(), QColor(255, 0, 255));
    testsupport::RecordingDevice marked(cie1976->Picture()->width(), cie1976->Picture()->height());
    {
        QPainter p(&marked);
        cie1976->PaintPicture(p);
    }
    EXPECT_TRUE(marked.FindText("u'= 0.2240 v'= 0.4990"));
    EXPECT_TRUE(marked.FindText("Tc = 3980K"));

    // The SDCM chart with the run's own standard and steps.
    doc.m_List.m_Option.m_iSdcmStd = 2;
    doc.m_List.m_Option.m_iSdcm1 = 3;
    doc.m_List.m_Option.m_iSdcm2 = 7;
    doc.UpdateAllViews(0);
    QImage expected;
    ASSERT_TRUE(Pump([&] {
        expected = QImage(sdcm->Chart()->size(), QImage::Format_RGB32);
        expected.fill(QColor(CChartStatic::kBlue));
        QPainter p(&expected);
        p.setBackgroundMode(Qt::TransparentMode);
        DrawSDCMChart(p, 1, 0, 0, expected.width(), expected.height(), 0.3805f, 0.3768f, 2, 3, 7);
        p.end();
        return sdcm->Chart()->Image() == expected;
    }));

    // Another run type: the grade is taken again (the class set reads the
    // temperature whatever the type; a result out of it fails).
    doc.m_CurItem.m_Data.m_fCCT = 5000;
    platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
    ASSERT_TRUE(Pump([&] { return grade->GradeLabel()->text() == "\nOUT\nFAIL"; }));
    EXPECT_EQ(grade->GradeLabel()->TextColor(), QColor(255, 0, 0));
    EXPECT_FALSE(grade->Passed());
    f->close();
}

TEST_F(PaneTest, FailingGrades) {
    const struct {
        const char* grade;
        bool fails;
    } cases[] = {{"W40", false}, {"", false}, {"OUT", true}, {"W-40", true}, {"*", true}, {"---", true}, {"OUTX", false}};
    for (const auto& c : cases) EXPECT_EQ(CPage5::IsFailGrade(c.grade), c.fails) << c.grade;
}

// The spectrum pane: the cursor check and the graph type in profile section
// "Page3"; the cursor buttons move the cursor and keep it on the data; a
// click places it, a drag selects a band.
TEST_F(PaneTest, SpectrumCursorBandAndSettings) {
    {
        platform::Profile profile = OpenAppProfile();
        profile.WriteInt("Page3", "ShowCur", 0);
        profile.WriteInt("Page3", "DrawType", 0);
    }
    CVesmarDoc doc;
    doc.m_CurItem.m_Data = WhiteResult();
    CPage3 pane(doc);
    pane.resize(400, 330);
    pane.show();
    pane.Refresh();
    auto* cursor = Child<QCheckBox>(pane, "1088");
    auto* type = Child<QPushButton>(pane, "1096");
    EXPECT_FALSE(cursor->isChecked());
    EXPECT_EQ(pane.View().m_iDrawType, 0);
    for (const char* id : {"1090", "1091", "1092", "1093"}) EXPECT_FALSE(Child<QPushButton>(pane, id)->isEnabled());

    cursor->click();
    type->click();
    for (const char* id : {"1090", "1091", "1092", "1093"}) EXPECT_TRUE(Child<QPushButton>(pane, id)->isEnabled());
    const platform::Profile profile = OpenAppProfile();
    EXPECT_EQ(profile.GetInt("Page3", "ShowCur", -1), 1);
    EXPECT_EQ(profile.GetInt("Page3", "DrawType", -1), 1);

    Child<QPushButton>(pane, "1092")->click();
    EXPECT_EQ(pane.View().m_iCursor, 1);
    Child<QPushButton>(pane, "1093")->click();
    EXPECT_EQ(pane.View().m_iCursor, 6);
    Child<QPushButton>(pane, "1090")->click();
    Child<QPushButton>(pane, "1090")->click();
    EXPECT_EQ(pane.View().m_iCursor, 0) << "kept on the data";

    // A click at the right edge: the last point.
    CChartStatic* chart = pane.Chart();
    Click(chart, QEvent::MouseButtonPress, chart->width(), 100);
    Click(chart, QEvent::MouseButtonRelease, chart->width(), 100);
    EXPECT_EQ(pane.View().m_iCursor, 400);
    // A drag from right to left: a band between the two columns.
    Click(chart, QEvent::MouseButtonPress, 300, 100);
    Click(chart, QEvent::MouseButtonRelease, 120, 100);
    EXPECT_EQ(pane.View().m_iSelStart, 300);
    EXPECT_EQ(pane.View().m_iSelEnd, 120);
    EXPECT_EQ(pane.View().m_bFromPixel, 1);
    // A cursor button ends the band at the cursor.
    Child<QPushButton>(pane, "1091")->click();
    EXPECT_EQ(pane.View().m_iSelStart, pane.View().m_iSelEnd);
    EXPECT_EQ(pane.View().m_bFromPixel, 0);
}

// Every pane with a demonstration result, in both languages, for review.
TEST_F(PaneTest, Screenshots) {
    CVesmarDoc doc;
    ASSERT_EQ(testsupport::MakeDemoResult(doc.m_CurItem.m_Data), "");
    ASSERT_TRUE(g_ColorStandard.m_Pic1931 && g_ColorStandard.m_Pic1931->IsLoaded());
    GradeOnTemperature(doc.m_List);
    doc.m_List.m_Option.m_iSdcmStd = int(g_ColorStandard.m_arSdcm.size());  // Auto
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CPage1 sdcm(doc);
        CPage2 cie1931(doc);
        CPage4 cie1976(doc);
        CPage3 spect(doc);
        CPage5 grade(doc);
        const char* names[] = {"sdcm", "cie1931", "cie1976", "spect", "pass"};
        QWidget* panes[] = {&sdcm, &cie1931, &cie1976, &spect, &grade};
        for (int i = 0; i < 5; ++i) {
            panes[i]->resize(360, 420);
            panes[i]->show();
            static_cast<CResultPane*>(panes[i])->Refresh();
            QApplication::processEvents();
            Shot(*panes[i], std::string("pane_") + names[i] + (english ? "_en" : "_zh") + ".png");
        }
    }
}

}  // namespace
