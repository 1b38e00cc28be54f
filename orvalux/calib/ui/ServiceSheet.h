#pragma once
// The service sheet: the pages of the instrument head on a sheet without a
// button row ("调试" / "Debug"). While a page's worker runs, the sheet keeps
// to that page (the other pages' tabs are disabled) and refuses to close, so
// no other command reaches the engine and no page is destroyed under its
// worker.
#include <functional>
#include <vector>

#include "ui/SheetOthers.h"

class CSpecEngine;
class CDebug1;

// Runs the System Setup sheet for a service page (the frame's own sheet,
// offering only the fast and precise modes); empty when the program has none.
using SystemSetupRunner = std::function<void(QWidget* parent)>;

class CServiceSheet : public CSheetOthers {
    Q_OBJECT
public:
    // Builds the six pages on `engine`; the first page's stray-light check
    // starts from the engine's switch.
    CServiceSheet(CSpecEngine& engine, SystemSetupRunner systemSetup, QWidget* parent = nullptr);

    // A page's worker started (busy) or ended.
    void SetPageBusy(CPropertyPage* page, bool busy);
    bool IsBusy() const { return !m_busy.empty(); }
    // Copies the first page's stray-light check back into the engine.
    void TakeBackStrayLight();

    CDebug1* Page1() const { return m_pPage1; }

    void accept() override;
    void reject() override;

private:
    void UpdateTabs();

    CSpecEngine& m_engine;
    CDebug1* m_pPage1;
    std::vector<CPropertyPage*> m_busy;
};

// Builds the service sheet on the program's engine, runs it modally and
// copies the stray-light check back into the engine however it closed.
// platform::kIdOk or platform::kIdCancel.
int ShowServiceSheet(QWidget* parent, SystemSetupRunner systemSetup = {});
