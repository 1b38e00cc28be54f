// The printed report: its shared lines, both layouts on a recording device,
// the pictures and the guarantees of a drawing (nothing read past the record,
// nothing changed, the same drawing every time).
#include <QFontMetrics>
#include <cmath>
#include <gtest/gtest.h>

#include <QPainter>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "NumHelpers.h"
#include "ReportPrint.h"
#include "ResultList.h"
#include "SpecEngine.h"
#include "WhiteZoneSet.h"
#include "print_sample.h"
#include "testsupport/recording_device.h"

using testsupport::PaintOp;
using testsupport::RecordingDevice;

namespace {

class ReportTest : public ::testing::Test {
protected:
    // The report functions read the language and the optional parts from process-wide globals, so
    // each test starts from the same values. TearDown restores English because several tests end
    // in Chinese.
    void SetUp() override {
        printtest::EnsureApp();
        g_bEnglish = 1;
        g_bShowCRI = 0;
        g_bPrintScotopic = 0;
        g_bPhotonColumns = 0;
    }
    void TearDown() override { g_bEnglish = 1; }
    // Looks for a part of a single drawn string; a phrase drawn in two pieces is not found.
    static bool Has(const RecordingDevice& dev, const QString& part) {
        for (const QString& t : dev.TextList())
            if (t.contains(part)) return true;
        return false;
    }
    static ReportArgs Args(int w, int h, int listType = 0) {
        ReportArgs a;
        a.left = 0, a.top = 0, a.right = w, a.bottom = h;
        a.listType = listType;
        a.diagram = 5;  // the zone diagram needs no pictures
        return a;
    }
};

// A picture that only says where it was drawn.
class FakePicture : public IImageObject {
public:
    int Load(const std::string&) override { return 1; }
    int Scale(int, int) override { return 1; }
    int Draw(QPainter* dc, int x, int y, int w, int h, int, int) override {
        // A colour of its own, so that FillsWith can count the drawn pictures apart from the white
        // bands.
        dc->fillRect(x, y, w, h, QColor(1, 2, 3));
        return 1;
    }
    int IsLoaded() const override { return 1; }
    int GetWidth() const override { return 370; }
    int GetHeight() const override { return 125; }
};

struct LineCase {
    int listType;
    int lamp;
    float distance;
    float rad;
    int english;
    const char* expected;  // a part the line holds
    const char* absent;    // a part it must not hold, or ""
};

TEST_F(ReportTest, PhotometricLineFollowsTypeDistanceAndLanguage) {
    std::string mwUnit;
    // The unit's name is asked for instead of being written out. oneAsMilli has to outlive the
    // table below, which keeps only its c_str() pointer.
    GetPhotoQuantityName(0, 4, &mwUnit, 1);
    const std::string oneAsMilli = FormatSignificant(1000.0f, 5) + " " + mwUnit;
    const LineCase cases[] = {
        {1, 0, 0.316f, 0.5f, 1, " ( CIE A )", "CIE B"},
        {1, 0, 0.316f, 0.5f, 0, " ( CIE A 条件)", ""},
        {4, 0, 0.1f, 0.5f, 1, " ( CIE B )", ""},
        {1, 0, 0.5f, 0.5f, 1, " (0.500m)", "CIE"},
        {1, 0, 0.316f, 2.0f, 1, " W/sr", ""},
        {1, 0, 0.316f, 1.0f, 1, oneAsMilli.c_str(), "W/sr"},  // exactly 1 stays in the small unit
        {2, 0, 0.1f, 0.5f, 1, " (AngleView:12 Deg)", ""},
        {2, 0, 0.1f, 0.5f, 0, " (视场角:12 度)", ""},
        {0, 0, 0.1f, 0.5f, 1, "   Eff. : 117.13 lm/W", ""},
        {0, 0, 0.1f, 0.5f, 0, "   光效 : 117.13 lm/W", ""},
        {0, 1, 0.1f, 0.5f, 1, "", "Eff."},  // a phosphor result has no radiometric part
    };
    for (const LineCase& c : cases) {
        g_bEnglish = c.english;
        // A new record for each case, so that no lamp, distance or angle carries over. The
        // expected efficacy follows from the sample's own values: 123.456 / 1.054 = 117.13.
        CSpecData d = printtest::SampleResult();
        d.m_iLamp = c.lamp, d.m_fDistance = c.distance, d.m_fRad = c.rad, d.m_strAngle = "12";
        const std::string line = ReportPhotometricLine(d, c.listType, 5);
        // An empty expected text is found at position 0 in any line, so the phosphor case really
        // tests only its absent part.
        EXPECT_NE(line.find(c.expected), std::string::npos) << line << " / " << c.expected;
        if (*c.absent) {
            EXPECT_EQ(line.find(c.absent), std::string::npos) << line;
        }
    }
    CSpecData d = printtest::SampleResult();
    // The values are still there; the cleared flag alone must empty the line.
    d.m_bPhValid = 0;
    EXPECT_EQ(ReportPhotometricLine(d, 0, 5), "");
}

TEST_F(ReportTest, DuvKeepsTwoExponentDigits) {
    // The text is fixed character for character, including the leading blank and the signed
    // exponent, because the one-page report places it straight after the coordinates. Zero still
    // gets the full form.
    EXPECT_EQ(DuvText(-0.00123f), " (duv=-1.23e-03)");
    EXPECT_EQ(DuvText(0.0f), " (duv=0.00e+00)");
    EXPECT_EQ(DuvText(2.5e-12f), " (duv=2.50e-12)");
    EXPECT_EQ(DuvText(0.05f), " (duv=5.00e-02)");
}

TEST_F(ReportTest, GradeLineHasEveryCombination) {
    // The gap belongs to the pair: with only one grade there are no blanks before or after it, and
    // with none the line is empty.
    EXPECT_EQ(ReportGradeLine("A1", "3000K"), "LEVEL:A1        WHITE:3000K");
    EXPECT_EQ(ReportGradeLine("A1", ""), "LEVEL:A1");
    EXPECT_EQ(ReportGradeLine("", "3000K"), "WHITE:3000K");
    EXPECT_EQ(ReportGradeLine("", ""), "");
    g_bEnglish = 0;
    EXPECT_EQ(ReportGradeLine("A1", "3000K"), "分级:A1        白光分类:3000K");
}

TEST_F(ReportTest, OnePageReportHoldsItsLinesInBothLanguages) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CSpecData d = printtest::SampleResult();
        // An A4 page at 300 dpi: 210 mm / 25.4 * 300 is about 2480 pixels, 297 mm about 3508.
        RecordingDevice dev(2480, 3508, 300);
        {
            // The inner block ends the painter before the recorded operations are examined, as an
            // open painter still holds the device.
            QPainter p(&dev);
            ReportArgs a = Args(2480, 3508);
            a.grade = "B2";
            DrawReport(d, p, a);
        }
        if (english) {
            EXPECT_TRUE(Has(dev, "Chromaticity Coordinate: x = 0.3805 y = 0.3768 / u' = 0.2249 v' = 0.5011 (duv=-1.23e-03)"));
            EXPECT_TRUE(Has(dev, "Tc=  3996K"));
            EXPECT_TRUE(Has(dev, "Electrical parameters"));
            EXPECT_TRUE(Has(dev, "LEVEL:B2"));
            EXPECT_TRUE(dev.FindText("λ"));
            EXPECT_TRUE(dev.FindText(": Orvalux(OSTRELIN)"));
            // The Greek letters end where their line resumes ("p=", "d="),
            // inside the blanks left for them.
            const struct {
                const char* line;
                const char* mark;
                int n;
                const char* greek;
            } letters[] = {{"Peak WL:", "p=", 1, "λ"}, {"Peak WL:", "p=", 2, "Δλ"}, {"Prcp WL:", "d=", 1, "λ"}};
            const std::vector<testsupport::PaintOp> texts = dev.Texts();
            for (const auto& l : letters) {
                const testsupport::PaintOp* line = nullptr;
                for (const testsupport::PaintOp& t : texts)
                    if (t.text.contains(l.line)) line = &t;
                ASSERT_TRUE(line) << l.line;
                // Finds the n-th mark. "Peak WL:" has two "p=", the first belonging to λ and the
                // second to Δλ, so n = 2 searches once more from just behind the first hit.
                int at = line->text.indexOf(l.mark);
                for (int k = 1; k < l.n; ++k) at = line->text.indexOf(l.mark, at + 1);
                // The x position where the mark starts: the line's left end plus the width of the
                // text before it. The metrics are taken for the recording device, because the same
                // font has another width at another resolution.
                const double end = line->pos.x() + QFontMetricsF(line->font, &dev).horizontalAdvance(line->text.left(at));
                bool found = false;
                for (const testsupport::PaintOp& t : texts)
                    if (t.text == QString::fromUtf8(l.greek) && std::abs(t.pos.y() - line->pos.y()) < 1) {
                        const QRectF box = t.TextBox();
                        // A letter counts if its baseline is less than one pixel from the line's
                        // and its right side ends within two pixels of the mark. Left ends would
                        // not do, since λ and Δλ differ in width.
                        if (std::abs(box.right() - end) <= 2) found = true;
                    }
                EXPECT_TRUE(found) << l.line << " " << l.greek;
            }
        } else {
            EXPECT_TRUE(Has(dev, "色品坐标: x = 0.3805 y = 0.3768 / u' = 0.2249 v' = 0.5011 (duv=-1.23e-03)"));
            EXPECT_TRUE(Has(dev, "相关色温:Tc=3996K"));
            EXPECT_TRUE(Has(dev, "电参数"));
            EXPECT_TRUE(Has(dev, "分级:B2"));
            EXPECT_FALSE(dev.FindText("λ"));  // the Chinese lines carry their own letters
        }
        EXPECT_TRUE(Has(dev, QString(82, '_')));
    }
}

TEST_F(ReportTest, PhosphorOnePageStopsAfterTheGrades) {
    CSpecData d = printtest::SampleResult();
    // Apart from the lamp type the record keeps its valid photometric and electrical values, so
    // the parts missing below are left out because of the type and not for lack of data.
    d.m_iLamp = 1;
    RecordingDevice dev(2480, 3508, 300);
    {
        QPainter p(&dev);
        DrawReport(d, p, Args(2480, 3508));
    }
    EXPECT_TRUE(Has(dev, "Phosphor Test Report"));
    EXPECT_FALSE(Has(dev, "Photometric"));
    EXPECT_FALSE(Has(dev, "____"));
    EXPECT_FALSE(Has(dev, "Electrical"));
    EXPECT_FALSE(Has(dev, "LEVEL"));  // grades not printed: no grade line at all
}

TEST_F(ReportTest, FramedBodyAndTestInfo) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CSpecData d = printtest::SampleResult();
        // With list type 1, passed to Args below, this distance selects the CIE A condition text;
        // the sample alone leaves the distance unset.
        d.m_fDistance = 0.316f;
        d.m_fLEDT = -900;
        RecordingDevice dev(2480, 3508, 300);
        ReportTexts texts;
        texts.haveLedTmpCtrl = 1;
        texts.nType = 1;
        {
            QPainter p(&dev);
            ReportArgs a = Args(2480, 3508, 1);
            a.left = 206, a.top = 292, a.right = 2266, a.bottom = 2920;
            a.texts = &texts;
            // The three calls share one rectangle, which keeps the frame, the body and the test
            // information aligned. 2 and 7 are the page and the page count that reappear in "2 Of
            // 7 ".
            DrawReportFrame(p, a.left, a.top, a.right, a.bottom, 2, 7, texts);
            DrawReportBody(d, p, a);
            DrawTestInfo(d, p, a.left, a.top, a.right, a.bottom, texts);
        }
        if (english) {
            EXPECT_TRUE(Has(dev, "Chromaticity Coordinate:x=0.3805  y=0.3768/u'=0.2249 v'=0.5011"));
            EXPECT_TRUE(Has(dev, " ( CIE A )"));
            EXPECT_TRUE(dev.FindText("2 Of 7 "));
            EXPECT_TRUE(dev.FindText("Number:A-17"));
            EXPECT_TRUE(dev.FindText("Assessor:torvek"));
            EXPECT_TRUE(Has(dev, "; Tecool: ON"));
            EXPECT_FALSE(Has(dev, "LED TMP"));  // -900: no reading
        } else {
            EXPECT_TRUE(Has(dev, "色品坐标:x=0.3805  y=0.3768/u'=0.2249 v'=0.5011"));
            EXPECT_TRUE(Has(dev, " ( CIE A 条件)"));
            EXPECT_TRUE(dev.FindText("第 2 页  共 7 页"));
            EXPECT_TRUE(dev.FindText("检验编号:A-17"));
            EXPECT_FALSE(Has(dev, "夹具温度"));
        }
    }
}

TEST_F(ReportTest, NoSpectrumNoBody) {
    CSpecData d = printtest::SampleResult();
    // Only the flag is cleared, the 401 points remain. Both entry points have to check it before
    // their first drawing call, since even a single recorded operation fails the test.
    d.m_bSpecValid = 0;
    RecordingDevice dev(1000, 1400);
    {
        QPainter p(&dev);
        DrawReport(d, p, Args(1000, 1400));
        DrawReportBody(d, p, Args(1000, 1400));
    }
    EXPECT_TRUE(dev.Ops().empty());
}

// A record that claims a spectrum but holds none or fewer points than its
// range: the pages are drawn from the points it holds (the sanitizer build
// reports any read past them).
TEST_F(ReportTest, ShortOrMissingSpectrumIsDrawnSafely) {
    for (size_t points : {size_t(0), size_t(1), size_t(10)}) {
        CSpecData d = printtest::SampleResult();
        // The record still states 380..780 in steps of 1, which calls for 401 points. Sizes 0, 1
        // and 10 cover no point, a point without a neighbour to draw a line to, and a curve that
        // stops early.
        d.m_arSpectrum.resize(points);
        d.m_iMaxAD = 1;  // no full scale: the peak percentage is 0, not a division by zero
        RecordingDevice dev(1240, 1754);
        {
            QPainter p(&dev);
            DrawReport(d, p, Args(1240, 1754));
            DrawReportBody(d, p, Args(1240, 1754));
        }
        EXPECT_TRUE(Has(dev, "(0%)")) << points;
        // The missing points must not be added to the caller's record to make the drawing work.
        EXPECT_EQ(d.m_arSpectrum.size(), points);
    }
}

TEST_F(ReportTest, MissingPicturesLeaveOnlyTheBlankBand) {
    FakePicture logo;
    // Runs once without a logo and once with one that reports itself loaded; the company picture
    // is missing both times.
    for (IImageObject* picture : {static_cast<IImageObject*>(nullptr), static_cast<IImageObject*>(&logo)}) {
        ReportTexts texts;
        texts.logo = picture;
        texts.companyPicture = nullptr;
        RecordingDevice dev(2480, 3508);
        {
            QPainter p(&dev);
            DrawReportFrame(p, 206, 292, 2266, 2920, 1, 1, texts);
            ReportArgs a = Args(2480, 3508);
            a.texts = &texts;
            DrawReport(printtest::SampleResult(), p, a);
            // a.texts points at this object, so the second page sees the change without a being
            // set again.
            texts.printLogo = 0;  // the company picture's place, which is empty
            DrawReport(printtest::SampleResult(), p, a);
        }
        // With a logo, the frame and the first page draw it once each, which makes 2; the second
        // page turns to the company picture and draws none. The white band does not depend on a
        // picture, hence 3 in both runs.
        EXPECT_EQ(dev.FillsWith(QColor(1, 2, 3)).size(), picture ? 2u : 0u);
        EXPECT_EQ(dev.FillsWith(Qt::white).size(), 3u);  // the frame's band and the two pages'
    }
}

TEST_F(ReportTest, DrawingTwiceIsTheSameAndLeavesTheRecord) {
    CSpecData d = printtest::SampleResult();
    d.m_arSpectrum.clear();  // the chart would fill in a range for an empty record
    // A range different from the sample's 380..780, so that a default written into the record
    // would show in the checks at the end.
    d.m_fSpect1 = 300, d.m_fSpect2 = 900;
    CWhiteZoneSet zones;
    auto draw = [&] {
        // Held by pointer so that the recording can be returned and kept for the comparison. The
        // painter is ended before the device is handed over.
        auto dev = std::make_unique<RecordingDevice>(2480, 3508);
        QPainter p(dev.get());
        ReportArgs a = Args(2480, 3508);
        a.zones = &zones;
        DrawReport(d, p, a);
        p.end();
        return dev;
    };
    const auto first = draw();
    const auto second = draw();
    EXPECT_EQ(first->TextList(), second->TextList());
    // The sizes are asserted first because the loop uses one index for both recordings. Comparing
    // the points catches shapes that moved while the texts stayed equal.
    ASSERT_EQ(first->Ops().size(), second->Ops().size());
    for (size_t i = 0; i < first->Ops().size(); ++i) EXPECT_EQ(first->Ops()[i].points, second->Ops()[i].points) << i;
    EXPECT_TRUE(d.m_arSpectrum.empty());
    EXPECT_EQ(d.m_fSpect1, 300.0f);
    EXPECT_EQ(d.m_fSpect2, 900.0f);
}

}  // namespace

namespace {

TEST_F(ReportTest, ColourLineFollowsTheTemperatureRange) {
    const struct {
        float tc;
        int english;
        const char* starts;
    } cases[] = {{500, 1, "Tc <=1000K"},           {1000, 1, "Tc <=1000K"},          {150000, 1, "Tc>=100000K"},
                 {4000, 1, "Tc=  4000K"},          {500, 0, "相关色温:Tc<=1000K"}, {150000, 0, "相关色温:Tc>=100000K"},
                 {4000, 0, "相关色温:Tc=4000K"}};
    for (const auto& c : cases) {
        g_bEnglish = c.english;
        CSpecData d = printtest::SampleResult();
        d.m_fCCT = c.tc;
        RecordingDevice dev(2480, 3508, 300);
        {
            QPainter p(&dev);
            DrawReport(d, p, Args(2480, 3508));
        }
        EXPECT_TRUE(Has(dev, QString::fromUtf8(c.starts))) << c.tc << " " << c.english;
    }
}

}  // namespace
