#pragma once
// The "颜色设置" page of the Options sheet (dialog 170): the colours of failed
// grading cells, text (swatch 1208, button 1206) and background (swatch 1209,
// button 1207). A colour chosen here takes effect with the sheet's OK.
#include <QColor>
#include <functional>

#include "OptionsEdit.h"
#include "ui/PropertyPage.h"

class CChartStatic;

class COption3 : public CPropertyPage {
    Q_OBJECT
public:
    explicit COption3(OptionsEdit& edit, QWidget* parent = nullptr);

    // Asks the operator for a colour starting from `colour`; false when
    // cancelled. The default is the desktop's colour dialog.
    using ColourChooser = std::function<bool(QColor& colour, QWidget* parent)>;
    static ColourChooser& Chooser();

    void OnChooseText();  // button 1206
    void OnChooseBack();  // button 1207

private:
    void Choose(int& colour, CChartStatic* swatch);
    OptionsEdit& m_edit;
    CChartStatic *m_pText, *m_pBack;
};
