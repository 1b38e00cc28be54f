/*
 * Holds the setup pages together: Bind passes one record to each of them, so the pages must have
 * been added before it is called. OK, Cancel and closing the window are ignored while a page is
 * busy with a device command.
 */
#include "setup/SystemSetupSheet.h"

#include <QCloseEvent>

#include "setup/SetupPage.h"
#include "ui/UiLanguage.h"

CSystemSetupSheet::CSystemSetupSheet(QWidget* parent) : CMySheet(orva::UiText("系统设置", "System Setup"), parent) {
    setObjectName(QStringLiteral("CSystemSetupSheet"));
}

void CSystemSetupSheet::Bind(SystemSetupValues* values) {
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* page = qobject_cast<CSetupPage*>(GetPage(i))) page->Bind(values);
}

bool CSystemSetupSheet::Busy() const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* page = qobject_cast<CSetupPage*>(GetPage(i)); page && page->Busy()) return true;
    return false;
}

void CSystemSetupSheet::accept() {
    if (!Busy()) CMySheet::accept();
}

void CSystemSetupSheet::reject() {
    if (!Busy()) CMySheet::reject();
}

void CSystemSetupSheet::closeEvent(QCloseEvent* e) {
    if (Busy()) {
        e->ignore();
        return;
    }
    CMySheet::closeEvent(e);
}
