#pragma once
// TintShift's dialogs: the table editor and the chart of the entries' test points.
// Every control's object name is its control id ("6001", ...), so tests find it.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QCheckBox;
class QRadioButton;
class QTableWidget;
class QPushButton;
class CXYTable;
namespace orva {
class PlotWidget;
}

// Fills a list with the table's columns and one row per entry.
void FillCxyList(const CXYTable& table, QTableWidget* list, int english);
// Plots the test points; both axes take their range from them.
void DrawCxyChart(const CXYTable& table, orva::PlotWidget* plot);

class CXYChartDlg : public QDialog {
    Q_OBJECT
public:
    CXYChartDlg(const CXYTable& table, int english, QWidget* parent = nullptr);
    orva::PlotWidget* Plot() const { return m_pPlot; }

private:
    orva::PlotWidget* m_pPlot;
};

class CXYEditDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog edits the table in place. By default the editor speaks English
    // and its chart Chinese, as the library always showed them.
    CXYEditDlg(CXYTable& table, int english = 1, int chartEnglish = 0, QWidget* parent = nullptr);

    float m_fx, m_fy, m_fStax, m_fStay, m_fLimitXY;
    std::string m_strName;
    int m_bUseCorrect;
    int m_iMode;
    int m_iCurrent = -1;  // row last selected

    // Takes the fields from the controls (false after a range message) or shows them.
    bool TakeFields();
    void ShowFields();
    QTableWidget* List() const { return m_pList; }
    // The chart dialog last opened by "Draw..." (tests look at it).
    std::function<void(CXYChartDlg&)> m_onChart;

    void reject() override;  // "&Close" and Escape write the profile first

private:
    void OnSelChanged();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnDraw();
    void OnMode();
    void UpdateLimitLabel();
    void SelectRow(int row);
    void WriteProfile();

    CXYTable& m_table;
    int m_iEnglish, m_iChartEnglish;
    QTableWidget* m_pList;
    QLineEdit *m_pTestX, *m_pTestY, *m_pStaX, *m_pStaY, *m_pLimit, *m_pName;
    QCheckBox* m_pUse;
    QRadioButton *m_pModeXY, *m_pModeUV;
    QLabel* m_pLimitLabel;
};

extern "C" __attribute__((visibility("default"))) int TintShiftUi_RunEditDlg(int* mode);
