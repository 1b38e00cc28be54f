// The printed reflectance/transmittance report, on a recording device and as
// a PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <string>
#include <vector>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "ReportPrint.h"
#include "RouData.h"
#include "RouReport.h"
#include "pdf_text.h"
#include "gui_scratch_test.h"
#include "testsupport/recording_device.h"

using testsupport::RecordingDevice;

namespace {

// Prints the report from a fixed record, first onto a recording device, where texts and positions
// can be checked, then into real PDF files whose text is read back. A printed page is made of
// three calls on the same rectangle: DrawPageFrame for title, page number and logo, DrawReportPage
// for the body, and DrawTestInfo for the sample's details. Rectangles are given as left, top,
// right and bottom, not as width and height. The language comes from g_bEnglish at the time of
// drawing.
class RouReportTest : public GuiScratchTest {
protected:
    static CRouData Record() {
        CRouData r(380, 780);
        r.m_bHaveData = 1;
        r.m_iKind = 1;
        r.m_iTestType = 0;
        r.m_arRatio.assign(401, 0.5f);
        r.m_arSpectrum.assign(401, 0.7f);
        r.m_fLumRatio = 0.5f;
        r.m_fX = 0.4476f;
        r.m_fY = 0.4074f;
        // Below the 1000 K limit on purpose, so the report has to print "Tc <= 1000K" and not the
        // number.
        r.m_fCCT = 850;
        r.m_fIntTime = 60;
        // 32767 of 65536 is 49.998 percent, which the status line rounds to 50%.
        r.m_fPeakCount = 32767;
        r.m_iMaxAD = 65536;
        r.m_bHaveElec = 1;
        r.m_fVoltage = 220.0f;
        r.m_fCurrent = 0.1234f;
        r.m_fPower = 27.15f;
        r.m_fPF = 0.98f;
        r.m_strModel = "F-2";
        return r;
    }
};

TEST_F(RouReportTest, BodyTextsAndNothingWithoutData) {
    CRouData r = Record();
    RecordingDevice dev(2100, 2970);
    {
        QPainter p(&dev);
        EXPECT_EQ(DrawReportPage(r, p, 100, 200, 2000, 2700), 1);
        DrawTestInfo(r, p, 100, 200, 2000, 2700, 0);
    }
    for (const char* t : {"Spectrum Test Report", "Reflectance: 0.500", "Tc <= 1000K", "CIE1931 OSTRELIN",
                          "V = 220.0 V     I = 0.1234 A    P = 27.15 W PF = 0.9800",
                          "Status:  Integral T = 60 ms  Ip = 32767 (50%)", "Model:F-2"})
        EXPECT_NE(dev.FindText(t), nullptr) << t;
    // The record is passed to both drawing calls and must come out with its kind unchanged.
    EXPECT_EQ(r.m_iKind, 1);

    CRouData empty;
    RecordingDevice none(200, 200);
    {
        QPainter p(&none);
        // A record without data returns 0 and leaves the device untouched, so a caller can tell
        // that no report was drawn.
        EXPECT_EQ(DrawReportPage(empty, p, 0, 0, 200, 200), 0);
    }
    EXPECT_TRUE(none.Ops().empty());
}

// A picture that records where it was drawn.
struct FakeLogo : IImageObject {
    QRect drawn;
    // Nothing is painted here. The rectangle is kept as given, and the logo leaves no operation on
    // the recording device.
    int Draw(QPainter*, int x, int y, int width, int height, int, int) override {
        drawn = QRect(x, y, width, height);
        return 1;
    }
    int IsLoaded() const override { return 1; }
    int Load(const std::string&) override { return 1; }
    int Scale(int, int) override { return 1; }
    // Width and height give the proportion that the frame has to keep when it scales the picture.
    int GetWidth() const override { return 370; }
    int GetHeight() const override { return 125; }
};

TEST_F(RouReportTest, PageFrameTitlePageTextRuleAndLogo) {
    ReportTexts texts;
    texts.titleE = "Filter Lab Report";
    texts.titleC = "滤光片测试报告";
    FakeLogo logo;
    texts.logo = &logo;
    struct Case {
        // The three cases vary language, logo side and page text, so each switch is seen in both
        // of its states. logoSide 0 puts the logo at the left.
        int english, logoSide, pageText;
        const char* title;
        const char* pageLine;  // null: none drawn
    } cases[] = {
        {1, 1, 1, "Filter Lab Report", "2 Of 3 "},
        {0, 0, 1, "滤光片测试报告", "第 2 页  共 3 页"},
        {1, 0, 0, "Filter Lab Report", nullptr},
    };
    for (const Case& c : cases) {
        g_bEnglish = c.english;
        RecordingDevice dev(2100, 2970);
        {
            QPainter p(&dev);
            DrawPageFrame(p, 148, 400, 1628, 2400, 2, 3, 1, c.logoSide, c.pageText, texts);
        }
        const auto* title = dev.FindText(c.title);
        ASSERT_NE(title, nullptr) << c.title;
        // The title belongs in the strip above the frame, whose top edge is at 400.
        EXPECT_LT(title->pos.y(), 400) << "above the top rule";
        // Both languages are searched, so a page number in the wrong language is also noticed when
        // none is expected.
        EXPECT_EQ(dev.FindText("2 Of 3 ") != nullptr || dev.FindText("第 2 页  共 3 页") != nullptr,
                  c.pageLine != nullptr);
        if (c.pageLine) {
            EXPECT_NE(dev.FindText(c.pageLine), nullptr) << c.pageLine;
        }
        // The logo is a quarter of the width, 125/370 as high, at its side.
        EXPECT_EQ(logo.drawn.width(), 1480 / 4);
        EXPECT_EQ(logo.drawn.height(), 370 * 125 / 370);
        EXPECT_EQ(logo.drawn.left(), c.logoSide == 0 ? 148 : 1628 - 370);
        EXPECT_LT(logo.drawn.bottom(), 400);
    }
    g_bEnglish = 1;
}

TEST_F(RouReportTest, PdfOfTheReport) {
    ReportTexts texts;
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CRouData r = Record();
        const QString path = QString::fromStdString(m_dir) + (english ? "report en.pdf" : "report zh.pdf");
        {
            // The printed page: frame, body and test information on one rectangle.
            QPdfWriter pdf(path);
            // Page size and resolution are set before the painter begins, because width() and
            // height() below are computed from them.
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setResolution(300);
            QPainter p(&pdf);
            const int w = pdf.width(), h = pdf.height();
            // The margins are twelfths of the page: one at the left, right and top, and two at the
            // bottom.
            const int l = w / 12, t = h / 12, rr = 11 * (w / 12), b = 10 * (h / 12);
            DrawPageFrame(p, l, t, rr, b, 1, 1, 1, 1, 1, texts);
            ASSERT_EQ(DrawReportPage(r, p, l, t, rr, b), 1);
            DrawTestInfo(r, p, l, t, rr, b, 1);
        }
        // The painter and then the writer were destroyed at the end of the block above, which
        // completes the file. Read any earlier, it could be cut short.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5).startsWith("%PDF"));
        EXPECT_GT(f.size(), 2000);
        const std::string text = PdfText(path.toStdString());
        const std::vector<std::string> expected =
            english ? std::vector<std::string>{"OSTRELIN Orvalux Test Report", "1 Of 1", "Spectrum Test Report",
                                               "Reflectance: 0.500", "x=0.4476", "Model:F-2", "Ip = 32767 (50%)"}
                    : std::vector<std::string>{"澄栖(OSTRELIN)Orvalux光", "第 1", "反 射 率 测 试 报 告",
                                               "反射率: 0.500", "x=0.4476", "产品型号:F-2", "检验编号:"};
        // (Some glyphs of the CJK font read back as their radical forms: the
        // Chinese texts are checked on characters that read back as drawn.)
        for (const std::string& e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
        // A copy for the build's screenshots folder.
        QFile::remove(QString(ORVA_BINARY_DIR) + "screenshots/" + QFileInfo(path).fileName());
        QDir().mkpath(QString(ORVA_BINARY_DIR) + "screenshots");
        QFile::copy(path, QString(ORVA_BINARY_DIR) + "screenshots/" + QFileInfo(path).fileName());
    }
    g_bEnglish = 1;
}

}  // namespace
