#pragma once
// The "SPECT" result pane: the current result's spectrum in a chart control
// (1089) below a row of controls: the cursor check (1088), the cursor buttons
// "<<" (1090), "<" (1091), ">" (1092), ">>" (1093) and the graph type (1096).
// A click on the chart places the cursor, a drag selects a band. The cursor
// check and the graph type are kept in profile section "Page3".
#include "ResultPane.h"
#include "SpectrumChart.h"

class CChartStatic;
class QCheckBox;
class QPushButton;

class CPage3 : public CResultPane {
    Q_OBJECT
public:
    explicit CPage3(CVesmarDoc& doc, QWidget* parent = nullptr);

    // Draws the current result (the reset one before the first refresh).
    void DrawSpectrum();
    CChartStatic* Chart() const { return m_pChart; }
    const SpectrumView& View() const { return m_View; }

protected:
    void OnRefresh() override { DrawSpectrum(); }
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnCursorCheck(bool on);
    void MoveCursor(int by);
    void OnGraphType();
    void SaveSettings() const;
    void LayoutChart(int W, int H);

    CChartStatic* m_pChart;
    QCheckBox* m_pCursor;
    QPushButton* m_pMove[4];
    QPushButton* m_pType;
    SpectrumView m_View;
};
