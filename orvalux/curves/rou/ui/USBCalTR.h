#pragma once
// The reflectance/transmittance calibration page: measures the white
// standard plate (reflectance) or the open beam (transmittance), after
// zeroing with the fixture where the attachment has one, and stores the
// references the test page computes against.
//
// The run goes on a worker (CRouCalRun) that hands each intensity scan over
// as a copy; the page's controls and the sheet's closing are refused while it
// runs. Save writes the reference of the last finished run's type.
#include <QString>

#include <functional>

#include "RouCalRun.h"
#include "RouChart.h"
#include "RouData.h"
#include "ScanPage.h"

class CChartStatic;
class CSpecEngine;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CUSBCalTR : public CScanPage {
    Q_OBJECT
public:
    explicit CUSBCalTR(CSpecEngine& engine, QWidget* parent = nullptr);
    ~CUSBCalTR() override;

    // The head settings dialog behind the settings link (range and mode; true
    // on OK). The program installs it; without one the link does nothing.
    using HeadSettingsDialog = std::function<bool(QWidget* parent, int* bin, int* mode)>;
    static HeadSettingsDialog& HeadSettings();

    const CRouData& Record() const { return m_RouData; }
    int SavedType() const { return m_iSavedType; }
    bool Running() const { return m_run.Busy(); }

    void OnCalibrate();
    void OnStop();
    void OnSave();
    void OnSettings();

signals:
    void ScanShown();  // after each scan has been shown
    void RunEnded();   // the run has ended and the controls are back

protected:
    bool Busy() const override { return Running(); }
    void FirstDraw() override { ShowCurve(); }

private:
    void Build();
    bool TakeControls();
    void SaveSettings() const;
    void ApplyType();
    void EnableControls(bool running);
    void ShowCurve();
    void TakeScan(const CRouData& record, const RouScanResult& scan);
    void RunEnd(RouCalEnd end, int useHLK);

    CSpecEngine& m_engine;
    CRouCalRun m_run;
    CRouData m_RouData;
    RouChartView m_View;
    int m_iSavedType = 0;
    int m_iAveN = 10;
    float m_fIntTime = 100.0f;
    int m_iTypeCal = 0;
    int m_bZero = 0;

    CChartStatic* m_pChart = nullptr;
    QLineEdit* m_pIntTime = nullptr;
    QLineEdit* m_pAveN = nullptr;
    QLabel* m_pPeak = nullptr;
    QRadioButton* m_pReflect = nullptr;
    QRadioButton* m_pTransmit = nullptr;
    QCheckBox* m_pZero = nullptr;
    QComboBox* m_pPlate = nullptr;
};
