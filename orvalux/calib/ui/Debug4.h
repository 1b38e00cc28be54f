#pragma once
// Service page 4: the photometer's zero and reading at each of its four
// ranges with the ratios K12, K23, K34 saved to "Cal\FluxK.dat"; the head's
// temperature sensors with their three reference points ("CAL\TMP.dat") and a
// continuous read-out; the eight filter-wheel positions; and the PX-4100
// thermistor calculator.
//
// The two read-outs are one-shot timers re-armed after each reading, on the
// page's thread. They stop when the page is left, so that no other page's
// work reaches the head beside them.
#include <QTimer>

#include "calib/HeadService.h"
#include "ui/PropertyPage.h"

class CSpecEngine;

class CDebug4 : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDebug4(CSpecEngine& engine, QWidget* parent = nullptr);

    bool OnKillActive() override;
    bool PhotometerRunning() const { return m_bAdSampling; }
    bool TemperatureRunning() const { return m_bTmpSampling; }

private:
    void Build();
    bool ReadControls();
    void ShowZeros();
    void StopPhotometer();
    void StopTemperature();
    void ShowTemperature(float t);

    void OnZero();
    void OnSamplePhotometer();
    void OnSaveData();
    void OnSend();
    void OnMeasure(int point);
    void OnSampleTemperature();
    void OnSaveTemperature();
    void OnCalculate();
    void OnReadData();
    void OnTimer();

    CSpecEngine& m_engine;
    calib::ThermistorTable m_table;
    int m_iRange = 0;
    float m_fZeroAD = 0;
    float m_fRangeZero[4] = {0, 0, 0, 0};
    int m_iTmpType = 0;
    float m_fRefR[3] = {1.0f, 1.1f, 1.2f};
    int m_iRefAD[3] = {0, 0, 0};
    float m_fNtcR = 0;
    bool m_bAdSampling = false;
    bool m_bTmpSampling = false;
    QTimer m_timerAd, m_timerTmp;
};
