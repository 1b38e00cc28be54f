/*
 * Compares the lines of a scanned spectrum with their standard wavelengths and shows the errors in
 * the line table. OnScan keeps the bandwidth for the 546 nm field and marks that a scan exists;
 * OnRunning then decides whether the correction button can be pressed, so OnScan has to come
 * before the call with running false. Changing the centre method only stores it and refreshes; no
 * scan is started here.
 */
#include "WLCheckDlg.h"

#include <QPushButton>
#include <QRadioButton>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"

using calib::Ctl;
using calib::Find;
using calib::Text;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "波长校正", "Wavelength", 3, 1},
    {Ctl::Label, "", "均 差(nm):", "Mean error (nm):", 0, 0},
    {Ctl::Color, "1110", "", "", 0, 1},
    {Ctl::Radio, "1113", "峰值", "Peak", 1, 0},
    {Ctl::Radio, "1114", "面积", "Area", 1, 1},
    {Ctl::Label, "", "带宽检验 546.07nm:", "Bandwidth at 546.07nm:", 2, 0},
    {Ctl::ReadOnly, "1240", "", "", 2, 1},
    {Ctl::Button, "1115", "波长校正", "Correct", 3, 0},
};

}  // namespace

CWLCheckDlg::CWLCheckDlg(CSpecEngine& engine, QWidget* parent)
    : CLineCheckDlg(engine, "波长校正校验", "Wavelength Check", "1017", kControls, parent) {
    setObjectName(QStringLiteral("CWLCheckDlg"));
    connect(Find<QRadioButton>(this, "1113"), &QRadioButton::clicked, this, [this] { OnMethod(0); });
    connect(Find<QRadioButton>(this, "1114"), &QRadioButton::clicked, this, [this] { OnMethod(1); });
    connect(Find<QPushButton>(this, "1115"), &QPushButton::clicked, this, &CWLCheckDlg::OnWLCorrect);
    calib::Enable(this, "1115", false);
    // The choice of centre belongs to service mode; otherwise the line's area.
    const bool service = g_bDebug != 0;
    Find<QWidget>(this, "1113")->setVisible(service);
    Find<QWidget>(this, "1114")->setVisible(service);
    // With both radio buttons hidden the method cannot be changed, so the area is set here, before
    // a button is checked and Open runs.
    if (!service) m_iMethod = 1;
    calib::SetChecked(this, m_iMethod == 0 ? "1113" : "1114", true);
    Find<CColorLabel>(this, "1110")->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true);
    Open();
}

QStringList CWLCheckDlg::ColumnTitles() const {
    QStringList t = {Text("标准灯", "Lamp"), Text("谱线(nm)", "WL(nm)"), Text("误差(nm)", "Error(nm)")};
    // Column 3 exists in service mode only; FillTable tests the same flag before filling it.
    if (g_bDebug) t << Text("带宽(nm)", "Bandwidth(nm)");
    return t;
}

std::vector<int> CWLCheckDlg::ColumnWidths() const { return {100, 70, 70, 70}; }

void CWLCheckDlg::FillTable() {
    std::vector<std::string> bandwidth;
    // The comparison with 0 passes true for the peak and false for the area. The same call also
    // fills the bandwidths.
    SetColumn(2, calib::ErrorColumn(m_Data, RowWavelengths(), m_ticked, g_bDebug, m_iMethod == 0, &bandwidth));
    if (g_bDebug) SetColumn(3, bandwidth);
    Find<CColorLabel>(this, "1110")->setText(QString());
}

void CWLCheckDlg::Draw() { m_pChart->DrawSpectrum(m_Data, &m_View, QString(), 0); }

void CWLCheckDlg::OnScan(const calib::CheckScan& scan) {
    m_bScanned = true;
    calib::SetField(this, "1240", scan.width546);
}

// The scanned flag is not cleared again, so later runs disable the button only while they last.
void CWLCheckDlg::OnRunning(bool running) {
    // The correction writes the wavelength files, which a scan reads.
    calib::Enable(this, "1115", !running && m_bScanned);
}

void CWLCheckDlg::OnMethod(int method) {
    m_iMethod = method;
    Refresh();
}

void CWLCheckDlg::OnWLCorrect() {
    // Leaving here or at the question changes neither the coefficients nor the file.
    if (Running() || !ReadControls()) return;
    if (platform::ShowMessage2(g_bEnglish, "确定校正?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    m_engine.m_dWLCoef[0] += 0.25 * double(m_fLineErr[0] + m_fLineErr[1] + m_fLineErr[2] + m_fLineErr[3]);
    m_engine.SaveWavecor();
}
