/*
 * Repeats a two-range measurement on the worker until it is stopped and shows each complete pass.
 * OnStart hands the loop to StartRun; each pass is posted to TakePass, which keeps it, draws its
 * spectrum and refills the table. OnSave writes the kept pass, so it needs one complete pass and
 * no run under way.
 */
#include "ModeKCalDlg.h"

#include <QPushButton>
#include <QTableWidget>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"

using calib::Ctl;
using calib::Enable;
using calib::Find;
using calib::Text;
using platform::FormatC;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Label, "", "Ip:", "Ip:", 0, 0},
    {Ctl::Color, "1071", "", "", 0, 1},
    {Ctl::Label, "", "数据表格:", "Data:", 0, 2},
    {Ctl::List, "1038", "", "", 1, 2, 3, 1},
    {Ctl::Button, "3", "开始定标(&C)", "Start(&C)", 2, 0},
    {Ctl::Button, "1020", "停止定标(&T)", "S&top", 2, 1},
    {Ctl::Button, "1098", "保存定标(&S)", "&Save", 3, 0},
    {Ctl::Button, "2", "退出(&E)", "E&xit", 3, 1},
    {Ctl::Group, "", "定标曲线", "Calibration curve", 1, 0, 1, 2},
    {Ctl::Chart, "1089", "", "", 0, 0},
};

}  // namespace

CModeKCalDlg::CModeKCalDlg(CSpecEngine& engine, QWidget* parent) : CCalRunDialog(engine, parent) {
    setObjectName(QStringLiteral("CModeKCalDlg"));
    setWindowTitle(Text("模式系数定标", "Mode Coefficient Calibration"));
    BuildForm(kControls);
    m_pChart->setFixedSize(480, 280);
    m_pList->setMinimumHeight(280);
    connect(Find<QPushButton>(this, "3"), &QPushButton::clicked, this, &CModeKCalDlg::OnStart);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CModeKCalDlg::OnSave);
    connect(Find<QPushButton>(this, "1020"), &QPushButton::clicked, this, [this] { StopRun(); });

    // The record is marked invalid before the opening draw because no pass has been measured yet.
    m_pass.spec.m_bSpecValid = 0;
    DrawRecord(m_pass.spec);
    StylePeakLabel();
    FillModeList();
    EnableControls(false);
}

void CModeKCalDlg::EnableControls(bool running) {
    Enable(this, "3", !running);
    Enable(this, "2", !running);
    Enable(this, "1020", running);
    // Saving waits for the first complete pass, and is held during a run because TakePass replaces
    // m_pass then.
    Enable(this, "1098", !running && m_bHavePass);
}

void CModeKCalDlg::OnStart() {
    if (Running()) return;
    m_engine.m_fStep = 0.1f;
    // A new run starts from the times of the last complete pass. They are copied here so the
    // worker does not read m_pass while TakePass writes to it.
    const float start[2] = {m_pass.time[0], m_pass.time[1]};
    StartRun([this, t0 = start[0], t1 = start[1]](const std::atomic<bool>& stop) {
        float times[2] = {t0, t1};
        return calib::RepeatUntilStop(stop, 100, [&] {
                   calib::ModeKPass pass;
                   // A failed pass leaves before the times are carried over or anything is posted,
                   // so the shown pass and its times stay.
                   if (!calib::MeasureModes(m_engine, times, *this, &pass)) return false;
                   times[0] = pass.time[0];
                   times[1] = pass.time[1];
                   Post([this, pass = std::move(pass)] { TakePass(pass); });
                   return true;
               })
                   ? 1
                   : 0;
    });
}

void CModeKCalDlg::TakePass(const calib::ModeKPass& pass) {
    m_pass = pass;
    m_bHavePass = true;
    ShowPeak(m_pass.peak);
    DrawRecord(m_pass.spec);
    FillModeList();
}

void CModeKCalDlg::FillModeList() {
    static const int kWidths[] = {60, 60, 60};
    const calib::ModeKPass& p = m_pass;
    const int n = int(std::min(p.ad0.size(), p.ad1.size()));
    // One row stands for ten samples, rounded up: 101 values give (101 + 9) / 10 = 11 rows, the
    // last at index 100, and no values give no rows. The count comes from the shorter of ad0 and
    // ad1, so neither is read past its end.
    FillList(m_pList, {Text("波长(nm)", "WL(nm)"), Text("高灵敏", "NONE AD"), Text("低灵敏", "TINE AD")}, kWidths,
             (n + 9) / 10, [&](int row) {
                 const size_t i = size_t(10 * row);
                 return QStringList{QString::fromStdString(FormatC("%6.1f", p.spec.WavelengthAt(i))),
                                    QString::fromStdString(FormatC("%6.0f", p.ad0[i])),
                                    QString::fromStdString(FormatC("%6.0f", p.ad1[i]))};
             });
}

void CModeKCalDlg::RunEnded(int) { EnableControls(false); }

void CModeKCalDlg::OnSave() {
    if (Running() || !m_bHavePass) return;
    calib::SaveReport report;
    calib::SaveFile(report, AppFile("CAL\\Att_K.dat"),
                    [this](const std::string& path) { return calib::WriteAttK(path, m_pass); });
    calib::ShowSaveReport(report);
}
