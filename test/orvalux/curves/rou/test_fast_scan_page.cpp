// The fast scan page offscreen, on the engine in demo mode: a single scan
// fills the result and the panels, the continuous scan keeps the sheet open
// until it has ended, ".les" files round trip through the page, the spectrum
// export at 0.2 nm, the error texts in both languages, the picture; and the
// frame's command: its sheet, print mode 2 and the wait for a running series.
#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "AppGlobals.h"
#include "FastScanCommand.h"
#include "RunPrint.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "USBScan.h"
#include "VesmarDoc.h"
#include "platform/appdir.h"
#include "rou_page_test.h"
#include "testsupport/dialog_fixture.h"
#include "ui/ChartStatic.h"
#include "ui/SheetOthers.h"

namespace fs = std::filesystem;

namespace {

// Exercises the fast scan page and the frame's command on the demo engine, from a typed
// integration time to the result, its files, its picture and its printed report. Scans finish
// while the event loop runs, so tests connect counters to ScanShown and ScanEnded, start the scan
// and let WaitFor process events until the counters move. Prepare fills the inputs and Scan does
// one complete single scan, on which the file, export and command tests build. The TestInfo hook,
// the language and the g_bTesting flag are shared between pages, so they must be back at rest when
// a test ends.
class FastScanPageTest : public RouPageTest {
protected:
    void SetUp() override {
        RouPageTest::SetUp();
        // Without this the lines below would go on with an engine whose set-up had failed.
        if (HasFatalFailure()) return;
        // The range whose spectral calibration the program directory ships.
        eng->m_iBin = 0;
        eng->m_iMode = 0;
        g_bFluxDetector = 0;
    }
    void TearDown() override {
        // Tests install lambdas in this static hook; clearing it here also covers a test that left
        // early on a failed ASSERT.
        CUSBScan::TestInfo() = nullptr;
        g_bEnglish = 1;
        RouPageTest::TearDown();
    }
    // A single scan on the page, waited for.
    static void Scan(CUSBScan& page) {
        int ended = 0;
        // Connected before the scan starts, so an end signalled during the call itself is counted
        // too.
        auto c = QObject::connect(&page, &CUSBScan::ScanEnded, [&] { ++ended; });
        page.OnSingleScan();
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        QObject::disconnect(c);
    }
    static void Prepare(QWidget& page) {
        // The result is later expected to carry this 100 as its integration time, so it is typed
        // in and not left to whatever the page starts with.
        page.findChild<QLineEdit*>("1001")->setText("100");
        page.findChild<QLineEdit*>("1184")->setText("1");
    }
};

TEST_F(FastScanPageTest, SingleScanFillsTheResultAndThePanels) {
    CUSBScan page(*eng);
    page.resize(1000, 760);
    page.show();
    QApplication::processEvents();
    Prepare(page);
    Scan(page);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const CSpecData& r = page.Result();
    // Fatal, as the values read from r below mean nothing without a result.
    ASSERT_TRUE(page.HasResult());
    EXPECT_FALSE(r.m_arSpectrum.empty());
    EXPECT_GT(r.m_fx, 0.0f);
    EXPECT_GT(r.m_fCCT, 0.0f);
    EXPECT_FLOAT_EQ(r.m_fIntTime, 100.0f);
    // No photometer head: the photometric value is the spectrum's.
    EXPECT_EQ(r.m_bPhValid, 1);
    EXPECT_FLOAT_EQ(r.m_fPh, r.m_fPhSpec);
    EXPECT_FALSE(page.findChild<QLabel*>("1071")->text().isEmpty());
    // The chart 1083 must have its image already, before the button 1034 is clicked to show it.
    for (const char* id : {"1173", "1049", "1083"}) EXPECT_TRUE(page.findChild<CChartStatic*>(id)->HasImage()) << id;
    EXPECT_TRUE(page.findChild<QPushButton*>("1056")->isEnabled()) << "controls back after the scan";

    // The tolerance chart takes the picture's place, and back.
    EXPECT_TRUE(page.findChild<QWidget*>("1032")->isVisible());
    page.findChild<QRadioButton*>("1034")->click();
    EXPECT_FALSE(page.findChild<QWidget*>("1032")->isVisible());
    EXPECT_TRUE(page.findChild<QWidget*>("1083")->isVisible());
    EXPECT_EQ(page.DiagramType(), 1);
    page.findChild<QRadioButton*>("1033")->click();
    EXPECT_TRUE(page.findChild<QWidget*>("1032")->isVisible());

    // The picture of the page, in a folder with blanks.
    fs::create_directories(m_dir + "my pictures");
    for (const char* name : {"my pictures/scan one.BMP", "my pictures/scan one.JPG"}) {
        const QString path = QString::fromStdString(m_dir + name);
        ASSERT_TRUE(page.SavePicture(path)) << name;
        // The picture is read back from disk, so an empty or damaged file fails here even though
        // SavePicture returned true.
        QImageReader reader(path);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.width(), page.width());
        // Qt may load a 24-bit file into a 32-bit image, so the depth is only held from below.
        EXPECT_GE(img.depth(), 24);
    }
}

TEST_F(FastScanPageTest, LesRoundTripAndSpectrumExportThroughThePage) {
    CUSBScan page(*eng);
    page.show();
    QApplication::processEvents();
    Prepare(page);
    Scan(page);
    ASSERT_TRUE(page.HasResult());

    // Saving asks for the test information first; Cancel saves nothing.
    CUSBScan::TestInfo() = [](QWidget*, CSpecData&) { return false; };
    const std::string path = m_dir + "lamp one.les";
    EXPECT_FALSE(page.SaveFile(path));
    EXPECT_FALSE(fs::exists(path));
    // What the hook writes into the record must reach both the page's own result and the file; the
    // model name is looked for in each.
    CUSBScan::TestInfo() = [](QWidget*, CSpecData& d) {
        d.m_strModel = "灯 7";
        return true;
    };
    ASSERT_TRUE(page.SaveFile(path));
    EXPECT_EQ(page.Result().m_strModel, "灯 7");

    CUSBScan other(*eng);
    // A different time is typed first, so the 100 found after opening can only have come from the
    // file.
    other.findChild<QLineEdit*>("1001")->setText("5");
    ASSERT_TRUE(other.OpenFile(path));
    EXPECT_EQ(other.Result().m_arSpectrum, page.Result().m_arSpectrum);
    EXPECT_EQ(other.Result().m_strModel, "灯 7");
    EXPECT_FLOAT_EQ(other.Result().m_fx, page.Result().m_fx);
    EXPECT_EQ(other.findChild<QLineEdit*>("1001")->text(), "100") << "the file's integration time";
    // The expected text is built from the opened record's own peak and maximum, so the label must
    // have been refreshed by OpenFile and not by a scan.
    EXPECT_EQ(other.findChild<QLabel*>("1071")->text().toStdString(),
              PeakText(other.Result().m_fPeakAD, other.Result().m_iMaxAD, nullptr));

    // Not a result file: refused, the result kept.
    std::ofstream(m_dir + "junk.les") << "not a result";
    EXPECT_FALSE(other.OpenFile(m_dir + "junk.les"));
    EXPECT_EQ(other.Result().m_strModel, "灯 7");

    // The tab-separated spectrum every 0.2 nm (or the record's own step when coarser).
    const std::string csv = m_dir + "lamp one.CSV";
    ASSERT_TRUE(page.ExportSpectrumTo(csv));
    std::ifstream in(csv);
    std::string header, first, second, line;
    std::getline(in, header);
    std::getline(in, first);
    std::getline(in, second);
    // Two data rows have been read already; the header is not counted.
    int rows = 2;
    while (std::getline(in, line)) ++rows;
    // rfind with position 0 can match only at the start, so this tests the prefix without
    // searching the rest of the line.
    EXPECT_EQ(header.rfind("WL(nm)\t", 0), 0u) << header;
    EXPECT_EQ(first.rfind("380.0\t", 0), 0u) << first;
    const CSpecData& r = page.Result();
    // With an interval of 0.1 nm the step is 0.2 and the stride 2, so 4001 points give 4000 / 2 +
    // 1 = 2001 rows. With 1 nm the step is 1 and the stride 1, and each point gets its row.
    const double step = std::max(0.2, double(r.m_fInterval));
    // The added 0.5 rounds to the nearest whole number. The float 0.1 is slightly above 0.1 as a
    // double, so 0.2 divided by it is just under 2 and would be cut to 1.
    const int stride = int(step / r.m_fInterval + 0.5);
    EXPECT_EQ(rows, int((r.m_arSpectrum.size() - 1) / size_t(stride) + 1));
    // stod stops at the tab, so only the wavelength of the second row is compared; for a stride of
    // 2 at 0.1 nm it is 380.2.
    EXPECT_NEAR(std::stod(second), 380.0 + stride * r.m_fInterval, 1e-3);

    // A file that cannot be written is told.
    ClearMessages();
    // The folder "none" does not exist, and opening a file for writing does not create its folder.
    EXPECT_FALSE(page.ExportSpectrumTo(m_dir + "none/x.CSV"));
    EXPECT_FALSE(Messages().empty());
}

TEST_F(FastScanPageTest, ErrorTextsInBothLanguages) {
    struct Case {
        int english;
        const char* time;  // typed integration time
        const char* expected;
    } cases[] = {
        {1, "999999", "60000"},  // the range message names the head's limit
        {0, "999999", "60000"},
        {1, "abc", "number"},
        {0, "abc", "数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + (c.english ? " en" : " zh"));
        g_bEnglish = c.english;
        CUSBScan page(*eng);
        page.findChild<QLineEdit*>("1001")->setText(c.time);
        ClearMessages();
        // The typed time is rejected within the call, so the message is there without waiting and
        // no scan may be running afterwards.
        page.OnSingleScan();
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(c.expected), std::string::npos) << Messages()[0];
        EXPECT_FALSE(page.Running());
    }
    // A failed measurement ends the scan with its message in the interface language.
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CUSBScan page(*eng);
        Prepare(page);
        // Leaving demo mode with a device type that does not exist makes the measurement itself
        // fail, after the inputs have been accepted.
        g_bDemo = false;
        eng->m_strSpecType = "NO SUCH DEVICE";
        ClearMessages();
        int ended = 0;
        QObject::connect(&page, &CUSBScan::ScanEnded, [&] { ++ended; });
        page.OnContinuousScan();
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        // Put back before the checks, so the pass in the other language starts from the demo
        // engine again.
        g_bDemo = true;
        eng->m_strSpecType = "ORVA2000_V1_USB";
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), english ? "Sample fail!" : "采样失败!");
        EXPECT_FALSE(page.HasResult());
        // The button reads as a start button again, which shows that the failed scan has also
        // reset the controls.
        EXPECT_EQ(page.findChild<QPushButton*>("1053")->text(), english ? "Start" : "连续扫描");
        EXPECT_EQ(g_bTesting.load(), 0);
    }
}

TEST_F(FastScanPageTest, ContinuousScanKeepsTheSheetOpenAndScreenshots) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CSheetOthers sheet(QString::fromUtf8(english ? "Spectrocolorimeter - " : "快速光谱仪 - "));
        auto* page = new CUSBScan(*eng);
        sheet.AddPage(page);
        ExpectNothingCut(sheet, english ? "fast scan en" : "fast scan zh");
        Prepare(*page);
        int shown = 0, ended = 0;
        QObject::connect(page, &CUSBScan::ScanShown, [&] { ++shown; });
        QObject::connect(page, &CUSBScan::ScanEnded, [&] { ++ended; });
        page->OnContinuousScan();
        ASSERT_TRUE(WaitFor([&] { return shown >= 5; }));
        EXPECT_EQ(g_bTesting.load(), 1);
        EXPECT_FALSE(sheet.close()) << "closing is refused while scanning";
        // QDialog answers Escape with reject() and not with a close event, so this is a second way
        // out that must be refused as well.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&sheet, &esc);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(page->findChild<QPushButton*>("1056")->isEnabled());
        EXPECT_FALSE(page->findChild<QPushButton*>("1122")->isEnabled());
        EXPECT_TRUE(page->findChild<QPushButton*>("1098")->isEnabled()) << "saving stays possible";
        Shot(sheet, english ? "CUSBScan_en.png" : "CUSBScan_zh.png");
        // The same handler starts and stops. The second call only asks for the end, so the button
        // stays disabled until ScanEnded arrives.
        page->OnContinuousScan();  // stop
        EXPECT_FALSE(page->findChild<QPushButton*>("1053")->isEnabled()) << "until the scan in progress has ended";
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        EXPECT_EQ(g_bTesting.load(), 0);
        EXPECT_TRUE(page->findChild<QPushButton*>("1053")->isEnabled());
        EXPECT_TRUE(sheet.close());
    }
}

// ------------------------------------------------------------ the command

TEST_F(FastScanPageTest, CommandSheetPrintsThePagesResultInModeTwo) {
    // A result of the demo engine, opened into the program's page.
    std::string les = m_dir + "demo.les";
    {
        // This page lives only inside the block; the file alone carries its result over to the
        // page that the command uses.
        CUSBScan page(*eng);
        Prepare(page);
        Scan(page);
        CUSBScan::TestInfo() = nullptr;
        ASSERT_TRUE(page.SaveFile(les));
    }
    QWidget owner;
    CUSBScan& page = FastScanPage(&owner);
    ASSERT_TRUE(page.OpenFile(les));
    CVesmarDoc doc;
    int printed = 0;
    QString caption;
    int modeWhileOpen = -1;
    RunPrintOutcome out;
    int inked = 0;
    // Queued before the sheet is opened, because RunFastScanSheet holds the caller until the sheet
    // closes. The lambda runs inside the sheet's own event loop, where the sheet is the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        ASSERT_NE(sheet, nullptr);
        caption = sheet->windowTitle();
        modeWhileOpen = GetListPrintMode();
        // The click only has to reach the callback that counts in printed; the PDF is produced by
        // the direct PrintRun call below.
        sheet->findChild<QPushButton*>("57607")->click();
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(150);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_dir + "scan.pdf"));
        // Printed while the sheet is open, since print mode 2 holds only that long.
        out = PrintRun(printer, doc, {});
        // The page drawn: the report of the result, not an empty sheet.
        QImage img(850, 1100, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            DrawRunPage(painter, doc, RunPrintPlan{}, 1, img.width(), img.height());
        }
        img.save(QString(ORVA_BINARY_DIR) + "screenshots/CUSBScan_report.png");
        // Counts each pixel that is not pure white. The check below wants more than 850 * 1100 /
        // 100 = 9350 of them, one percent of the page.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += img.pixel(x, y) != qRgb(255, 255, 255);
        // Ends the modal loop; without it RunFastScanSheet would not return.
        sheet->close();
    });
    RunFastScanSheet(&owner, &doc, [&] { ++printed; });
    EXPECT_EQ(caption, "Spectrocolorimeter - ");
    EXPECT_EQ(modeWhileOpen, 2);
    EXPECT_EQ(printed, 1) << "the page's print button is the program's print command";
    EXPECT_EQ(out.pagesPrinted, 1) << out.message;
    EXPECT_GT(fs::file_size(m_dir + "scan.pdf"), 1000u);
    EXPECT_GT(inked, 850 * 1100 / 100) << "the report's lines, texts and charts";
    EXPECT_EQ(GetListPrintMode(), 0) << "the run's mode after the sheet";
    // The page and its result outlive the sheet.
    EXPECT_EQ(&FastScanPage(&owner), &page);
    EXPECT_EQ(page.parent(), &owner);
    EXPECT_TRUE(page.HasResult());
    // Deleting the child takes it off the owner's list, so the owner's destructor does not delete
    // it a second time.
    delete &page;
}

TEST_F(FastScanPageTest, ARunningSeriesIsStoppedAndGivenASecondFirst) {
    QObject context;
    int opened = 0;
    g_bTesting = 0;
    // With no series running the callback is called before the function returns, so no wait is
    // needed.
    OpenStoppingSeries(&context, [&] { ++opened; });
    EXPECT_EQ(opened, 1) << "no series: at once";

    g_bTesting = 1;
    g_bStopTest = 0;
    QElapsedTimer t;
    t.start();
    // Now the call must return first: opened is still 1 right after it, and the callback comes
    // later from the event loop.
    OpenStoppingSeries(&context, [&] { ++opened; });
    EXPECT_EQ(g_bStopTest.load(), 1);
    EXPECT_EQ(opened, 1) << "the caller is not held";
    ASSERT_TRUE(WaitFor([&] { return opened == 2; }, 5000));
    // The 10 ms short of a second leave room for a timer that fires slightly early.
    EXPECT_GE(t.elapsed(), 990);
    g_bTesting = 0;
    // RouEnv::TearDown clears g_bTesting but not this flag, so the test puts it back itself.
    g_bStopTest = 0;
}

}  // namespace
