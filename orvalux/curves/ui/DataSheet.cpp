/*
 * Builds the two-tab result sheet and fits it by hand over a placeholder of the dialog, which has
 * to place it again whenever its own size changes.
 */
#include "DataSheet.h"

#include "CurveChartPage.h"
#include "CurveDataPage.h"

CDataSheet::CDataSheet(QWidget* parent)
    : QTabWidget(parent), m_pPage1(new CCurveChartPage), m_pPage2(new CCurveDataPage) {
    setObjectName("sheet");
    addTab(m_pPage1, m_pPage1->windowTitle());
    addTab(m_pPage2, m_pPage2->windowTitle());
}

int CreateChildSheet(QWidget* dialog, CDataSheet* sheet) {
    if (!dialog || !sheet) return 0;
    sheet->setParent(dialog);
    sheet->setFocusPolicy(Qt::TabFocus);
    sheet->show();
    return 1;
}

void PlaceSheet(QWidget* dialog, CDataSheet* sheet, const char* placeholderId) {
    QWidget* ph = dialog->findChild<QWidget*>(placeholderId);
    if (!ph) return;
    // The sheet is a child of the dialog, so the placeholder's corner is converted to dialog
    // coordinates even if the frame sits deeper.
    FitSheetToRect(dialog, sheet, QRect(ph->mapTo(dialog, QPoint(0, 0)), ph->size()));
}

void FitSheetToRect(QWidget*, CDataSheet* sheet, const QRect& rect) {
    sheet->setGeometry(rect);
    const int current = sheet->currentIndex();
    // A tab widget sizes only its current page, so each page is made current once.
    for (int i = 0; i < sheet->count(); ++i) sheet->setCurrentIndex(i);
    sheet->setCurrentIndex(current);
}
