// The curve plots and report pages on a recording device: axis cases, the
// exchanged axes of the current-voltage curve, the time axis, the mark, the
// report's slots, and a report written to a PDF file.
#include <QApplication>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>

#include "AppGlobals.h"
#include "curves/CurveDraw.h"
#include "testsupport/dialog_fixture.h"
#include "testsupport/recording_device.h"

using testsupport::RecordingDevice;

namespace {

class CurveDrawTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Set before each test, so a test may end in Chinese without affecting the next one.
        g_bEnglish = 1;
    }
    // Six points, 23, 28, 33, 38, 43 and 48 mA, since 53 is past the limit. Voltage and luminance
    // both rise with the current, which the direction checks rely on.
    static CCurrVsLData Sweep() {
        CCurrVsLData d;
        for (int c = 23; c <= 52; c += 5) d.AddPoint(float(c), 2.5f + c * 0.01f, c * 10.0f, 0.31f, 0.32f, 0.2f, 0.47f, 6000, 1);
        return d;
    }
    // The painter is ended before the texts are read, so the recording is complete. By default the
    // mark sits on point 0.
    static QStringList Draw(const CCurrVsLData& d, int type, RecordingDevice& dev, int mark = 0) {
        QPainter p(&dev);
        DrawCurve(d, p, 0, 0, 600, 400, type, mark, 0);
        p.end();
        return dev.TextList();
    }
};

TEST_F(CurveDrawTest, EmptyRecordDrawsDefaultAxesEvenForVoltage) {
    // Type 13 is the voltage curve, which normally exchanges its axes. Without points it keeps the
    // current at the bottom like type 1.
    for (int type : {1, 13}) {
        RecordingDevice dev(600, 400);
        const QStringList t = Draw(CCurrVsLData(), type, dev);
        EXPECT_TRUE(t.contains("0") && t.contains("50") && t.contains("IF (mA)")) << type;
        // Values run from 0 to 1 in steps of 0.2 and are written with three significant digits,
        // hence 0.200 but 1.00.
        EXPECT_TRUE(t.contains("0.200")) << t.join('|').toStdString();
        EXPECT_TRUE(t.contains("1.00")) << t.join('|').toStdString();
        EXPECT_EQ(dev.LinesWith(QColor(0, 255, 0)).size(), 0u);
        EXPECT_EQ(dev.LinesWith(Qt::white).size(), 2u + 11 + 6) << "two axes and the ticks";
    }
}

TEST_F(CurveDrawTest, SweepAxesCurveAndMark) {
    RecordingDevice dev(600, 400);
    const QStringList t = Draw(Sweep(), 1, dev, 0);
    EXPECT_TRUE(t.contains("20") && t.contains("50") && !t.contains("60")) << "23..48 mA gives 20..50";
    EXPECT_TRUE(t.contains("L(cd/m2)"));
    EXPECT_EQ(dev.LinesWith(QColor(0, 255, 0)).size(), 5u) << "six points joined";
    // The mark is a cross of two red lines, so the centre of either one is the marked point.
    // Rounding to whole pixels absorbs small differences in the coordinates.
    const auto mark = dev.LinesWith(QColor(255, 0, 0));
    ASSERT_EQ(mark.size(), 2u);
    const auto curve = dev.LinesWith(QColor(0, 255, 0));
    EXPECT_EQ(mark[0].center().toPoint(), curve[0].p1().toPoint()) << "the cross sits on the first point";

    RecordingDevice noMark(600, 400);
    // A negative index means no mark.
    Draw(Sweep(), 1, noMark, -1);
    EXPECT_TRUE(noMark.LinesWith(QColor(255, 0, 0)).empty());
}

TEST_F(CurveDrawTest, VoltageCurveExchangesTheAxes) {
    RecordingDevice dev(600, 400);
    const QStringList t = Draw(Sweep(), 13, dev);
    const auto* current = dev.FindText("IF (mA)");
    const auto* voltage = dev.FindText("Voltage(V)");
    ASSERT_TRUE(current && voltage);
    // Device y grows downwards, so the smaller y is the higher text. The same holds for the curve
    // below: a start with the larger y and an end with the smaller one is a rising line.
    EXPECT_LT(current->pos.y(), voltage->pos.y()) << "current titles the left axis (top), voltage the bottom";
    const auto curve = dev.LinesWith(QColor(0, 255, 0));
    ASSERT_FALSE(curve.empty());
    EXPECT_GT(curve[0].p1().y(), curve.back().p2().y()) << "current rises upwards";
}

TEST_F(CurveDrawTest, RunTimeAxisAndZeroTotal) {
    CCurrVsTData d;
    // Six points 360 seconds apart end at 5 * 360 = 1800 seconds, exactly the half hour of the
    // total, so the last one must reach the right end of the axis.
    d.m_fTotalHours = 0.5f, d.m_fTimeStep = 360;
    for (int k = 0; k < 6; ++k) d.AddPoint(0.35f, 3, 1, 100.0f + k, 0.3f, 0.3f, 0.2f, 0.4f, 6000, 1);
    RecordingDevice dev(600, 400);
    {
        // The block destroys the painter and so finishes the drawing before the device is read.
        QPainter p(&dev);
        DrawCurve(d, p, 0, 0, 600, 400, 1, 0, 0);
    }
    const QStringList t = dev.TextList();
    for (const char* label : {"0.0", "6.0", "12.0", "30.0", "Time (m)", "Flux(lm)"})
        EXPECT_TRUE(t.contains(label)) << label << " in " << t.join('|').toStdString();
    const auto curve = dev.LinesWith(QColor(0, 255, 0));
    ASSERT_EQ(curve.size(), 5u);
    const auto axes = dev.LinesWith(Qt::white);
    // This depends on the drawing order: the second white line is the horizontal axis, drawn from
    // left to right.
    EXPECT_EQ(int(curve.back().p2().x()), int(axes[1].p2().x())) << "the last point at 30 minutes is the right end";
    // The call passes mark index 0, which would give a cross on a sweep; the run's curve ignores
    // it.
    EXPECT_TRUE(dev.LinesWith(QColor(255, 0, 0)).empty()) << "no mark on the run's curve";

    // With a total of zero each point gets the fraction 0, so the segments are vertical. Zero
    // hours also selects seconds as the unit.
    d.m_fTotalHours = 0;
    RecordingDevice zero(600, 400);
    {
        QPainter p(&zero);
        DrawCurve(d, p, 0, 0, 600, 400, 1, 0, 0);
    }
    for (const QLineF& l : zero.LinesWith(QColor(0, 255, 0))) EXPECT_EQ(l.x1(), l.x2()) << "all at the left edge";
    EXPECT_TRUE(zero.TextList().contains("Time (s)"));
}

TEST_F(CurveDrawTest, ReportPagesSlotsAndTestInfo) {
    int types[3];
    // Seven curves at three per page make three pages, and the last page holds only the seventh,
    // type 5. The other two slots are marked empty so that nothing is drawn there.
    ReportPageTypes(kCurrVsLCurves, int(std::size(kCurrVsLCurves)), 3, types);
    EXPECT_EQ(types[0], 5);
    EXPECT_EQ(types[1], curvetype::kEmptySlot);
    EXPECT_EQ(types[2], curvetype::kEmptySlot);
    EXPECT_EQ(kCurrVsLPages, 3);

    CCurrVsLData d = Sweep();
    d.m_strModel = "LED-1", d.m_strHumidity = "60";
    RecordingDevice dev(2000, 2800);
    {
        QPainter p(&dev);
        // The 0 before the null logo switches the page number off; the Chinese page below passes 1
        // and expects it.
        DrawPageFrame(p, 100, 200, 1900, 2400, 3, 3, 1, 1, 0, nullptr);
        DrawReportPage(d, p, 100, 200, 1900, 2400, types, -1);
        DrawTestInfo(d, p, 100, 200, 1900, 2400);
    }
    const QStringList t = dev.TextList();
    EXPECT_TRUE(t.contains("OSTRELIN Orvalux Test Report"));
    EXPECT_FALSE(t.contains("3 Of 3 ")) << "page number switched off";
    EXPECT_TRUE(t.contains("Test Curves Report"));
    // The count compares whole texts, so only the title of the v' curve matches.
    EXPECT_EQ(t.count("v'"), 1) << "one curve on the last page";
    EXPECT_TRUE(t.contains("Model:LED-1"));
    EXPECT_TRUE(t.contains("Humidity:60%"));
    EXPECT_TRUE(dev.LinesWith(QColor(255, 0, 0)).empty()) << "printed curves carry no mark";
    const auto band = dev.FillsWith(Qt::white);
    ASSERT_EQ(band.size(), 1u) << "no logo: only the white band";
    EXPECT_EQ(int(band[0].right()), 1900) << "logo box on the right";

    g_bEnglish = 0;
    // The device is reused, so the English texts have to go before the Chinese ones are looked
    // for.
    dev.Clear();
    {
        QPainter p(&dev);
        DrawPageFrame(p, 100, 200, 1900, 2400, 1, 3, 1, 0, 1, nullptr);
        // The slots from the sweep's last page serve here too. The record is an empty run, and the
        // heading must follow the record's type, not the slots.
        DrawReportPage(CCurrVsTData(), p, 100, 200, 1900, 2400, types, -1);
        DrawTestInfo(d, p, 100, 200, 1900, 2400);
    }
    EXPECT_TRUE(dev.TextList().contains("第 1 页  共 3 页"));
    EXPECT_TRUE(dev.TextList().contains("时 间 变 化 曲 线 测 试 报 告"));
    EXPECT_TRUE(dev.TextList().contains("环境湿度:60%"));
}

TEST_F(CurveDrawTest, ReportPrintsToPdf) {
    const std::string path = m_dir + "curves.pdf";
    const CCurrVsLData d = Sweep();
    {
        // The painter is declared after the writer and is destroyed first, which finishes the PDF
        // while the writer still exists. The file is checked only after the block.
        QPdfWriter pdf(QString::fromStdString(path));
        pdf.setResolution(300);
        QPainter p(&pdf);
        const int w = pdf.width(), h = pdf.height();
        for (int page = 1; page <= kCurrVsLPages; ++page) {
            // The writer starts with a page already open, so a new one is asked for only from the
            // second page on; otherwise the report would begin with a blank page.
            if (page > 1) pdf.newPage();
            int types[3];
            ReportPageTypes(kCurrVsLCurves, int(std::size(kCurrVsLCurves)), page, types);
            DrawPageFrame(p, w / 10, h / 10, w * 9 / 10, h * 8 / 10, page, kCurrVsLPages, 1, 1, 1, nullptr);
            DrawReportPage(d, p, w / 10, h / 10, w * 9 / 10, h * 8 / 10, types, -1);
            DrawTestInfo(d, p, w / 10, h / 10, w * 9 / 10, h * 8 / 10);
        }
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // A lower bound that a file with little or no page content would miss.
    EXPECT_GT(std::filesystem::file_size(path), 2000u);
    std::filesystem::create_directories(std::string(ORVA_BINARY_DIR) + "screenshots");
    // Overwriting lets the test run again in the same build folder, where the copy from the last
    // run still lies.
    std::filesystem::copy_file(path, std::string(ORVA_BINARY_DIR) + "screenshots/curve_report.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
