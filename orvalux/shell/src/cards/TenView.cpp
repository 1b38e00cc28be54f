/*
 * Shows one page of the document's records as text cards with a small spectrum, on screen and on
 * paper. DrawCard paints a single card for both, and CardSize gives the row height that scrolling,
 * hit testing, painting and printing share. The view holds no selection of its own: the document
 * keeps the page start, the row within that page and the page size, and a record's index is page
 * start plus row. Selection changes write to the document first, then scroll and repaint through
 * UpdateRow, and then post kMsgSelectRecord, which the view also listens to.
 */
#include "TenView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

#include <algorithm>

#include "AppGlobals.h"
#include "FrameExtensions.h"
#include "MainFrame.h"
#include "NumHelpers.h"
#include "ResultList.h"
#include "ShellGlobals.h"
#include "SpecDataList.h"
#include "VesmarDoc.h"
#include "platform/events.h"
#include "platform/textfile.h"
#include "ui/DrawText.h"

using platform::FormatC;

namespace {

const ViewRegistration kCardView(SplitterRow::Cards, [](CMainFrame& frame, QWidget* parent) -> QWidget* {
    return new CTenView(&frame, frame.Document(), parent);
});

const QColor kCardGround(190, 223, 255);

// Makes a coordinate fit for int. NaN fails v == v and becomes 0, and huge values stop at ten
// million either way, since converting an out-of-range double to int is undefined. Fractions are
// cut towards zero, so 3.9 gives 3.
int T(double v) { return int(std::clamp(v == v ? v : 0.0, -1.0e7, 1.0e7)); }

void Put(QPainter& p, double x, double y, const std::string& text, orva::TextAlign a = orva::TextAlign::Left) {
    orva::TextAt(p, T(x), T(y), QString::fromStdString(text), a);
}

}  // namespace

// The whole card is measured in this font's characters and lines, so the larger printing size
// scales the complete layout with it.
QFont CardFont(bool printing) {
    QFont f = orva::PinnedFont(QStringLiteral("Courier New"), printing ? 80 : 16, 600);
    return f;
}

QSize CardSize(const QFont& font, const QPaintDevice* device) {
    const QFontMetrics fm(font, device);
    return QSize(121 * fm.averageCharWidth(), 9 * fm.height());
}

// Here k is the index in the whole list and y the card's top edge in the painter's coordinates. A
// missing record returns before save, so the painter's save and restore stay balanced.
void DrawCard(QPainter& p, const CSpecDataList& list, int k, int y, bool selected, bool printing, bool sparse) {
    const CSpecDataItem* item = list.GetAt(k);
    if (!item) return;
    const CSpecData& d = item->m_Data;
    const COptionData& op = list.m_Option;
    p.save();
    const QFont font = CardFont(printing);
    p.setFont(font);
    // Measured on the painter's own device, so that the layout also fits a printer's resolution.
    const QFontMetrics fm(font, p.device());
    const double h = fm.height(), c = fm.averageCharWidth();
    p.setBackgroundMode(Qt::TransparentMode);
    QColor text = Qt::black;
    if (selected && !printing) {
        const QPalette pal;
        p.fillRect(QRect(0, y, T(121 * c), T(9 * h)), pal.color(QPalette::Active, QPalette::Highlight));
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
    }
    p.setPen(text);
    const bool en = g_bEnglish != 0;
    const double y0 = y + 0.2 * h;

    // Counted from one: record 0 shows as 0001. It is not measured for the thumbnail, because it
    // ends where the thumbnail's plot begins, 1.2 lines down.
    Put(p, 0, y0, FormatC("SN.:%04d", k + 1));
    // The texts beside the thumbnail; the thumbnail starts right of the widest.
    double besideThumb = 0;
    auto putBeside = [&](double yy, const std::string& t) {
        Put(p, 0, yy, t);
        besideThumb = std::max(besideThumb, double(fm.horizontalAdvance(QString::fromStdString(t))));
    };
    putBeside(y + 1.2 * h, "Number:" + d.m_strNumber);
    // Both lines follow the options' white-zone switch.
    if (op.m_bShowWhite) {
        putBeside(y0 + 2.1 * h, "LEVEL:" + GetGradeText(list, k));
        const std::string white = d.m_bSpecValid ? list.m_WhiteZones.Classify(d.m_fx, d.m_fy) : std::string();
        putBeside(y0 + 3.2 * h, "WHITE:" + white);
    }

    const double xr = 42 * c;
    if (d.m_bElecValid)
        Put(p, xr, y0,
            FormatC("U=%sV  I=%sA  P=%sW PF=%s", FormatSignificant(d.m_fU, 4).c_str(), FormatSignificant(d.m_fI, 4).c_str(),
                    FormatSignificant(d.m_fP, 4).c_str(), FormatSignificant(d.m_fPF, 4).c_str()));
    // The named photometric amount needs valid colour data too. Without it, a list of type 0 falls
    // through to the radiant power below.
    if (d.m_bPhValid && d.m_bColorValid) {
        std::string unit;
        const std::string name = GetPhotoQuantityName(d.m_iLamp, list.m_iListType, &unit, 0);
        const std::string amount =
            FormatC("%s = %s %s", name.c_str(), FormatSignificant(d.m_fPh, 5).c_str(), unit.c_str());
        Put(p, xr, y0 + h, amount);
        // The efficacy follows the amount, two characters after it where a
        // long name would reach its usual place.
        const double effX = std::max(56 * c, xr + fm.horizontalAdvance(QString::fromStdString(amount)) + 2 * c);
        // Efficacy needs electrical data; a power of zero or less prints 0 instead of dividing.
        // For example, 800 lm at 10 W gives 80.00.
        if (list.m_iListType == 0 && d.m_bElecValid)
            Put(p, effX, y0 + h,
                FormatC(en ? "Eff. = %.2f lm/W" : "η = %.2f lm/W", d.m_fP > 0 ? double(d.m_fPh) / double(d.m_fP) : 0.0));
    } else if (d.m_bPhValid && list.m_iListType == 0) {
        std::string unit;
        const std::string name = GetPhotoQuantityName(0, 3, &unit, 0);
        // Values above 1 print in W; the rest are multiplied by 1000 and take the unit returned
        // with the name, so 0.25 shows as 250.
        if (d.m_fRad > 1.0f)
            Put(p, xr, y0 + h, FormatC("  %s  = %s W", name.c_str(), FormatSignificant(d.m_fRad, 5).c_str()));
        else
            Put(p, xr, y0 + h,
                FormatC("  %s  = %s %s", name.c_str(), FormatSignificant(d.m_fRad * 1000.0f, 5).c_str(), unit.c_str()));
    }
    if (d.m_bSpecValid) {
        if (d.m_bColorValid) {
            Put(p, xr, y0 + 2 * h, FormatC(" x = %.4f   y = %.4f (Tc=%.0fK)", double(d.m_fx), double(d.m_fy), double(d.m_fCCT)));
            Put(p, xr, y0 + 3 * h, FormatC(" u'= %.4f   v'= %.4f", double(d.m_fu), double(d.m_fv)));
            Put(p, xr, y0 + 4 * h,
                FormatC(en ? "Ld = %.1fnm   Pur = %.1f%%" : "λd= %.1fnm   Pur = %.1f%%", double(d.m_fDomWL), double(d.m_fPur)));
        }
        Put(p, xr, y0 + 5 * h,
            FormatC(en ? "Lp = %.1fnm Lhp = %.1fnm" : "λp= %.1fnm Δλp = %.1fnm", double(d.m_fPeakWL), double(d.m_fHW)));
        if (d.m_bColorValid)
            Put(p, xr, y0 + 6 * h, FormatC("Red Ratio=%.1f%%  Ra = %.1f", double(d.m_fRedRatio), double(d.m_fRa)));
        // The highest count is m_iMaxAD - 1: with 1001, a peak of 500 reads 50%. A maximum of 1 or
        // less gives 0 and avoids a division by zero.
        const double percent = d.m_iMaxAD > 1 ? double(d.m_fPeakAD) * 100.0 / double(d.m_iMaxAD - 1) : 0.0;
        Put(p, xr, y0 + 7 * h,
            FormatC("Ip = %.0f(%.0f%%)  T = %.0fms", double(d.m_fPeakAD), percent, double(d.m_fIntTime)));
    }

    p.setPen(QPen(text, 1));
    p.drawLine(0, y, T(121 * c), y);
    p.drawLine(0, T(y + 9 * h), T(121 * c), T(y + 9 * h));

    // The thumbnail.
    const double ax1 = 39 * c, ax0 = std::min(std::max(8 * c, besideThumb + c), ax1 - 16 * c);
    // The left edge lies between 8 and 23 characters, so the axis keeps at least 16 characters of
    // width even beside long texts. The base line sits 6.2 lines down and the top 1.2 lines down,
    // which leaves five lines for the curve.
    const double yb = y + 9 * h - 2.8 * h, ytop = y + 1.2 * h;
    p.drawLine(T(ax0), T(yb), T(ax1), T(yb));
    // Five ticks split the range evenly: 380 to 780 is labelled 380, 480, 580, 680 and 780.
    for (int j = 0; j <= 4; ++j) {
        const double x = ax0 + (ax1 - ax0) * j / 4;
        p.drawLine(T(x), T(yb - h / 4), T(x), T(yb + h / 4));
        Put(p, x, yb + h / 4, FormatC("%.0f", double(d.m_fSpect1) + (double(d.m_fSpect2) - d.m_fSpect1) * j / 4),
            orva::TextAlign::Center);
    }
    const double mid = (ax0 + ax1) / 2;
    Put(p, mid, y + h / 5, "SPECTRUM", orva::TextAlign::Center);
    Put(p, mid, yb + h / 4 + h, "Wavelength(nm)", orva::TextAlign::Center);
    // Only the points the record holds are read, whatever its range says.
    const int n = int(d.m_arSpectrum.size());
    // At least two points are needed, as xAt divides by n - 1.
    if (d.m_bSpecValid && n > 1) {
        const int s = sparse ? 20 : 1;
        const double span = ax1 - ax0, height = yb - ytop;
        auto xAt = [&](int i) { return T(ax0 + span * i / (n - 1)); };
        // A value of 1.0 reaches ytop; larger ones are not clipped here.
        auto yAt = [&](int i) { return T(yb - double(d.m_arSpectrum[size_t(i)]) * height); };
        // The bound keeps i + s inside the array for yAt. With 401 points the full curve takes 399
        // filled strips and the sparse one 19, the last from point 360 to 380.
        for (int i = 0; i + s < n - s; i += s) {
            int r = 0, g = 0, b = 0;
            // Each strip takes the colour of the wavelength at its left edge.
            WaveToRGB(d.m_fSpect1 + float(i) * d.m_fInterval, &r, &g, &b);
            const QColor colour(r, g, b);
            p.setPen(QPen(colour, 1));
            p.setBrush(colour);
            const QPolygon quad({QPoint(xAt(i), T(yb)), QPoint(xAt(i), yAt(i)), QPoint(xAt(i + s), yAt(i + s)),
                                 QPoint(xAt(i + s), T(yb))});
            p.drawPolygon(quad);
        }
    }
    p.restore();
}

CTenView::CTenView(CMainFrame* frame, CVesmarDoc& doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_pFrame(frame), m_doc(doc) {
    setObjectName(QStringLiteral("CTenView"));
    setFocusPolicy(Qt::StrongFocus);
    // The callback captures this, so the number is kept for the destructor to remove the observer
    // before the view is gone.
    m_iObserver = m_doc.AddObserver([this](int) { OnUpdate(); });
    // Selections made elsewhere arrive by this event; a view built without a frame goes without
    // it.
    if (m_pFrame)
        m_pFrame->Subscribe(kMsgSelectRecord, this, [this](const platform::Event&) {
            UpdateScrollRange();
            viewport()->update();
        });
    UpdateScrollRange();
}

CTenView::~CTenView() { m_doc.RemoveObserver(m_iObserver); }

// The row within the current page, not the index in the list.
int CTenView::GetCurrentRow() const { return m_doc.m_iPageIndex; }

// The last page may be short: 23 records, page start 20 and size 10 give 3. A page start beyond
// the list's end gives 0, not a negative count.
int CTenView::GetVisibleRowCount() const {
    return std::min(m_doc.m_nPageSize, std::max(0, m_doc.m_List.GetCount() - m_doc.m_iPageStart));
}

// The range is the content minus the viewport, or 0 when everything fits: ten cards of 180 in a
// viewport of 600 scroll from 0 to 1200.
void CTenView::UpdateScrollRange() {
    const int rowH = CardSize(CardFont(false)).height();
    const int total = GetVisibleRowCount() * rowH;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(rowH);
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    const int width = CardSize(CardFont(false)).width();
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

// Scrolls just far enough to show the whole row. With cards of 180, a viewport of 600 and the bar
// at 0, row 4 ends at 900, so the bar moves to 300. The range is refreshed first because a scroll
// bar clamps its value to it.
void CTenView::UpdateRow(int row) {
    UpdateScrollRange();
    const int rowH = CardSize(CardFont(false)).height();
    const int top = row * rowH, bottom = top + rowH;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
    viewport()->update();
}

// Takes a row of the current page; the caller checks its range. Selecting the current row again
// posts nothing, and the event goes out after the document is updated so that its receivers read
// the new row.
void CTenView::SelectRow(int row) {
    if (row == m_doc.m_iPageIndex) return;
    m_doc.m_iPageIndex = row;
    UpdateRow(row);
    platform::PostEvent({kMsgSelectRecord, 0, 0, {}});
}

// Steps one record and turns the page at its edge, relying on page starts being multiples of the
// page size. With size 10, going on from row 9 of page start 0 gives k = 10, so the start becomes
// 10 and the row 0; going back from there restores start 0 and row 9. At either end of the list it
// returns without an event.
void CTenView::MoveSelection(bool next) {
    const int count = m_doc.m_List.GetCount();
    // At least 1, since the size is a divisor below.
    const int size = std::max(1, m_doc.m_nPageSize);
    if (next) {
        if (m_doc.m_iPageStart + m_doc.m_iPageIndex >= count - 1) return;
        const int k = m_doc.m_iPageStart + m_doc.m_iPageIndex + 1;
        if (k % size == 0) {
            m_doc.m_iPageStart = k;
            m_doc.m_iPageIndex = 0;
        } else {
            ++m_doc.m_iPageIndex;
        }
    } else {
        if (m_doc.m_iPageStart + m_doc.m_iPageIndex <= 0) return;
        if (--m_doc.m_iPageIndex < 0) {
            m_doc.m_iPageStart -= size;
            m_doc.m_iPageIndex = size - 1;
        }
    }
    UpdateRow(m_doc.m_iPageIndex);
    platform::PostEvent({kMsgSelectRecord, 0, 0, {}});
}

void CTenView::OnUpdate() {
    UpdateRow(m_doc.m_iPageIndex);
    if (m_doc.m_List.GetCount() == 0) viewport()->update();
}

void CTenView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), kCardGround);
    const int rowH = CardSize(CardFont(false)).height();
    // The ground is filled before this shift, in viewport coordinates; the cards after it use
    // content coordinates, where row r starts at r * rowH.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // While a test runs the thumbnails are drawn with fewer strips to keep repaints cheap.
    const bool sparse = g_bTesting != 0;
    // Cards scrolled out above are skipped: at 400 with cards of 180, drawing starts at row 2,
    // which is partly visible.
    const int first = std::max(0, verticalScrollBar()->value() / std::max(1, rowH));
    const int rows = GetVisibleRowCount();
    for (int row = first; row < rows; ++row) {
        const int y = row * rowH;
        if (y > verticalScrollBar()->value() + viewport()->height()) break;
        DrawCard(p, m_doc.m_List, m_doc.m_iPageStart + row, y, row == m_doc.m_iPageIndex, false, sparse);
    }
}

void CTenView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right) {
        MoveSelection(true);
    } else if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left) {
        MoveSelection(false);
    } else {
        QAbstractScrollArea::keyPressEvent(e);
    }
}

void CTenView::mousePressEvent(QMouseEvent* e) {
    const int rowH = CardSize(CardFont(false)).height();
    // The scroll offset turns the click into a content position: y 250 with the bar at 400 and
    // cards of 180 hits row 3. Clicks below the last card change nothing.
    const int row = (e->position().toPoint().y() + verticalScrollBar()->value()) / std::max(1, rowH);
    if (row >= 0 && row < GetVisibleRowCount()) SelectRow(row);
}

void CTenView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollRange();
}

// Prints the records of the document's current page, not the whole list, and returns the number of
// sheets, or 0 when there is nothing to print or the painter cannot start.
int CTenView::Print(QPagedPaintDevice& printer) {
    const int rows = GetVisibleRowCount();
    if (rows == 0) return 0;
    QPainter p;
    if (!p.begin(&printer)) return 0;
    const int rowH = std::max(1, CardSize(CardFont(true), &printer).height());
    // Cards fill 92% of the height, with at least one per sheet. A height of 10000 and cards of
    // 900 give 10 per sheet, so 23 rows round up to 3 sheets.
    const int perPage = std::max(1, int(0.92 * printer.height()) / rowH);
    const int pages = (rows + perPage - 1) / perPage;
    for (int page = 0; page < pages; ++page) {
        // The first sheet is already open once the painter has begun, so a new one is started just
        // between sheets.
        if (page > 0) printer.newPage();
        for (int j = 0; j < perPage; ++j) {
            const int row = page * perPage + j;
            if (row >= rows) break;
            DrawCard(p, m_doc.m_List, m_doc.m_iPageStart + row, j * rowH, false, true, false);
        }
    }
    p.end();
    return pages;
}
