/*
 * Runs the ultraviolet calibration over a window that ends at 400 nm. The constructor keeps the
 * shared window, range and mode before replacing them, and OnExit puts them back whether or not a
 * run took place. Between the two, ReadControls fills m_s, OnStartCal turns it into a run for the
 * base class, and OnSaveCal passes the measured records on with the ultraviolet standard.
 */
#include "UVSpectrumCalDlg.h"

#include <QPushButton>
#include <QTableWidget>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "SpecEngine.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"

using calib::Ctl;
using calib::Enable;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "定标参数", "Calibration settings", 0, 3, 2, 1},
    {Ctl::Label, "", "积分时间(ms):", "Integration time(ms):", 0, 0},
    {Ctl::Edit, "1001", "", "", 0, 1},
    {Ctl::Label, "", "平均次数:", "Average:", 1, 0},
    {Ctl::Edit, "1184", "", "", 1, 1},
    {Ctl::Check, "1193", "多模式定标", "All ranges", 2, 0, 1, 2},
};

const char* const kIdleOnly[] = {"1001", "1184", "1193", "1068", "3", "2", "1132"};

}  // namespace

CUVSpectrumCalDlg::CUVSpectrumCalDlg(CSpecEngine& engine, QWidget* parent) : CSpectralRunDialog(engine, parent) {
    setObjectName(QStringLiteral("CUVSpectrumCalDlg"));
    m_s.Load(OpenAppProfile());
    Build();
    MakeLink("1132", [this] { RunSystemSetup(); });
    setWindowTitle(Text("紫外光谱定标", "UV Spectrum Calibration"));

    // Must come before the assignments below, or the exit would restore the ultraviolet window and
    // mode instead of those of the opening.
    KeepScale();
    // Record 0 takes the window of the opening, copied before the globals change to 200 and 400.
    m_Data[0].m_fSpect1 = g_fWL1;
    m_Data[0].m_fSpect2 = g_fWL2;
    g_fWL1 = 200.0f;
    g_fWL2 = 400.0f;
    m_engine.m_iMode = 0;

    ShowEmptyRecord();
    ShowMembers();
    EnableControls(false);
}

void CUVSpectrumCalDlg::Build() {
    BuildSpectrumForm(kControls, 2, 3);
    connect(Find<QPushButton>(this, "3"), &QPushButton::clicked, this, &CUVSpectrumCalDlg::OnStartCal);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CUVSpectrumCalDlg::OnSaveCal);
    connect(Find<QPushButton>(this, "1068"), &QPushButton::clicked, this, &CUVSpectrumCalDlg::OnZero);
    connect(Find<QPushButton>(this, "1020"), &QPushButton::clicked, this, [this] { StopRun(); });
    // Reads every field, not just the check, so a refused time or average leaves the old
    // multi-mode value until a later read succeeds.
    connect(Find<QAbstractButton>(this, "1193"), &QAbstractButton::clicked, this, [this] { ReadControls(); });
}

// Works on a copy, so a refused field leaves m_s whole.
bool CUVSpectrumCalDlg::ReadControls() {
    calib::UVCalSettings s = m_s;
    if (!TakeFloatField("1001", 0.01, 60000, &s.m_fIntTime) || !TakeIntField("1184", 1, 50, &s.m_nAveN)) return false;
    s.m_bMultiMode = calib::Checked(this, "1193");
    m_s = s;
    return true;
}

void CUVSpectrumCalDlg::ShowMembers() {
    SetField(this, "1001", FormatC("%g", m_s.m_fIntTime));
    SetField(this, "1184", QString::number(m_s.m_nAveN));
    calib::SetChecked(this, "1193", m_s.m_bMultiMode);
}

void CUVSpectrumCalDlg::SaveSettings() {
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
}

// Goes by its argument, so the caller must pass the true state. Save also needs a run that has
// started, and stop needs a calibration rather than other work.
void CUVSpectrumCalDlg::EnableControls(bool running) {
    for (const char* id : kIdleOnly) Enable(this, id, !running);
    Enable(this, "1098", !running && m_bCanSave);
    Enable(this, "1020", running && Calibrating());
}

void CUVSpectrumCalDlg::OnStartCal() {
    if (Running() || !ReadControls()) return;
    SaveSettings();
    // The window now begins at the instrument's own start instead of the 200 nm set at the
    // opening.
    g_fWL1 = m_engine.m_fWL1;
    g_fWL2 = 400.0f;
    calib::CalRunSettings run;
    run.time = m_s.m_fIntTime;
    run.average = m_s.m_nAveN;
    if (m_s.m_bMultiMode) {
        // False keeps the steps to the fast mode, one range after another.
        run.steps = calib::RangeSteps(m_engine.m_iBinMode, false);
        run.stepStatus = [](const calib::CalStep& step) {
            return g_bEnglish ? FormatC("Mode %d:Auto Time...", step.mode + 1)
                              : FormatC("紫外定标快速模式 %d：自动积分...", step.bin + 1);
        };
    }
    StartCalibration(run);
}

void CUVSpectrumCalDlg::OnSaveCal() {
    if (Running()) return;
    calib::ClearStatus();
    if (!calib::ConfirmSave() || !ReadControls()) return;
    const calib::SaveReport report = calib::SaveUVCal(m_engine, m_Data, m_s.m_bMultiMode != 0, m_s.m_fIntTime,
                                                      std::span<const float>(g_ColorStandard.m_fUVStd));
    ShowMembers();
    calib::ShowSaveReport(report);
}

// A refused field does not hold up the exit: the last accepted settings are saved. Unlike the
// spectral dialog, the scale is restored after multi-mode too.
void CUVSpectrumCalDlg::OnExit() {
    ReadControls();
    SaveSettings();
    RestoreScale();
}
