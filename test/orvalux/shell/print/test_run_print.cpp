// Printing the run to PDF under the offscreen platform: the pages of a job,
// their orientation, the texts of the reports in both layouts and languages
// (read back with pdftotext), the vector pages and the clipboard. Pictures of
// first pages go to build/<preset>/screenshots for review.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "ReportSettings.h"
#include "RunPrint.h"
#include "VesmarDoc.h"
#include "image/ImageObject.h"
#include "testsupport/demo_result.h"
#include "testsupport/dialog_fixture.h"

namespace {

// Returns what the command wrote to its standard output. A failure is not reported as such: the
// callers see an empty string and turn it into -1 pages or an empty text.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// Without white space; and with the radicals that text extraction may give
// for ideographs drawn with the same glyph folded back to the ideographs.
QString NoSpace(QString s) {
    // Compatibility normalisation comes first: it turns full-width punctuation into the plain
    // form, and no-break or ideographic spaces into ordinary ones that \s removes below. The
    // radicals in the table have no such mapping, so they are replaced by hand.
    s = s.normalized(QString::NormalizationForm_KC);
    static const std::pair<char16_t, char16_t> kRadicals[] = {
        {u'\u2ED3', u'长'}, {u'\u2EDA', u'页'}, {u'\u2EC5', u'见'}, {u'\u2EC9', u'贝'}, {u'\u2ECB', u'车'},
        {u'\u2ED4', u'门'}, {u'\u2EDB', u'风'}, {u'\u2EE0', u'饣'}, {u'\u2EE2', u'马'}};
    for (const auto& [radical, ideograph] : kRadicals) s.replace(QChar(radical), QChar(ideograph));
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Fixture that prints a document to a PDF in the scratch folder and reads it back with the pdfinfo
// and pdftotext tools. The demonstration result and the colour standard are prepared once for the
// suite; document and printer are new for each test.
class PrintTest : public testsupport::DialogTest {
protected:
    static void SetUpTestSuite() {
        DialogTest::SetUpTestSuite();
        s_demo = std::make_unique<CSpecData>();
        char tmpl[] = "/tmp/orva-print-demo-XXXXXX";
        // mkdtemp replaces the X characters in the array itself, which is why the template is not
        // a constant. The new folder keeps settings away from the user's own configuration.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        setenv("XDG_CONFIG_HOME", tmpl, 1);
        // The returned text is empty on success. It is kept and checked in SetUp, so a failure
        // here shows up in each test.
        s_failed = testsupport::MakeDemoResult(*s_demo);
        // The factory is in place only while the standard is loaded and is then removed again.
        CColorStandard::SetImageFactory([] { return std::make_unique<ImageObjectAdapter<CImageObject>>(); });
        g_ColorStandard.Load(ORVA_APPDIR);
        CColorStandard::SetImageFactory({});
    }
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(s_failed, "") << "demonstration result";
        g_strAppPath = m_dir;  // the vector pages go to the scratch folder
        // Language, layout and print mode are global settings that tests change, so each test
        // starts from English, the unframed layout and mode 0.
        g_bEnglish = 1;
        g_bPrintG = 0;
        SetListPrintMode(0);
        m_doc = std::make_unique<CVesmarDoc>();
        m_doc->SetPathName(m_dir + "run.orva");
        m_pdf = m_dir + "out.pdf";
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Replaces the resolution that HighResolution brings along, before anything is drawn.
        m_printer->setResolution(300);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(QString::fromStdString(m_pdf));
        m_printer->setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override {
        m_doc.reset();
        g_strAppPath = ORVA_APPDIR;
        DialogTest::TearDown();
    }
    // Replaces the run by n copies of the demonstration result, numbered from 1, so the result at
    // index 3 prints as number 4. List type 0 is flux and 1 intensity. It may be called repeatedly
    // in one test.
    void Fill(int n, bool spectra, int listType = 0, float distance = 0.1f) {
        m_doc->m_List.RemoveAll();
        m_doc->m_List.m_iListType = listType;
        for (int i = 0; i < n; ++i) {
            CSpecData d = *s_demo;
            d.m_strNumber = std::to_string(i + 1);
            d.m_fDistance = distance;
            d.m_bElecValid = 1;
            d.m_fU = 3.0f, d.m_fI = 0.35f, d.m_fP = 1.05f;
            d.m_fdC = -0.00123f;
            // Both the flag and the data go, so the result has no spectrum whichever of the two
            // the printing code looks at.
            if (!spectra) d.m_bSpecValid = 0, d.m_arSpectrum.clear();
            m_doc->m_List.Add(d);
        }
    }
    RunPrintOutcome Print(const std::vector<int>& checked) { return PrintRun(*m_printer, *m_doc, checked); }
    int PdfPages() {
        const std::string info = Shell("pdfinfo '" + m_pdf + "'");
        const size_t at = info.find("Pages:");
        // Skips the six characters of "Pages:"; atoi then passes over the blanks before the
        // number. The result is -1 if there is no such line, for instance when no PDF was written.
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    bool Landscape(int page) {
        // With a page range pdfinfo prints a size line for the page, width first. A4 on its side
        // is about 842 x 595 points, so width above height means landscape. Pages count from 1.
        const std::string info = Shell("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + m_pdf + "'");
        QRegularExpressionMatch m = QRegularExpression(QStringLiteral("size:\\s+([0-9.]+) x ([0-9.]+)"))
                                        .match(QString::fromStdString(info));
        return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
    }
    QString PageText(int page) {
        // The option -raw keeps the order in which the texts were drawn, which the comparison with
        // the vector pages needs.
        return QString::fromStdString(Shell("pdftotext -raw -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                          " '" + m_pdf + "' -"));
    }
    // Result rows of a table page: the four-digit sequence numbers.
    int TableRows(int page) {
        int rows = 0;
        // Accepts 0012 but not parts of other numbers: in 0.0001 the digits 0001 follow a point,
        // and the lookbehind rejects them. The leading zero limits it to numbers up to 0999,
        // enough for the 95 results used here.
        auto it = QRegularExpression(QStringLiteral("(?<![0-9.,])0[0-9]{3}(?![0-9.,])")).globalMatch(PageText(page));
        while (it.hasNext()) it.next(), ++rows;
        return rows;
    }
    // Joins the contents of all text elements in document order, including text in nested
    // elements. A file that cannot be opened gives an empty string, which then fails the
    // comparison with the PDF page.
    static QString SvgTexts(const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QXmlStreamReader xml(&f);
        QString all;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
                all += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        return all;
    }
    void Picture(const std::string& name) {
        // Renders the first page at 60 dpi; -singlefile keeps the page number out of the file
        // name.
        Shell("pdftoppm -f 1 -l 1 -r 60 -png -singlefile '" + m_pdf + "' '" + std::string(ORVA_BINARY_DIR) +
            "screenshots/" + name + "'");
    }

    static inline std::unique_ptr<CSpecData> s_demo;
    static inline std::string s_failed;
    std::unique_ptr<CVesmarDoc> m_doc;
    std::unique_ptr<QPrinter> m_printer;
    std::string m_pdf;
};

TEST_F(PrintTest, TablePagesWithSpectraAreLandscapeFortyRows) {
    Fill(95, true);
    m_doc->m_List.m_Option.m_iPrintRange = 1;
    // The plan is made without a printer and must agree with what is really printed below.
    const RunPrintPlan plan = PlanRunPrint(m_doc->m_List, {});
    EXPECT_EQ(plan.pages, 3);
    EXPECT_TRUE(plan.landscape);
    const RunPrintOutcome out = Print({});
    EXPECT_EQ(out.pagesPrinted, 3) << out.message;
    ASSERT_EQ(PdfPages(), 3);
    EXPECT_EQ(TableRows(1), 40);
    EXPECT_EQ(TableRows(2), 40);
    // 95 results fill two pages of 40 and leave 15 for the third.
    EXPECT_EQ(TableRows(3), 15);
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(Landscape(p)) << p;
    EXPECT_TRUE(PageText(3).contains(QStringLiteral("3 Of 3")));
    EXPECT_TRUE(PageText(1).contains(QStringLiteral("run.orva")));
    // The job turned the pages to landscape, but the printer is portrait again once it has ended.
    EXPECT_EQ(m_printer->pageLayout().orientation(), QPageLayout::Portrait);
    Picture("print_table_landscape");
}

TEST_F(PrintTest, TablePagesWithoutSpectraArePortraitFiftyRows) {
    Fill(95, false);
    m_doc->m_List.m_Option.m_iPrintRange = 1;
    const RunPrintOutcome out = Print({});
    EXPECT_EQ(out.pagesPrinted, 2);
    ASSERT_EQ(PdfPages(), 2);
    // Without spectra a page is upright and takes 50 rows, so the same 95 results need two pages:
    // 50 and 45.
    EXPECT_EQ(TableRows(1), 50);
    EXPECT_EQ(TableRows(2), 45);
    EXPECT_FALSE(Landscape(1));
    EXPECT_FALSE(Landscape(2));
}

TEST_F(PrintTest, OnlyCheckedResultsWithASpectrumGetReportPages) {
    Fill(5, true);
    // Index 2 is also among the checked results further down, so that it is left out for its
    // missing spectrum and not for want of a check mark.
    CSpecData& noSpectrum = m_doc->m_List.GetAt(2)->m_Data;
    noSpectrum.m_bSpecValid = 0;
    noSpectrum.m_arSpectrum.clear();
    g_bPrintG = 1;
    // With nothing checked there is no report to print. The job then prints no page but returns a
    // message for the operator.
    EXPECT_EQ(PlanRunPrint(m_doc->m_List, {}).pages, 0);
    const RunPrintOutcome none = Print({});
    EXPECT_EQ(none.pagesPrinted, 0);
    EXPECT_FALSE(none.message.empty());

    m_printer->setPageOrientation(QPageLayout::Landscape);  // left so by the operator
    // The checked values are indexes from 0. Index 2 drops out, leaving 0 and 3, which print as
    // numbers 1 and 4.
    const RunPrintOutcome out = Print({0, 2, 3});
    EXPECT_EQ(out.pagesPrinted, 2);
    ASSERT_EQ(PdfPages(), 2);
    EXPECT_FALSE(Landscape(1));
    EXPECT_TRUE(PageText(1).contains(QStringLiteral("Number:1")));
    EXPECT_TRUE(PageText(2).contains(QStringLiteral("Number:4")));
    // The total counts the pages printed, not the three results checked.
    EXPECT_TRUE(PageText(2).contains(QStringLiteral("2 Of 2")));
    EXPECT_EQ(m_printer->pageLayout().orientation(), QPageLayout::Portrait);
}

// The report of a flux result and of an intensity result at 0.316 m, in both
// layouts and languages: the texts on the PDF page, the same texts in its
// vector page, and the clipboard.
TEST_F(PrintTest, ReportTextsInBothLayoutsAndLanguages) {
    // Matches a signed value with two decimals and a two-digit exponent, such as (duv=-1.23e-03).
    const QRegularExpression duv(QStringLiteral("\\(duv=-?[0-9]\\.[0-9]{2}e[-+][0-9]{2}\\)"));
    for (int framed : {0, 1}) {
        for (int english : {1, 0}) {
            g_bPrintG = framed;
            g_bEnglish = english;
            for (int listType : {0, 1}) {
                // Filled anew in each round, because the list type belongs to the list and not to
                // the print settings.
                Fill(1, true, listType, 0.316f);
                const RunPrintOutcome out = Print({0});
                ASSERT_EQ(out.pagesPrinted, 1) << out.message;
                const QString text = PageText(1);
                // Spacing differs between layouts and extraction may split words, so labels are
                // compared without white space, and the expected text passes through the same
                // function.
                const QString flat = NoSpace(text);
                const std::string what = (framed ? "framed " : "one page ") + std::string(english ? "en" : "zh") +
                                         " type " + std::to_string(listType);
                if (framed) {
                    EXPECT_TRUE(flat.contains(NoSpace(english ? QStringLiteral("Chromaticity Coordinate:x=")
                                                              : QStringLiteral("色品坐标:x="))))
                        << what << "\n" << text.toStdString();
                } else {
                    EXPECT_TRUE(flat.contains(NoSpace(english ? QStringLiteral("Chromaticity Coordinate: x =")
                                                              : QStringLiteral("色品坐标: x ="))))
                        << what << "\n" << text.toStdString();
                    // Matched against the text as extracted, white space included, so the value
                    // must stand in one piece.
                    EXPECT_TRUE(duv.match(text).hasMatch()) << what;
                }
                // An intensity report names its measuring condition. The 0.316 m passed to Fill is
                // the distance of CIE condition A, which the label must show.
                if (listType == 1) {
                    EXPECT_TRUE(flat.contains(NoSpace(english ? QStringLiteral("( CIE A )") : QStringLiteral("( CIE A 条件)"))))
                        << what << "\n" << text.toStdString();
                }
                // The vector page holds the same texts in the same order.
                ASSERT_EQ(out.svgFiles.size(), 1u);
                // Compares the whole page, not single labels, so a text missing from either output
                // or drawn in another order fails. Plain strings keep the failure message
                // readable.
                EXPECT_EQ(NoSpace(SvgTexts(out.svgFiles[0])).toStdString(), flat.toStdString()) << what;
                // The picture's name does not hold the list type, so a picture for type 1 would
                // overwrite this one.
                if (listType == 0) {
                    Picture(std::string("print_report_") + (framed ? "framed_" : "onepage_") + (english ? "en" : "zh"));
                }
            }
        }
    }
    // Read after the loops, so it shows what the last job left on the clipboard. The data belongs
    // to the clipboard and is not freed here.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasImage());
    EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).contains("<svg"));
}

TEST_F(PrintTest, VectorPagesOfATableMatchTheirPdfPages) {
    // 45 rows at 40 a page spill 5 onto a second page, so more than one vector page is compared.
    Fill(45, true);
    m_doc->m_List.m_Option.m_iPrintRange = 1;
    const RunPrintOutcome out = Print({});
    ASSERT_EQ(out.svgFiles.size(), 2u);
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(NoSpace(SvgTexts(out.svgFiles[size_t(p - 1)])), NoSpace(PageText(p))) << p;
    // Vector pages are numbered from 1 in the file name, while the list of files is indexed from
    // 0.
    EXPECT_NE(out.svgFiles[1].find("REPORT/REPORT2.svg"), std::string::npos);
}

TEST_F(PrintTest, OtherPrintModesSayTheyAreNotAvailable) {
    Fill(3, true);
    // The three results are checked and have spectra, so the mode alone is the reason that no page
    // is printed.
    SetListPrintMode(1);
    const RunPrintOutcome out = Print({0, 1, 2});
    EXPECT_EQ(out.pagesPrinted, 0);
    EXPECT_EQ(out.message, "This print mode is not available yet.");
    SetListPrintMode(0);
}

}  // namespace
