/*
 * Sets up and runs the current sweep and shows its points as they arrive. PrepareRun takes the
 * edits into the members, checks them against the supply, copies them into m_sweep and returns the
 * job that the base dialog runs on its worker. Two records keep the threads apart: the worker
 * fills m_runData, and each point is sent as a copy to the user-interface thread, which adds it to
 * m_data, the record that is drawn and listed.
 */
#include "TestCurrVsLDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <ctime>

#include "AppGlobals.h"
#include "CurveChartPage.h"
#include "DataSheet.h"
#include "curves/CurveDraw.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/DialogSupport.h"
#include "ui/UiThread.h"

namespace {
const char* const kSection = "TestCurrVsL";


// The sweep's measuring state lives as long as the program: the next sweep
// starts its automatic integration where the last ended.
SweepMeasureState& SweepState() {
    static SweepMeasureState s;
    return s;
}
}  // namespace

CTestCurrVsLDlg::CTestCurrVsLDlg(QWidget* parent)
    : CCurveTestDlgOf("电流VS亮度曲线测试", "Current vs. Luminance Curve Test", kCurrVsLCurves,
                      int(std::size(kCurrVsLCurves)), parent) {
    // The third argument is the value used when the profile has no entry, for instance a range of
    // 20 to 50 mA in steps of 5.
    const platform::Profile p = OpenAppProfile();
    m_fCurr1 = float(p.GetFloat(kSection, "Curr1", 20));
    m_fCurr2 = float(p.GetFloat(kSection, "Curr2", 50));
    m_fInterval = float(p.GetFloat(kSection, "Interval", 5));
    m_fSetVol = float(p.GetFloat(kSection, "SetVol", 10));
    m_fDelay = float(p.GetFloat(kSection, "Delay", 0));
    m_iAvg = p.GetInt(kSection, "Avg", 1);
    m_data.LoadTestInfo();

    QGridLayout* g = Settings();
    g->addWidget(new QLabel(Tr("电流调节范围(mA):", "Current range (mA):"), this), 0, 0);
    m_pCurr1 = AddEdit("1177", Num(m_fCurr1), 0, 1);
    g->addWidget(new QLabel(Tr("至", "to"), this), 0, 2);
    m_pCurr2 = AddEdit("1163", Num(m_fCurr2), 0, 3);
    g->addWidget(new QLabel(Tr("电流调节间隔(mA):", "Current step (mA):"), this), 1, 0);
    m_pInterval = AddEdit("1169", Num(m_fInterval), 1, 1);
    g->addWidget(new QLabel(Tr("参考电压(V):", "Voltage (V):"), this), 1, 2);
    m_pSetVol = AddEdit("1000", Num(m_fSetVol), 1, 3);
    g->addWidget(new QLabel(Tr("电流调试后延时测试(秒):", "Delay after setting (s):"), this), 2, 0);
    m_pDelay = AddEdit("1172", Num(m_fDelay), 2, 1);
    g->addWidget(new QLabel(Tr("亮度测试平均次数:", "Averages:"), this), 2, 2);
    m_pAvg = AddEdit("1171", QString::number(m_iAvg), 2, 3);

    // Filled here and not in the base constructor, where FillList is still pure virtual and m_data
    // does not exist yet.
    FillCurveList(CurrVsLCurveLabel);
    FillList();
}

void CTestCurrVsLDlg::Redraw() { Sheet()->CurvePage()->Chart()->DrawCurrVsLCurve(m_data, 0, m_iCurveType); }

void CTestCurrVsLDlg::SetEditsEnabled(bool enabled) {
    for (QLineEdit* e : {m_pCurr1, m_pCurr2, m_pInterval, m_pSetVol, m_pDelay, m_pAvg}) e->setEnabled(enabled);
}

// Writes the members, not the edits: text typed but never taken over by a Test is not stored.
void CTestCurrVsLDlg::WriteSettings() {
    platform::Profile p = OpenAppProfile();
    p.WriteFloat(kSection, "Curr1", m_fCurr1, "%f");
    p.WriteFloat(kSection, "Curr2", m_fCurr2, "%f");
    p.WriteFloat(kSection, "Interval", m_fInterval, "%f");
    p.WriteFloat(kSection, "SetVol", m_fSetVol, "%f");
    p.WriteFloat(kSection, "Delay", m_fDelay, "%f");
    p.WriteInt(kSection, "Avg", m_iAvg);
}

std::function<CurveRunEnd()> CTestCurrVsLDlg::PrepareRun() {
    const int en = g_bEnglish;
    // The checks stop at the first refused edit, and the empty job makes OnTest return before it
    // locks the controls. The step must be 1 to 1000, the delay 0 to 120 and the averages 1 to 20.
    if (!orva::TakeFloat(m_pCurr1, en, &m_fCurr1) || !orva::TakeFloat(m_pCurr2, en, &m_fCurr2) ||
        !orva::TakeFloat(m_pInterval, 1, 1000, en, &m_fInterval) || !orva::TakeFloat(m_pSetVol, en, &m_fSetVol) ||
        !orva::TakeFloat(m_pDelay, 0, 120, en, &m_fDelay) || !orva::TakeInt(m_pAvg, 1, 20, en, &m_iAvg))
        return {};
    const ZjSupplySettings zj = LoadZjSupplySettings();
    // Checked before the record is cleared, so a refused range leaves the previous curve on
    // screen.
    const std::string refusal = CheckSupplyRange(m_fCurr1, m_fCurr2, m_fSetVol, zj);
    if (!refusal.empty()) {
        platform::ShowMessage(refusal, platform::MsgButtons::Ok, platform::MsgIcon::Info);
        return {};
    }
    m_data.Clear();
    m_data.m_strDate = CurveStartDate();
    FillList();
    Redraw();
    // Copied after clearing and dating, so the worker starts with an empty record of its own that
    // has the same date and test information.
    m_runData = m_data;
    m_sweep.m_fCurr1 = m_fCurr1, m_sweep.m_fCurr2 = m_fCurr2, m_sweep.m_fInterval = m_fInterval;
    m_sweep.m_fSetVol = m_fSetVol, m_sweep.m_fDelay = m_fDelay, m_sweep.m_iAvg = m_iAvg;
    m_sweep.m_strPort = zj.port, m_sweep.m_iCommMode = zj.commMode, m_sweep.m_strAddress = zj.address;
    m_sweep.m_iResetPauseMs = m_iResetPauseMs;
    // A stop left from the previous run would otherwise still be set when the new one starts.
    m_sweep.m_bStop = 0;
    m_sweep.hooks = SystemHooks();
    // Copied by value, so the worker does not read the dialog's member.
    const int avg = m_iAvg;
    // A measure function set on the dialog takes the place of the built-in one, which puts the
    // average count into the lasting sweep state before each point.
    m_sweep.hooks.measure = measure ? measure : [avg](CSpecDataItem& item) {
        SweepState().avg = avg;
        return MeasureSweepPoint(item, SweepState());
    };
    m_sweep.onStart = [this](int n) { HandStart(n); };
    // Each point travels to the view as a copy of its own.
    m_sweep.onPoint = [this](const CCurrVsLData& r, int k) {
        // Read here on the worker, while its record is at hand; the order is that of AddPoint's
        // arguments.
        const float v[9] = {r.m_arCurrent[size_t(k)], r.m_arVoltage[size_t(k)], r.m_arLum[size_t(k)],
                            r.m_arX[size_t(k)],       r.m_arY[size_t(k)],       r.m_arU[size_t(k)],
                            r.m_arV[size_t(k)],       r.m_arCCT[size_t(k)],     r.m_arIp[size_t(k)]};
        std::array<float, 9> p;
        std::copy(v, v + 9, p.begin());
        orva::RunOnUiThread(this, [this, p, k] {
            // The point must be added first, because ShowLastPoint lists the record's last row. k
            // counts from 0 and becomes the progress position.
            m_data.AddPoint(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
            ShowLastPoint(k);
        });
    };
    // Set before the worker starts, so Stop can reach the sweep from its first moment; Finish
    // clears it.
    m_pStopFlag = &m_sweep.m_bStop;
    // The job works on members of this dialog, so the worker has to be stopped and joined before
    // they are destroyed.
    return [this] { return m_sweep.Run(m_runData); };
}
