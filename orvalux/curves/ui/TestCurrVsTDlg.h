#pragma once
// The current-versus-time run: total time (1170) in minutes or hours (radios
// 1024, 1025), interval (1169), integration time (1001) or automatic (1002),
// the hidden averaging edit (1184) and the link to the spectrometer and
// power-meter settings (1132); kept in the profile section "TestCurrVsT".
// The record is emptied at each opening.
#include "CurveTestDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CTestCurrVsTDlg : public CCurveTestDlgOf<CCurrVsTData> {
    Q_OBJECT
public:
    explicit CTestCurrVsTDlg(QWidget* parent = nullptr);
    ~CTestCurrVsTDlg() override { StopWorker(); }
    float m_fTolTime = 1, m_fInterval = 5, m_fIntTime = 100;
    int m_iTolType = 0, m_bAuto = 0, m_iAvg = 1;
    std::function<int(CSpecDataItem&)> measure;  // the engine by default
    CurveRunHooks hooks;                          // the machine's clock by default (tests: their own)

protected:
    const char* FileExtension() const override { return "vts"; }
    const char* FileFilter() const override { return "CurrVsT Files(*.vts)"; }
    void Redraw() override;
    std::function<CurveRunEnd()> PrepareRun() override;
    void WriteSettings() override;
    void SetEditsEnabled(bool enabled) override;
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit *m_pTolTime, *m_pInterval, *m_pIntTime, *m_pAvg;
    QRadioButton *m_pMinutes, *m_pHours;
    QCheckBox* m_pAuto;
    QLabel* m_pSetupLink;
    bool m_bEditsEnabled = true;
    CCurrVsTRun m_run;
    CCurrVsTData m_runData;
    RunMeasureState m_measureState;
};
