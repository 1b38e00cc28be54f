#pragma once
// The "参数显示" page of the Options sheet (dialog 168): one check box per
// column switch of the list, the exports and the reports, the scotopic print
// switch (1242), the ultraviolet switch (1183, shown only for heads whose
// range starts at 200 nm), and button 1221 for the phosphor bands. It edits
// the sheet's OptionsEdit.
#include "OptionsEdit.h"
#include "ui/PropertyPage.h"

class QCheckBox;

class COption2 : public CPropertyPage {
    Q_OBJECT
public:
    explicit COption2(OptionsEdit& edit, QWidget* parent = nullptr);

    bool OnKillActive() override;
    // Button 1221: the phosphor bands; OK keeps the dialog's values for the sheet.
    void OnPhosphorBands();

private:
    OptionsEdit& m_edit;
    std::vector<QCheckBox*> m_checks;  // in the order of the page's table
};
