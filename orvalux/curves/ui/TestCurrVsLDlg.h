#pragma once
// The current-versus-light sweep: first and last current (1177, 1163), step
// (1169), supply voltage (1000), delay after each setting (1172) and
// averaging (1171), kept in the profile section "TestCurrVsL". Its record
// stays with the dialog between openings.
#include "CurveTestDlg.h"

class QLineEdit;

class CTestCurrVsLDlg : public CCurveTestDlgOf<CCurrVsLData> {
    Q_OBJECT
public:
    explicit CTestCurrVsLDlg(QWidget* parent = nullptr);
    ~CTestCurrVsLDlg() override { StopWorker(); }
    float m_fCurr1 = 20, m_fCurr2 = 50, m_fInterval = 5, m_fSetVol = 10, m_fDelay = 0;
    int m_iAvg = 1;
    // Measuring: the engine by default; tests put their own.
    std::function<int(CSpecDataItem&)> measure;
    int m_iResetPauseMs = -1;  // the supply's pause after the switch-off (-1: its own)

protected:
    const char* FileExtension() const override { return "vsl"; }
    const char* FileFilter() const override { return "CurrVsL Files(*.vsl)"; }
    void Redraw() override;
    std::function<CurveRunEnd()> PrepareRun() override;
    void WriteSettings() override;
    void SetEditsEnabled(bool enabled) override;

private:
    QLineEdit *m_pCurr1, *m_pCurr2, *m_pInterval, *m_pSetVol, *m_pDelay, *m_pAvg;
    CCurrVsLSweep m_sweep;
    CCurrVsLData m_runData;  // the worker's while a sweep runs
};
