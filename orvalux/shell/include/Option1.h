#pragma once
// The "报告选项" page of the Options sheet (dialog 142): the spectrum export
// step (combo 1074), the company logo (check 1077, position combo 1078, the
// link 1079 that opens "logo.bmp" in the desktop's picture editor), page
// numbers (check 1111), the report's title (1194) and format (radios 1214,
// 1215), company name (1195) and address (1196), what is printed (radios 1145,
// 1146), the report's diagram (radios 1138, 1141, 1139, 1140), the number
// label (radios 1246, 1247), the checker (check 1248, edit 1249) and the title
// of the new format (1250). It edits the sheet's OptionsEdit.
#include <functional>
#include <string>

#include "OptionsEdit.h"
#include "ui/PropertyPage.h"

class CColorLabel;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class COption1 : public CPropertyPage {
    Q_OBJECT
public:
    explicit COption1(OptionsEdit& edit, QWidget* parent = nullptr);

    // Opens a picture for editing; the default hands it to the desktop's
    // editor for pictures. A start that fails is not reported.
    using LogoEditor = std::function<void(const std::string& path)>;
    static LogoEditor& Editor();

    bool OnKillActive() override;
    void OnEditLogo();

private:
    void EnableLogo();
    OptionsEdit& m_edit;
    QComboBox *m_pStep, *m_pLogoPos;
    QCheckBox *m_pPrintLogo, *m_pPageNo, *m_pPrintChecker;
    CColorLabel* m_pLogoLink;
    QLineEdit *m_pTitle, *m_pCompany, *m_pAddr, *m_pChecker, *m_pNewTitle;
    QRadioButton *m_pFormat[2], *m_pRange[2], *m_pDiagram[4], *m_pNType[2];
};
