#pragma once
// The "SDCM" result pane: the colour-tolerance chart of the current result in
// a chart control (1083) that keeps height : width = 5 : 4.
#include "ResultPane.h"

class CChartStatic;

class CPage1 : public CResultPane {
    Q_OBJECT
public:
    explicit CPage1(CVesmarDoc& doc, QWidget* parent = nullptr);

    // Draws the current result with this ellipse choice and these two steps.
    void DrawSDCM(int ellipse, int step1, int step2);
    CChartStatic* Chart() const { return m_pChart; }

protected:
    void OnRefresh() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CChartStatic* m_pChart;
    int m_iEllipse = 0, m_iStep1 = 5, m_iStep2 = 6;
};
