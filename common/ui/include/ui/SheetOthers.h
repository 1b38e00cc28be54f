#pragma once
// The sheet of pages that bring their own buttons (service, scan and test
// pages): no button row is shown; the pages close the sheet themselves
// (accept() or reject() of the sheet), and Esc closes it as Cancel.
#include "ui/PropertySheet.h"

class CSheetOthers : public CPropertySheet {
    Q_OBJECT
public:
    CSheetOthers(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

protected:
    void OnInitDialog() override;
};
