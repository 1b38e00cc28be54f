/*
 * Runs a tabbed dialog whose pages can veto being left. Pages enter m_pages and the tab widget in
 * the same order, so one index serves both. m_iCurrent remembers the page last settled on, which
 * lets OnTabChanged ask the page being left, and m_bSwitching silences that handler while the
 * sheet itself moves the tabs. The first show selects the start page and lets OnInitDialog adjust
 * the buttons, so pages are to be added before it.
 */
#include "ui/PropertySheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/message.h"

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_iSelectPage(selectPage) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("12320"));
    layout->addWidget(m_pTabs);
    m_pButtonRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_pButtonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    m_pOK = new QPushButton(QStringLiteral("OK"), m_pButtonRow);
    m_pOK->setObjectName(QStringLiteral("1"));
    m_pOK->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), m_pButtonRow);
    m_pCancel->setObjectName(QStringLiteral("2"));
    m_pApply = new QPushButton(QStringLiteral("Apply"), m_pButtonRow);
    m_pApply->setObjectName(QStringLiteral("12321"));
    m_pApply->setEnabled(false);
    row->addWidget(m_pOK);
    row->addWidget(m_pCancel);
    row->addWidget(m_pApply);
    layout->addWidget(m_pButtonRow);
    connect(m_pOK, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CPropertySheet::reject);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanged);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page) return;
    m_pages.push_back(page);
    m_bSwitching = true;  // the first page added becomes current without a check
    m_pTabs->addTab(page, page->Caption());
    m_bSwitching = false;
    if (m_iCurrent < 0) m_iCurrent = m_pTabs->currentIndex();
}

// Pages outlive the sheet this way: removeTab does not delete a page, and the new parent takes
// over its ownership.
void CPropertySheet::ReleasePages(QWidget* owner) {
    for (CPropertyPage* page : m_pages) {
        const int index = m_pTabs->indexOf(page);
        if (index >= 0) m_pTabs->removeTab(index);
        page->hide();
        page->setParent(owner);
    }
    m_pages.clear();
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_pTabs->currentIndex()); }

int CPropertySheet::GetActiveIndex() const { return m_pTabs->currentIndex(); }

bool CPropertySheet::SetActivePage(int index) {
    if (!GetPage(index)) return false;
    m_pTabs->setCurrentIndex(index);
    // The tab signal runs inside setCurrentIndex, so a page's refusal has already moved the tab
    // back and shows up here as false.
    return m_pTabs->currentIndex() == index;
}

void CPropertySheet::OnTabChanged(int index) {
    if (m_bSwitching) return;
    CPropertyPage* left = GetPage(m_iCurrent);
    // Qt reports the change after it has happened, so a veto is undone by switching back. Going
    // from tab 0 to 2 when page 0 refuses: the tab returns to 0, m_iCurrent stays 0 and page 2
    // gets no OnSetActive.
    if (left && index != m_iCurrent && !left->OnKillActive()) {
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(m_iCurrent);
        m_bSwitching = false;
        return;
    }
    m_iCurrent = index;
    if (CPropertyPage* page = GetPage(index)) page->OnSetActive();
}

void CPropertySheet::showEvent(QShowEvent* e) {
    if (!m_bInitDone) {
        m_bInitDone = true;
        // A start index without a page leaves the current tab as it is.
        if (GetPage(m_iSelectPage) && m_iSelectPage != m_pTabs->currentIndex()) {
            m_bSwitching = true;
            m_pTabs->setCurrentIndex(m_iSelectPage);
            m_bSwitching = false;
            m_iCurrent = m_iSelectPage;
        }
        OnInitDialog();
        if (CPropertyPage* page = GetActivePage()) page->OnSetActive();
    }
    QDialog::showEvent(e);
}

int CPropertySheet::DoModal() { return exec() == QDialog::Accepted ? platform::kIdOk : platform::kIdCancel; }

void CPropertySheet::accept() {
    // The current page first, then the others; the first that refuses is shown.
    const int active = GetActiveIndex();
    if (CPropertyPage* page = GetPage(active); page && !page->OnKillActive()) return;
    for (int i = 0; i < GetPageCount(); i++) {
        // With three pages and page 1 active, the order is 1, 0, 2. If page 2 refuses, it is shown
        // and the sheet stays open; the next OK asks the pages again, so OnKillActive must bear
        // repeated calls.
        if (i == active || m_pages[size_t(i)]->OnKillActive()) continue;
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(i);
        m_bSwitching = false;
        m_iCurrent = i;
        return;
    }
    // Reached only when no page has refused, so OnOK never runs on part of the pages.
    for (CPropertyPage* page : m_pages) page->OnOK();
    QDialog::accept();
}

void CPropertySheet::reject() {
    for (CPropertyPage* page : m_pages) page->OnCancel();
    QDialog::reject();
}
