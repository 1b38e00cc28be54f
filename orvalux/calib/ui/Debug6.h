#pragma once
// Service page 6: the photometer's range ratios from one light on
// neighbouring ranges. The four zeros first, then each pair of ranges reads
// the same light and the ratio of the zero-corrected readings is the range
// ratio; each step opens the next (zero, pair 1, pair 2, pair 3, save).
//
// A step lets each range settle for seconds, so it runs on the page's worker;
// meanwhile the page says it is busy and its commands wait. The read-out of
// one range is a timer of the page's thread and stops when the page is left
// or a step starts.
#include <QTimer>

#include "calib/CalibWorker.h"
#include "ui/PropertyPage.h"

class CSpecEngine;

class CDebug6 : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDebug6(CSpecEngine& engine, QWidget* parent = nullptr);
    ~CDebug6() override;

    bool OnKillActive() override;
    bool Busy() const { return m_worker.Running(); }
    bool ReadOutRunning() const { return m_bAdSampling; }

signals:
    void BusyChanged(bool busy);

private:
    struct Step;  // what a step measured, handed back to the page

    void Build();
    void ShowMembers();
    void SetBusy(bool busy);
    void RunStep(int pair);  // 0: the zeros; 1 to 3: a pair of ranges
    void FinishStep(const Step& step);
    void StopReadOut();
    void OnSample();
    void OnTimer();
    void OnSaveData();

    CSpecEngine& m_engine;
    float m_fRangeZero[4] = {0, 0, 0, 0};
    float m_fLowAD[3] = {0, 0, 0};
    float m_fHighAD[3] = {0, 0, 0};
    float m_fRatio[3] = {0, 0, 0};
    int m_iRange = 0;
    bool m_bAdSampling = false;
    int m_iNextStep = 0;  // the step the page offers next (4: save)
    QTimer m_timer;
    calib::CCalibWorker m_worker;
};
