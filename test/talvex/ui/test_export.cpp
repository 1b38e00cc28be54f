// The exports of a test: the data file's text, the picture of the view as
// BMP and JPEG that a decoder reads back, paths with blanks, and a file that
// cannot be created.
#include <QApplication>
#include <QImageReader>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "CChartStatic.h"
#include "CLMView.h"
#include "CMainFrame.h"
#include "platform/profile.h"
#include "talvex/DataExport.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"

using namespace talvex;

namespace {

// Each test starts from a fresh frame whose document describes three points. The document holds
// the count, interval and column flags, while the samples lie in the global g_f arrays, so a test
// sets both before it exports or prints. The exports go to m_dir and are read back as bytes,
// through an image decoder or through the PDF tools.
struct ExportTest : testsupport::DialogTest {
    // Declared before frame, so it is destroyed after the frame that was built on it.
    std::unique_ptr<platform::Profile> profile;
    std::unique_ptr<CMainFrame> frame;
    QStringList opened;

    void SetUp() override {
        DialogTest::SetUp();
        // The language is global and a test may change it; the texts expected by default are
        // English.
        g_bEnglish = 1;
        profile = std::make_unique<platform::Profile>(m_dir + "Talvex.ini");
        frame = std::make_unique<CMainFrame>(*profile);
        // Exported pictures are handed to this hook, which only notes the path so that a test can
        // count the calls.
        frame->View()->m_openPicture = [this](const QString& p) { opened << p; };
        CLMDoc& doc = frame->Doc();
        doc.m_nCount = 3;
        doc.m_nInterval = 7;
        doc.m_bTemperature = 1;
        doc.m_bElectrical = 1;
        // The values exercise different number formats: 0.4567 keeps four decimals, 50.0 keeps
        // two, and 1000 and 99999.9 come out without any.
        const float flux[] = {0.4567f, 1000.0f, 1234.56f}, power[] = {99999.9f, 50.0f, 49.87f};
        for (int k = 0; k < 3; ++k) {
            g_fFlux[k] = flux[k];
            g_fPower[k] = power[k];
            g_fTemperature[k] = 25.04f + float(k);
            g_fVoltage[k] = 220.0f;
            g_fCurrent[k] = 0.2273f;
        }
    }
    // Binary mode keeps \r\n as written. A file that cannot be opened gives an empty string, which
    // fails the comparison.
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

TEST_F(ExportTest, DataFileTextByTheDocumentsFlags) {
    const std::string path = m_dir + "lamp test 1.CSV";
    ASSERT_TRUE(frame->View()->ExportData(QString::fromStdString(path)));
    // Row k stands at k * 7 s. 1234.56 rounds up to 1235, but 49.87f, stored just below 49.87, is
    // expected as 49.86.
    EXPECT_EQ(Read(path),
              "\"Time\",\"Flux(lm)\",\"Power(W)\",\"TMP\",\"Voltage(V)\",\"Current(A)\",\r\n"
              "\"0h00min00sec\",\"0.4567\",\"100000\",\"25.0\",\"220.0\",\"0.2273\",\r\n"
              "\"0h00min07sec\",\"1000\",\"50.00\",\"26.0\",\"220.0\",\"0.2273\",\r\n"
              "\"0h00min14sec\",\"1235\",\"49.86\",\"27.0\",\"220.0\",\"0.2273\",\r\n");
    // A file of the oldest version: no temperature, no electrical series; no points: the header only.
    CLMDoc& doc = frame->Doc();
    doc.m_bTemperature = 0;
    doc.m_bElectrical = 0;
    doc.m_nCount = 0;
    EXPECT_EQ(ExportDataText(doc), "\"Time\",\"Flux(lm)\",\"Power(W)\",\r\n");
    // The last of 601 points stands at 600 * 7 = 4200 s, which is 1h10min00sec.
    doc.m_nCount = 601;
    doc.m_nInterval = 7;
    EXPECT_NE(ExportDataText(doc).find("\"1h10min00sec\""), std::string::npos);
}

TEST_F(ExportTest, DefaultNameCutsAtTheFirstDot) {
    EXPECT_EQ(DefaultExportName("/data/tests/lamp1.tvx"), "/data/tests/lamp1");
    // The search covers the whole path, so the dot in the folder v1.2 already ends the name.
    EXPECT_EQ(DefaultExportName("/data/v1.2/lamp.tvx"), "/data/v1");
    EXPECT_EQ(DefaultExportName(""), "");
}

TEST_F(ExportTest, AFileThatCannotBeCreatedIsTold) {
    EXPECT_FALSE(frame->View()->ExportData(QString::fromStdString(m_dir + "no such folder/x.CSV")));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Can not create file");
}

TEST_F(ExportTest, PicturesAsBmpAndJpegThatDecodersRead) {
    frame->resize(900, 650);
    frame->show();
    frame->View()->OnInitialUpdate();
    // Lets the layout settle, since the sizes checked below come from the view.
    QApplication::processEvents();
    for (const char* name : {"view picture 1.BMP", "view picture 2.JPG"}) {
        SCOPED_TRACE(name);
        const QString path = QString::fromStdString(m_dir + name);
        ASSERT_TRUE(frame->View()->ExportPicture(path));
        QImageReader reader(path);
        // The bytes decide, not the extension, so a BMP written under a .JPG name would be
        // noticed.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format().toStdString(), QString(name).endsWith("BMP") ? "bmp" : "jpeg");
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        // The picture is 4 pixels smaller than the view each way: a view 800 wide gives 796.
        EXPECT_EQ(back.width(), frame->View()->width() - 4);
        EXPECT_EQ(back.height(), frame->View()->height() - 4);
    }
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.last().endsWith("view picture 2.JPG"));
}

// The text of a PDF as pdftotext lays it out.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    // The quotes hold the blank in "report en.pdf" together for the shell; -layout keeps a label
    // and its value on one line.
    const std::string cmd = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    // A failed run gives an empty text, so each expected phrase is then reported as not found.
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream f(txt);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST_F(ExportTest, PrintedReportInBothLanguages) {
    CLMDoc& doc = frame->Doc();
    doc.m_nCount = 720;
    // The last point is at 719 * 10 = 7190 s, the 1h59min50sec expected below.
    doc.m_nInterval = 10;
    doc.m_strModel = "A-60";
    doc.m_strTester = "Li";
    for (int i = 0; i < 720; ++i) {
        // Rises steadily to 800 + 400 * 719 / 720 = 1199.4 lm at the last point.
        g_fFlux[i] = 800.0f + 400.0f * float(i) / 720.0f;
        g_fPower[i] = 60.0f;
        g_fTemperature[i] = 30.0f + 0.01f * float(i);
        g_fVoltage[i] = 220.0f;
        g_fCurrent[i] = 0.27f;
    }
    struct Case {
        int english;
        int manual;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        // (pdftotext joins "fl" and blanks, and gives some CJK characters as radicals)
        {1, 0, {"Photoelectric change analysis report", "Rising time", "1199.4lm", "Max power 60.00W", "Max TMP",
                "Total time 1h59min50sec", "Interval time 10sec", "(1).In 120S,", "change no more than 1%.",
                "Product Type: A-60", "Operator: Li"}},
        {0, 1, {"Talvex测试报告", "上升时间", "最终光通量 1000.0lm", "最终光通量.", "测试员: Li"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        // Both flags are set before OnInitialUpdate, so the view is set up with them before
        // printing.
        g_bEnglish = c.english;
        doc.m_Judge.m_bManual = c.manual;
        frame->View()->OnInitialUpdate();
        const std::string pdf = m_dir + (c.english ? "report en.pdf" : "report zh.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        ASSERT_TRUE(frame->View()->PrintReport(printer));
        const std::string text = PdfText(pdf);
        for (const auto& t : c.texts) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
        // The first page kept for review, and the plot is on it.
        const std::string png = std::string(ORVA_BINARY_DIR) + "screenshots/talvex_report_" + (c.english ? "en" : "zh");
        // With -singlefile, pdftoppm writes one page and adds only ".png" to the given name.
        ASSERT_EQ(std::system(("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
        const QImage page(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(page.isNull());
        int coloured = 0;
        // Multiplying first keeps the integer division exact enough: a page 750 pixels high is
        // searched from row 200 to 339.
        for (int y = page.height() * 20 / 75; y < page.height() * 34 / 75; ++y)
            for (int x = page.width() / 10; x < page.width() * 9 / 10; ++x) {
                const QColor px = page.pixelColor(x, y);
                // Black, white and grey have saturation 0, so text and plain lines do not count.
                coloured += px.saturation() > 100;
            }
        EXPECT_GT(coloured, 100);  // the curves
    }
    // A failed ASSERT returns before this line; SetUp then restores English for the next test
    // here.
    g_bEnglish = 1;
}

TEST_F(ExportTest, NoReportWithoutPoints) {
    frame->Doc().m_nCount = 0;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The printer has a valid target, so the refusal comes from the zero count.
    printer.setOutputFileName(QString::fromStdString(m_dir + "empty.pdf"));
    EXPECT_FALSE(frame->View()->PrintReport(printer));
}

}  // namespace
