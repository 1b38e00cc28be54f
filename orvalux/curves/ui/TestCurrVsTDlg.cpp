/*
 * Runs the timed measurement from its settings form and keeps the dialog's record in step with it.
 * The constructor fills the edits from the profile, and PrepareRun reads them back, checks them
 * and loads m_run, m_runData and m_measureState before it returns the function that does the run.
 * That function works on m_runData, while the chart and list use m_data, which grows by one posted
 * point at a time on the user-interface thread. The dark-scan state outlives the dialog, so a
 * later run continues from it.
 */
#include "TestCurrVsTDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <array>
#include <ctime>

#include "AppGlobals.h"
#include "CurveChartPage.h"
#include "DataSheet.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "WaitCursor.h"
#include "curves/CurveDraw.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/DialogSupport.h"
#include "ui/UiThread.h"

namespace {
const char* const kSection = "TestCurrVsT";


// The dark spectrum of the timed run, kept for the whole program.
int s_iLastDarkTimeT = 10, s_iLastDarkBinT = 0;
}  // namespace

CTestCurrVsTDlg::CTestCurrVsTDlg(QWidget* parent)
    : CCurveTestDlgOf("电流VS时间曲线测试", "Current vs. Time Curve Test", kCurrVsTCurves,
                      int(std::size(kCurrVsTCurves)), parent) {
    const platform::Profile p = OpenAppProfile();
    m_fTolTime = float(p.GetFloat(kSection, "TolTime", 1));
    m_fInterval = float(p.GetFloat(kSection, "Interval", 5));
    m_fIntTime = float(p.GetFloat(kSection, "IntTime", 100));
    m_iAvg = p.GetInt(kSection, "AVE N", 1);
    m_bAuto = p.GetInt(kSection, "Auto", 0);
    m_iTolType = p.GetInt(kSection, "TolType", 0);
    m_data.LoadTestInfo();
    hooks = SystemHooks();

    QGridLayout* g = Settings();
    g->addWidget(new QLabel(Tr("测试总时间(0m-24h):", "Total time (0m-24h):"), this), 0, 0);
    m_pTolTime = AddEdit("1170", Num(m_fTolTime), 0, 1);
    m_pMinutes = new QRadioButton("m", this);
    m_pMinutes->setObjectName("1024");
    m_pHours = new QRadioButton("h", this);
    m_pHours->setObjectName("1025");
    (m_iTolType == 1 ? m_pHours : m_pMinutes)->setChecked(true);
    g->addWidget(m_pMinutes, 0, 2);
    g->addWidget(m_pHours, 0, 3);
    // One connection serves both radios: they exclude each other under one parent, so choosing
    // hours switches minutes off and stores 1.
    connect(m_pMinutes, &QRadioButton::toggled, this, [this](bool on) { m_iTolType = on ? 0 : 1; });
    g->addWidget(new QLabel(Tr("测试间隔(s):", "Interval (s):"), this), 1, 0);
    m_pInterval = AddEdit("1169", Num(m_fInterval), 1, 1);
    g->addWidget(new QLabel(Tr("积分时间(9ms-60s)", "Integration time (9ms-60s)"), this), 2, 0);
    m_pIntTime = AddEdit("1001", Num(m_fIntTime), 2, 1);
    g->addWidget(new QLabel("ms", this), 2, 2);
    m_pAuto = new QCheckBox(Tr("自动", "Auto"), this);
    m_pAuto->setObjectName("1002");
    m_pAuto->setChecked(m_bAuto != 0);
    g->addWidget(m_pAuto, 2, 3);
    // Connected after setChecked, because the handler reaches SetEditsEnabled, which uses
    // m_pSetupLink, and that pointer is not set until further down.
    connect(m_pAuto, &QCheckBox::toggled, this, [this](bool on) {
        m_bAuto = on ? 1 : 0;
        SetEditsEnabled(m_bEditsEnabled);
    });
    m_pAvg = AddEdit("1184", QString::number(m_iAvg), 3, 3);
    m_pAvg->hide();  // the run always averages once
    auto* note = new QLabel(Tr("注意：自动积分时间隔时间至少要大于15s，如果需要快速测量请使用手动积分时间。",
                               "Note: with automatic integration the interval must exceed 15 s; for fast "
                               "measurements set the integration time by hand."),
                            this);
    note->setWordWrap(true);
    g->addWidget(note, 3, 0, 1, 3);
    m_pSetupLink = new QLabel(QStringLiteral("<a href=\"setup\">%1</a>").arg(Tr("光谱仪及功率计设置...",
                                                                                 "Spectrometer and power meter...")),
                              this);
    m_pSetupLink->setObjectName("1132");
    g->addWidget(m_pSetupLink, 1, 2, 1, 2);
    connect(m_pSetupLink, &QLabel::linkActivated, this, [] {
        BeginWaitCursor();
        // The flag is 1 only around this call, so a setup opened elsewhere does not see it.
        g_SpecEngine.m_bSetupFromService = 1;
        g_SpecEngine.ShowSystemSetup();
        g_SpecEngine.m_bSetupFromService = 0;
        EndWaitCursor();
    });

    FillCurveList(CurrVsTCurveLabel);
    SetEditsEnabled(true);
}

void CTestCurrVsTDlg::showEvent(QShowEvent* e) {
    // Each opening starts with an empty record.
    if (!Running()) {
        // During a run m_data is still receiving points, so it is emptied only when none is
        // active.
        m_data.Clear();
        FillList();
    }
    CCurveTestDlg::showEvent(e);
}

void CTestCurrVsTDlg::Redraw() { Sheet()->CurvePage()->Chart()->DrawCurrVsTCurve(m_data, 0, m_iCurveType); }

void CTestCurrVsTDlg::SetEditsEnabled(bool enabled) {
    // Remembered so that toggling the automatic box can reapply the current state instead of
    // enabling edits in the middle of a run.
    m_bEditsEnabled = enabled;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTolTime, m_pInterval, m_pAvg, m_pAuto, m_pSetupLink,
                                                      m_pMinutes, m_pHours})
        w->setEnabled(enabled);
    m_pIntTime->setEnabled(enabled && !m_bAuto);
}

// The three times are those last taken by PrepareRun, or the automatic integration time reported
// since; text typed without starting a run is not stored. The unit and the automatic switch follow
// their controls at once.
void CTestCurrVsTDlg::WriteSettings() {
    platform::Profile p = OpenAppProfile();
    p.WriteFloat(kSection, "TolTime", m_fTolTime, "%f");
    p.WriteFloat(kSection, "Interval", m_fInterval, "%f");
    p.WriteFloat(kSection, "IntTime", m_fIntTime, "%f");
    p.WriteInt(kSection, "AVE N", m_iAvg);
    p.WriteInt(kSection, "Auto", m_bAuto);
    p.WriteInt(kSection, "TolType", m_iTolType);
}

std::function<CurveRunEnd()> CTestCurrVsTDlg::PrepareRun() {
    const int en = g_bEnglish;
    // Evaluation stops at the first edit that fails, so later fields keep their old values. The
    // empty function returned means that no run was prepared.
    if (!orva::TakeFloat(m_pTolTime, en, &m_fTolTime) || !orva::TakeFloat(m_pInterval, 1, 1000, en, &m_fInterval) ||
        !orva::TakeFloat(m_pIntTime, 9, 60000, en, &m_fIntTime))
        return {};
    // Milliseconds against seconds: with an interval of 5 s, 6000 ms gives 6 and is refused, 4000
    // ms gives 4 and passes.
    if (m_fIntTime * 0.001f > m_fInterval) {
        platform::ShowMessage2(en, "积分时间大于间隔时间，请重新设置间隔时间!",
                               "Integral time more than interval,\r\nplease reinstall interval!");
        return {};
    }
    m_data.Clear();
    // The record holds hours whichever unit was chosen: 90 minutes become 1.5.
    m_data.m_fTotalHours = m_iTolType == 1 ? m_fTolTime : m_fTolTime / 60.0f;
    m_data.m_fTimeStep = m_fInterval;
    m_data.m_strDate = CurveStartDate();
    FillList();
    Redraw();
    // Copied once the header fields are set and before any point exists, so both records start
    // alike.
    m_runData = m_data;
    m_run.m_fTolTime = m_fTolTime, m_run.m_iTolType = m_iTolType, m_run.m_fInterval = m_fInterval;
    m_run.m_bHavePower = g_bHavePower, m_run.m_strPowType = g_strPowType, m_run.m_strPowCom = g_strPowCom;
    m_run.m_bStop = 0;
    m_run.hooks = hooks;
    m_measureState.intTime = m_fIntTime;
    m_measureState.autoTime = m_bAuto;
    m_measureState.lastDarkTime = s_iLastDarkTimeT, m_measureState.lastDarkBin = s_iLastDarkBinT;
    // The new time goes to the user-interface thread, which owns the edit and m_fIntTime.
    m_measureState.onIntTime = [this](float t) {
        orva::RunOnUiThread(this, [this, t] {
            m_fIntTime = t;
            m_pIntTime->setText(QString::fromStdString(platform::FormatC("%.0f", t)));
        });
    };
    // Must follow the copy of hooks above, which would otherwise overwrite it. Only the built-in
    // measurement carries the dark-scan state back to the statics.
    m_run.hooks.measure = measure ? measure : [this](CSpecDataItem& item) {
        const int ok = MeasureRunPoint(item, m_measureState);
        s_iLastDarkTimeT = m_measureState.lastDarkTime, s_iLastDarkBinT = m_measureState.lastDarkBin;
        return ok;
    };
    m_run.onStart = [this](int n) { HandStart(n); };
    m_run.onPoint = [this](const CCurrVsTData& r, int k) {
        const size_t i = size_t(k);
        // The ten values are copied here, so the posted function never reads the run's record
        // while it grows.
        const std::array<float, 10> p = {r.m_arCurrent[i], r.m_arVoltage[i], r.m_arPower[i], r.m_arFlux[i],
                                         r.m_arX[i],       r.m_arY[i],       r.m_arU[i],     r.m_arV[i],
                                         r.m_arCCT[i],     r.m_arIp[i]};
        orva::RunOnUiThread(this, [this, p, k] {
            m_data.AddPoint(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
            ShowLastPoint(k);
        });
    };
    m_pStopFlag = &m_run.m_bStop;
    // The function uses members through this, so the dialog must outlive it; the destructor calls
    // StopWorker before they go.
    return [this] { return m_run.Run(m_runData); };
}
