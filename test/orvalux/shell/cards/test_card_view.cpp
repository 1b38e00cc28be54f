// The card view: paging through a run of 30 results, what a card shows, its
// thumbnail, golden pictures of cards, and printing the cards.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <memory>

#include "AppGlobals.h"
#include "ShellGlobals.h"
#include "TenView.h"
#include "VesmarDoc.h"
#include "testsupport/dialog_fixture.h"
#include "testsupport/event_recorder.h"
#include "testsupport/recording_device.h"

namespace {

// A made-up result whose electrical values are set in any case; elec changes only the valid flag,
// so a card without them shows that the flag decides.
CSpecData Card(int i, bool elec) {
    CSpecData d;
    d.m_bSpecValid = d.m_bColorValid = d.m_bPhValid = 1;
    d.m_bElecValid = elec;
    d.m_fSpect1 = 380, d.m_fSpect2 = 780, d.m_fInterval = 1;
    // 380 to 780 nm at 1 nm: 401 points.
    d.m_arSpectrum.resize(401);
    for (size_t k = 0; k < d.m_arSpectrum.size(); ++k) {
        const double wl = 380.0 + double(k);
        // A narrow peak of about 1 at 450 nm, matching m_fPeakWL, over a broad hump of 0.7 at 575
        // nm.
        d.m_arSpectrum[k] = float(std::exp(-std::pow((wl - 450) / 12, 2)) + 0.7 * std::exp(-std::pow((wl - 575) / 60, 2)));
    }
    d.m_fx = 0.38f, d.m_fy = 0.377f, d.m_fu = 0.225f, d.m_fv = 0.501f, d.m_fCCT = 4000;
    d.m_fDomWL = 578.5f, d.m_fPur = 21.5f, d.m_fPeakWL = 450, d.m_fHW = 20.5f, d.m_fRedRatio = 14.5f, d.m_fRa = 82.5f;
    d.m_fPh = 123.45f, d.m_fU = 3.0f, d.m_fI = 0.35f, d.m_fP = 1.05f, d.m_fPF = 0.98f;
    d.m_fPeakAD = 40000, d.m_iMaxAD = 65536, d.m_fIntTime = 120;
    d.m_strNumber = QStringLiteral("N%1").arg(i + 1).toStdString();
    return d;
}

// Gives each test a document of 30 results and a view on it. Even indexes have valid electrical
// values, odd ones do not. The base class is set up first and torn down last.
class CardTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_strAppPath = m_dir;
        g_bEnglish = 1;
        g_bTesting = 0;
        m_doc = std::make_unique<CVesmarDoc>();
        for (int i = 0; i < 30; ++i) m_doc->m_List.Add(Card(i, i % 2 == 0));
        m_view = std::make_unique<CTenView>(nullptr, *m_doc);
        m_view->resize(900, 600);
    }
    void TearDown() override {
        // The view works on the document by reference, so it has to go first.
        m_view.reset();
        m_doc.reset();
        g_strAppPath = ORVA_APPDIR;
        DialogTest::TearDown();
    }
    int Cur() const { return m_doc->GetCurIndex(); }
    QImage CardImage(int k) {
        const QSize size = CardSize(CardFont(false));
        QImage img(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so without the fill the golden comparison would not
        // be repeatable.
        img.fill(QColor(190, 223, 255));
        QPainter p(&img);
        DrawCard(p, m_doc->m_List, k, 0, false, false, false);
        return img;
    }
    std::unique_ptr<CVesmarDoc> m_doc;
    std::unique_ptr<CTenView> m_view;
};

TEST_F(CardTest, PagingThroughThirtyResults) {
    testsupport::EventRecorder events;
    m_doc->SetCurRecord(24);  // last row of the first page
    EXPECT_EQ(m_view->GetVisibleRowCount(), 25);
    m_view->MoveSelection(true);
    // Pages hold 25 rows and the current index is page start plus row, so one step on from 24
    // turns the page and gives 25 + 0.
    EXPECT_EQ(m_doc->m_iPageStart, 25);
    EXPECT_EQ(m_view->GetCurrentRow(), 0);
    EXPECT_EQ(Cur(), 25);
    EXPECT_EQ(m_view->GetVisibleRowCount(), 5);  // results 25 to 29
    m_view->MoveSelection(false);
    EXPECT_EQ(m_doc->m_iPageStart, 0);
    EXPECT_EQ(m_view->GetCurrentRow(), 24);
    // One message for each MoveSelection; SetCurRecord above adds none.
    EXPECT_EQ(events.Events(kMsgSelectRecord).size(), 2u);

    m_doc->SetCurRecord(29);
    m_view->MoveSelection(true);
    EXPECT_EQ(Cur(), 29);
    m_doc->SetCurRecord(0);
    m_view->MoveSelection(false);
    EXPECT_EQ(Cur(), 0);
    EXPECT_EQ(events.Events(kMsgSelectRecord).size(), 2u);  // neither end moved

    // The page starts at 0 again, so row 3 is result 3.
    m_view->SelectRow(3);
    EXPECT_EQ(Cur(), 3);
    m_view->SelectRow(3);  // the same row again: no new selection
    EXPECT_EQ(events.Events(kMsgSelectRecord).size(), 3u);
}

TEST_F(CardTest, CardTextsAndThumbnail) {
    // Draws one card on a device that records the paint calls. The painter ends when the lambda
    // returns, while the device lives on in the returned pointer.
    auto record = [&](int k, bool sparse) {
        auto dev = std::make_unique<testsupport::RecordingDevice>(1400, 200);
        QPainter p(dev.get());
        DrawCard(p, m_doc->m_List, k, 0, false, false, sparse);
        return dev;
    };
    auto withElec = record(0, false);
    EXPECT_TRUE(withElec->FindText("SN.:0001"));
    EXPECT_TRUE(withElec->FindText("Number:N1"));
    EXPECT_TRUE(withElec->FindText("U=3.000V  I=0.3500A  P=1.050W PF=0.9800"));
    // 123.45 lm / 1.05 W = 117.57 lm/W.
    EXPECT_TRUE(withElec->FindText("Eff. = 117.57 lm/W"));
    // Two polygons fewer than points: 401 give 399, and the three points further down give 1.
    EXPECT_EQ(withElec->OfKind(testsupport::PaintOp::Polygon).size(), 399u);
    EXPECT_EQ(record(0, true)->OfKind(testsupport::PaintOp::Polygon).size(), 19u);  // every 20th point
    // The efficacy follows the amount, and the thumbnail starts right of the
    // texts beside it, a long number included.
    const testsupport::PaintOp* flux = withElec->FindText("Flux = 123.45 lm");
    const testsupport::PaintOp* eff = withElec->FindText("Eff. = 117.57 lm/W");
    ASSERT_TRUE(flux && eff);
    EXPECT_LT(flux->TextBox().right(), eff->TextBox().left());
    m_doc->m_List.GetAt(0)->m_Data.m_strNumber = "N-000000008";
    auto longNumber = record(0, false);
    const testsupport::PaintOp* number = longNumber->FindText("Number:N-000000008");
    ASSERT_TRUE(number);
    for (const testsupport::PaintOp& q : longNumber->OfKind(testsupport::PaintOp::Polygon))
        EXPECT_GT(q.points.boundingRect().left(), number->TextBox().right());
    // The list is shared by the whole test, and result 0 is drawn again at the end.
    m_doc->m_List.GetAt(0)->m_Data.m_strNumber = "N1";

    auto noElec = record(1, false);
    EXPECT_FALSE(noElec->FindText("Eff. = 117.57 lm/W"));
    for (const QString& t : noElec->TextList()) EXPECT_FALSE(t.startsWith("U=")) << t.toStdString();

    // No spectrum, or fewer points than its range: the axis, and only the
    // points there are.
    CSpecData& d = m_doc->m_List.GetAt(2)->m_Data;
    // The flag stays valid and the range still claims 401 points, so drawing must go by the size
    // of the vector.
    d.m_arSpectrum.resize(3);
    EXPECT_EQ(record(2, false)->OfKind(testsupport::PaintOp::Polygon).size(), 1u);
    d.m_bSpecValid = 0;
    d.m_arSpectrum.clear();
    auto empty = record(2, false);
    EXPECT_TRUE(empty->OfKind(testsupport::PaintOp::Polygon).empty());
    EXPECT_TRUE(empty->FindText("Wavelength(nm)"));
    EXPECT_TRUE(empty->FindText("780"));
    // The peak values are still in the record; the cleared flag is what hides the text.
    EXPECT_FALSE(empty->FindText("Lp = 450.0nm Lhp = 20.5nm"));

    g_bEnglish = 0;
    EXPECT_TRUE(record(0, false)->FindText("λp= 450.0nm Δλp = 20.5nm"));
}

// Cards with and without electrical values against their golden pictures
// (ORVA_UPDATE_GOLDEN=1 writes them anew).
TEST_F(CardTest, GoldenCards) {
    for (int k : {0, 1}) {
        const QImage img = CardImage(k);
        const QString name = k == 0 ? "card_with_electrical.png" : "card_without_electrical.png";
        Shot(*m_view, "cards_view.png");
        // Saved before any comparison, so the drawn card is there to look at when the test fails.
        img.save(QString(ORVA_BINARY_DIR) + "screenshots/" + name);
        const QString golden = QString(ORVA_GOLDEN_DIR) + name;
        if (qEnvironmentVariableIsSet("ORVA_UPDATE_GOLDEN")) {
            ASSERT_TRUE(img.save(golden));
            continue;
        }
        QImage expected(golden);
        ASSERT_FALSE(expected.isNull()) << golden.toStdString();
        // A loaded PNG may have another pixel format; both sides are brought to the one used for
        // drawing.
        expected = expected.convertToFormat(QImage::Format_RGB32);
        // Has to stop the test on a mismatch, because the loop reads both images at the same
        // coordinates.
        ASSERT_EQ(expected.size(), img.size()) << name.toStdString();
        int differing = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != expected.pixel(x, y)) ++differing;
        // Up to one pixel in a thousand may differ: a card of 400 by 200 would be allowed 80.
        EXPECT_LE(differing, img.width() * img.height() / 1000) << name.toStdString();
    }
}

TEST_F(CardTest, PrintsThePageCards) {
    const std::string pdf = m_dir + "cards.pdf";
    int pages = 0;
    {
        // The inner block destroys the writer before pdftotext opens the file.
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        pages = m_view->Print(writer);
    }
    EXPECT_GE(pages, 2);
    std::string text;
    // popen starts a shell, so if pdftotext is not installed the text stays empty and the searches
    // below fail.
    if (FILE* f = popen(("pdftotext -raw '" + pdf + "' -").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        pclose(f);
    }
    EXPECT_NE(text.find("SN.:0001"), std::string::npos);
    // The view is on its first page, results 0 to 24, and the printed number is the index plus
    // one.
    EXPECT_NE(text.find("SN.:0025"), std::string::npos);
    EXPECT_EQ(text.find("SN.:0026"), std::string::npos);  // the next page of the run is not printed
    size_t formFeeds = 0;
    for (char c : text) formFeeds += c == '\f';
    // pdftotext ends each page with a form feed, so their number checks the page count that Print
    // returned.
    EXPECT_EQ(formFeeds, size_t(pages));
}

}  // namespace
