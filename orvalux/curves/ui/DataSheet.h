#pragma once
// The result sheet embedded in a curve test dialog: the curve page, then the
// data page, on tabs, in place of the dialog's placeholder frame (1173). Both
// curve tests use it; their dialogs fill and draw the pages.
#include <QTabWidget>

class CCurveChartPage;
class CCurveDataPage;

class CDataSheet : public QTabWidget {
    Q_OBJECT
public:
    explicit CDataSheet(QWidget* parent = nullptr);
    CCurveChartPage* CurvePage() const { return m_pPage1; }
    CCurveDataPage* DataPage() const { return m_pPage2; }

private:
    CCurveChartPage* m_pPage1;
    CCurveDataPage* m_pPage2;
};

// The names each test knows its sheet and pages by: the two tests' pages
// differ in nothing but the record their dialog draws on them.
using CDataSheetT = CDataSheet;
using CPageCurrVsL1 = CCurveChartPage;
using CPageCurrVsT1 = CCurveChartPage;
using CPageCurrVsL2 = CCurveDataPage;
using CPageCurrVsT2 = CCurveDataPage;

// Makes the sheet a visible child of the dialog; 1 made.
int CreateChildSheet(QWidget* dialog, CDataSheet* sheet);
// Fits the sheet over the dialog's control of that object name, when there is one.
void PlaceSheet(QWidget* dialog, CDataSheet* sheet, const char* placeholderId);
// Moves and sizes the sheet to the rectangle and lays out every page once,
// coming back to the page that was showing.
void FitSheetToRect(QWidget* dialog, CDataSheet* sheet, const QRect& rect);
