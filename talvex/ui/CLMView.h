#pragma once
// Talvex's view: the curve switches and live readings in a band at the top,
// the plot below it with the result line, and the hidden curve chart that
// judges the series. It shows the document's test; running a test belongs
// to the test control, which adds its commands here.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
namespace platform {
class Profile;
}

namespace talvex {

class CChartStatic;
class CLMDoc;
class CPlotDisplay;

class CLMView : public QWidget {
    Q_OBJECT
public:
    // profile: where the judgement-basis dialog writes on OK (may be null).
    CLMView(CLMDoc& doc, platform::Profile* profile, QWidget* parent = nullptr);

    // After a new or opened document: the chart takes the document's test and
    // the judgement basis, then the curves are drawn, judged and shown.
    void OnInitialUpdate();
    // Refills the plot and the result line from the document and the chart.
    void ShowResults();
    // Redraws and judges the chart.
    void DrawCurves();
    // The two dialogs, modal; afterwards the chart and the plot follow.
    void OnJudgeBasis();
    void OnTestInfo();
    // A curve switch was clicked.
    void OnCurveSwitch();

    CChartStatic* Chart() const { return m_pChart; }
    CPlotDisplay* Plot() const { return m_pPlot; }
    QLabel* ResultLine() const { return m_pLabel; }

    // Curve switches, as the check boxes hold them.
    int m_bEfficacy = 1;  // 1029
    int m_bFlux = 1;      // 1038
    int m_bCurrent = 0;   // 1028
    int m_bPower = 1;     // 1026
    int m_bVoltage = 0;   // 1027

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void CopyBasisToChart();
    void SwitchesToForm();
    void SwitchesFromForm();

    CLMDoc& m_doc;
    platform::Profile* m_pProfile;
    CChartStatic* m_pChart;
    CPlotDisplay* m_pPlot;
    QLabel* m_pLabel;
    QWidget* m_pBand;
    QCheckBox *m_pFluxBox, *m_pPowerBox, *m_pVoltageBox, *m_pCurrentBox, *m_pEfficacyBox;
    QLineEdit *m_pFluxEdit, *m_pVoltageEdit, *m_pPowerEdit, *m_pCurrentEdit;
    int m_bLayoutPending = 1;  // until the first update
};

}  // namespace talvex
