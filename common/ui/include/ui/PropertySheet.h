#pragma once
// The modal property sheet both sheet kinds build on: pages on tabs above a
// row of OK, Cancel and Apply. Leaving a page, and OK, ask the page to check
// its values first; OK applies all pages only when every page passes; Cancel
// and Esc apply nothing. Control ids as object names: tabs "12320", OK "1",
// Cancel "2", Apply "12321".
#include <QDialog>
#include <QString>
#include <vector>

#include "ui/PropertyPage.h"

class QPushButton;
class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

    // The sheet takes the page over.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Goes through the current page's check; false when it refused.
    bool SetActivePage(int index);
    // Runs the sheet; platform::kIdOk or platform::kIdCancel.
    int DoModal();
    // Gives every page back to `owner`, hidden, for pages that outlive the
    // sheet (their results and settings stay between openings).
    void ReleasePages(QWidget* owner);

    QTabWidget* Tabs() const { return m_pTabs; }
    QPushButton* OkButton() const { return m_pOK; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* ApplyButton() const { return m_pApply; }

    void accept() override;
    void reject() override;

protected:
    // Once, before the sheet is first shown, after the framework's set-up.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* e) override;
    QWidget* ButtonRow() const { return m_pButtonRow; }

private:
    void OnTabChanged(int index);

    QTabWidget* m_pTabs;
    QWidget* m_pButtonRow;
    QPushButton *m_pOK, *m_pCancel, *m_pApply;
    std::vector<CPropertyPage*> m_pages;
    int m_iSelectPage;
    int m_iCurrent = -1;
    bool m_bInitDone = false;
    bool m_bSwitching = false;
};
