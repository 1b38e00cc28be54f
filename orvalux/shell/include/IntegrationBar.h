#pragma once
// The integration bar under the tool bar: the run document's integration time
// (edit 1001), automatic integration (check 1002) and scans averaged (edit
// 1003). It docks at the top or the bottom of the main window.
#include <QToolBar>

class CVesmarDoc;
class QCheckBox;
class QLineEdit;

class CIntegrationBar : public QToolBar {
    Q_OBJECT
public:
    explicit CIntegrationBar(CVesmarDoc& doc, QWidget* parent = nullptr);

    // Shows one value of the document and sets what may be edited:
    // 0 the integration time (raised to 5 ms when below), 1 automatic
    // integration, 2 the average count.
    void Update(int item);
    void UpdateAll();

    QLineEdit* TimeEdit() const { return m_pTime; }
    QCheckBox* AutoCheck() const { return m_pAuto; }
    QLineEdit* AverageEdit() const { return m_pAverage; }

private:
    void OnAutoClicked();
    void OnTimeChanged(const QString& text);
    void OnAverageChanged(const QString& text);

    CVesmarDoc& m_doc;
    QLineEdit* m_pTime;
    QCheckBox* m_pAuto;
    QLineEdit* m_pAverage;
};
