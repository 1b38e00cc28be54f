/*
 * Fills the width column for the lamp lines and draws the spectrum over a wavelength window that
 * can be narrowed. Typed limits go to m_fZoomFrom and m_fZoomTo, and OnApplyRange moves them to
 * the drawn view when zoom is on, or uses the full range when it is off. Choosing a table row
 * while zoomed centres the window on that line through the same path.
 */
#include "HalfWidthCheckDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::Text;
using platform::FormatC;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "放大", "Zoom", 3, 1},
    {Ctl::Check, "1030", "放大", "Zoom", 0, 0},
    {Ctl::Label, "", "波长范围:", "Range (nm):", 1, 0},
    {Ctl::Edit, "1031", "", "", 1, 1},
    {Ctl::Label, "1034", "-", "-", 1, 2},
    {Ctl::Edit, "1032", "", "", 1, 3},
    {Ctl::Button, "1033", "确定(&O)", "&Apply", 2, 3},
};

}  // namespace

CHalfWidthCheckDlg::CHalfWidthCheckDlg(CSpecEngine& engine, QWidget* parent)
    : CLineCheckDlg(engine, "半宽度校验", "Half-Width Check", "1035", kControls, parent) {
    setObjectName(QStringLiteral("CHalfWidthCheckDlg"));
    m_fAddWL = 632.0f;
    m_fZoomFrom = g_fWL1;
    m_fZoomTo = g_fWL2;
    m_View.m_fStartWL = g_fWL1;
    m_View.m_fEndWL = g_fWL2;
    ShowRange();
    calib::Enable(this, "1033", false);
    connect(Find<QCheckBox>(this, "1030"), &QCheckBox::clicked, this, &CHalfWidthCheckDlg::OnZoom);
    connect(Find<QPushButton>(this, "1033"), &QPushButton::clicked, this, &CHalfWidthCheckDlg::OnApplyRange);
    // textChanged also fires when the program sets the text, so m_bShowingRange keeps ShowRange
    // from enabling Apply.
    for (const char* id : {"1031", "1032"})
        connect(Find<QLineEdit>(this, id), &QLineEdit::textChanged, this, [this] {
            if (!m_bShowingRange) calib::Enable(this, "1033", true);
        });
    Open();
}

QStringList CHalfWidthCheckDlg::ColumnTitles() const {
    return {Text("标准灯", "Lamp"), Text("谱线(nm)", "WL(nm)"), Text("半宽度(nm)", "FWHM(nm)")};
}

std::vector<int> CHalfWidthCheckDlg::ColumnWidths() const { return {90, 60, 80}; }

// Column 2, counted from 0, is the width column of ColumnTitles.
void CHalfWidthCheckDlg::FillTable() { SetColumn(2, calib::WidthColumn(m_Data, RowWavelengths(), m_ticked)); }

void CHalfWidthCheckDlg::Draw() {
    // The record's values over the drawn window, with the ticked lines marked.
    m_pChart->Draw(QColor(CChartStatic::kBlue), [this](QPainter& p, const QRect& r) {
        // The far edges are left plus width and top plus height, one more than QRect's right() and
        // bottom(): a rectangle from 0 with width 400 passes 400, not 399.
        DrawIntensityChart(m_Data, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), &m_View,
                           QString(), 0);
    });
}

void CHalfWidthCheckDlg::ShowRange() {
    m_bShowingRange = true;
    calib::SetChecked(this, "1030", m_bZoom);
    calib::SetField(this, "1031", FormatC("%g", m_fZoomFrom));
    calib::SetField(this, "1032", FormatC("%g", m_fZoomTo));
    m_bShowingRange = false;
}

// The base window's controls are read first. The limits and the tick are stored only when both
// limits read, so a bad one leaves the old zoom unchanged.
bool CHalfWidthCheckDlg::ReadRange() {
    if (!ReadControls()) return false;
    float from = 0, to = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1031"), g_bEnglish, &from) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1032"), g_bEnglish, &to))
        return false;
    m_fZoomFrom = from;
    m_fZoomTo = to;
    m_bZoom = calib::Checked(this, "1030");
    return true;
}

void CHalfWidthCheckDlg::OnZoom() {
    if (ReadRange()) OnApplyRange();
}

void CHalfWidthCheckDlg::OnApplyRange() {
    if (!ReadRange()) return;
    // Switching zoom off leaves the stored limits alone, so the next tick brings them back.
    m_View.m_fStartWL = m_bZoom ? m_fZoomFrom : g_fWL1;
    m_View.m_fEndWL = m_bZoom ? m_fZoomTo : g_fWL2;
    Refresh();
    calib::Enable(this, "1033", false);
}

void CHalfWidthCheckDlg::OnRowChanged(int row) {
    const std::vector<float> wl = RowWavelengths();
    if (!m_bZoom || row < 0 || row >= int(wl.size())) return;
    // The window reaches 3 nm to each side: a line at 546.1 gives 543.1 to 549.1.
    m_fZoomFrom = wl[size_t(row)] - 3;
    m_fZoomTo = wl[size_t(row)] + 3;
    // The fields must be written first because OnApplyRange reads them back. They hold six
    // significant digits, so 432.8328 is applied as 432.833.
    ShowRange();
    OnApplyRange();
}
