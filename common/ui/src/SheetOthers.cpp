#include "ui/SheetOthers.h"

CSheetOthers::CSheetOthers(const QString& caption, QWidget* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    setObjectName(QStringLiteral("CSheetOthers"));
}

void CSheetOthers::OnInitDialog() {
    // The buttons stay, below the visible edge of the sheet.
    ButtonRow()->hide();
}
