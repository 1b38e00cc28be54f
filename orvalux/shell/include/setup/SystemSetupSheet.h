#pragma once
// The "System Setup" sheet ("系统设置"): the settings sheet with the pages
// registered under "setup". Every setup page works on the one working copy
// the sheet is bound to. While a page's device command runs the sheet does not
// close (OK, Cancel, Esc and the window's close are held back).
#include "SystemSetup.h"
#include "ui/MySheet.h"

class CSetupPage;

class CSystemSetupSheet : public CMySheet {
    Q_OBJECT
public:
    explicit CSystemSetupSheet(QWidget* parent = nullptr);

    // Hands the working copy to every setup page added so far.
    void Bind(SystemSetupValues* values);
    // A page's device command is under way.
    bool Busy() const;

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
};
