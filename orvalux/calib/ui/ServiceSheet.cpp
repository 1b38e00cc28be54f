/*
 * Builds the sheet of six service pages and keeps the engine to one busy page. Pages 1 and 6
 * report through BusyChanged; SetPageBusy turns the reports into m_busy, from which the tabs and
 * the refusal to close both follow. The stray-light switch goes to page 1 at construction and
 * returns only through TakeBackStrayLight, which ShowServiceSheet calls after the modal loop.
 */
#include "ServiceSheet.h"

#include <QTabWidget>

#include <algorithm>

#include "Debug1.h"
#include "Debug2.h"
#include "Debug3.h"
#include "Debug4.h"
#include "Debug5.h"
#include "Debug6.h"
#include "PageForm.h"
#include "SpecEngine.h"

CServiceSheet::CServiceSheet(CSpecEngine& engine, SystemSetupRunner systemSetup, QWidget* parent)
    : CSheetOthers(calib::Text("调试", "Debug"), parent), m_engine(engine) {
    setObjectName(QStringLiteral("CServiceSheet"));
    m_pPage1 = new CDebug1(engine, std::move(systemSetup));
    m_pPage1->SetCorrect(engine.m_bStrayLight);
    auto* page6 = new CDebug6(engine);
    AddPage(m_pPage1);
    AddPage(new CDebug2(engine));
    AddPage(new CDebug3(engine));
    AddPage(new CDebug4(engine));
    AddPage(new CDebug5(engine));
    AddPage(page6);
    connect(m_pPage1, &CDebug1::BusyChanged, this, [this](bool busy) { SetPageBusy(m_pPage1, busy); });
    connect(page6, &CDebug6::BusyChanged, this, [this, page6](bool busy) { SetPageBusy(page6, busy); });
}

// A repeated report changes nothing: a page enters the list once, and an end without a start is
// ignored.
void CServiceSheet::SetPageBusy(CPropertyPage* page, bool busy) {
    auto it = std::find(m_busy.begin(), m_busy.end(), page);
    if (busy && it == m_busy.end()) m_busy.push_back(page);
    if (!busy && it != m_busy.end()) m_busy.erase(it);
    UpdateTabs();
}

void CServiceSheet::UpdateTabs() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        const bool own = std::find(m_busy.begin(), m_busy.end(), page) != m_busy.end();
        Tabs()->setTabEnabled(i, m_busy.empty() || own);
    }
}

void CServiceSheet::TakeBackStrayLight() { m_engine.m_bStrayLight = m_pPage1->Correct(); }

void CServiceSheet::accept() {
    if (!IsBusy()) CSheetOthers::accept();
}

void CServiceSheet::reject() {
    if (!IsBusy()) CSheetOthers::reject();
}

int ShowServiceSheet(QWidget* parent, SystemSetupRunner systemSetup) {
    CServiceSheet sheet(g_SpecEngine, std::move(systemSetup), parent);
    const int result = sheet.DoModal();
    // The sheet is a local still alive here, so page 1 can be read after the loop has ended.
    sheet.TakeBackStrayLight();
    return result;
}
