#pragma once
// Service page 1: raw counts per pixel from one sample or a continuous series,
// the dark reading, the cursor read-out, line widths at the mercury lines and
// at a chosen line, the stray-light level, saving and reading a raw spectrum,
// the System Setup link, and the automatic non-linearity sweep.
//
// The series and the sweep run on the page's worker; the worker hands each
// sample over as a copy and the page draws and checks it here. While it runs
// every command that reaches the engine is disabled and the page says it is
// busy (the sheet then stays on it and does not close).
#include <functional>
#include <vector>

#include "ServiceSheet.h"
#include "SpecData.h"
#include "calib/CalibWorker.h"
#include "calib/RawSampling.h"
#include "calib/ServiceSettings.h"
#include "ui/ChartStatic.h"
#include "ui/PropertyPage.h"

class CSpecEngine;

class CDebug1 : public CPropertyPage {
    Q_OBJECT
public:
    CDebug1(CSpecEngine& engine, SystemSetupRunner systemSetup, QWidget* parent = nullptr);
    // Stops a running worker and writes the page's profile section.
    ~CDebug1() override;

    // The stray-light check "校正".
    int Correct() const { return m_bCorrect; }
    void SetCorrect(int on);
    bool Busy() const { return m_iRun != kIdle; }

    const std::vector<float>& Data() const { return m_fData; }
    const RawChartView& View() const { return m_View; }

signals:
    void BusyChanged(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum Run { kIdle, kSeries, kSweep };

    void Build();
    bool ReadControls();
    void ShowMembers();
    void Redraw();
    void TakeSample(const calib::RawSample& sample);
    void ShowMercuryLines();
    void CheckLineWidth();
    void CheckStrayLight();
    double WLAt(int pixel) const;
    void RefreshScale();
    void SetRun(Run run);
    void StartWorker(Run run, calib::CCalibWorker::Body body);
    std::function<void(calib::RawSample)> SampleSink();

    void OnTest();
    void OnStart();
    void OnStop();
    void OnZero();
    void OnSaveData();
    void OnReadData();
    void OnExit();
    void OnRangeOk();
    void OnSpin(int delta);
    void OnChartClick(QPoint pos);
    void OnSetup();
    void OnSweepStart();
    void OnSweepStop();

    CSpecEngine& m_engine;
    SystemSetupRunner m_systemSetup;
    calib::Debug1Settings m_s;
    CSpecData m_Spec;
    std::vector<float> m_fData;      // counts per pixel of the last sample or file
    std::vector<double> m_pixelWL;   // wavelength of each of those pixels
    RawChartView m_View;
    int m_iPix = 0;
    float m_fPixWL = 0;
    int m_bCorrect = 0;
    int m_iStrayType = 0;
    float m_fLineWL = 546.07f;
    int m_bDarkNoWheel = 0;
    int m_iStepMode = 1;
    Run m_iRun = kIdle;
    calib::CCalibWorker m_worker;
    CChartStatic* m_pChart = nullptr;
};
