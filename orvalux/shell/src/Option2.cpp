/*
 * Shows one check box for each row of kChecks and opens a dialog for the phosphor bands. The table
 * serves both directions: the constructor loads each box through Field, and OnKillActive stores it
 * through Field again, matching boxes to rows by index. The bands take another path and enter
 * m_edit as soon as their dialog is accepted.
 */
#include "Option2.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "PhosphorBandDlg.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

// The check boxes: control id, texts, and the switch of the options record
// (or, for the print switch, of the sheet's edit).
struct CheckDef {
    const char* id;
    const char* zh;
    const char* en;
    // Each row sets exactly one of these two member pointers. Field tries option first and uses
    // other without testing it, so a new row must not leave both null.
    int COptionData::*option;
    int OptionsEdit::*other;
};
constexpr CheckDef kChecks[] = {
    {"1014", "编号", "Number", &COptionData::m_bShowNumber, nullptr},
    {"1148", "等级(LEVEL)", "Grade (LEVEL)", &COptionData::m_bShowLevel, nullptr},
    {"1149", "白光色品分类(WHITE)", "White-light class (WHITE)", &COptionData::m_bShowWhite, nullptr},
    {"1024", "光度或辐射度", "Photometric or radiometric", &COptionData::m_bShowPh, nullptr},
    {"1015", "x,y", "x,y", &COptionData::m_bShowXY, nullptr},
    {"1016", "u',v'", "u',v'", &COptionData::m_bShowUpVp, nullptr},
    {"1017", "色温", "Colour temperature", &COptionData::m_bShowTc, nullptr},
    {"1254", "色差dC", "Colour difference dC", &COptionData::m_bShowdC, nullptr},
    {"1013", "Ip", "Ip", &COptionData::m_bShowIp, nullptr},
    {"1018", "主波长", "Dominant wavelength", &COptionData::m_bShowLd, nullptr},
    {"1019", "色纯度", "Purity", &COptionData::m_bShowPur, nullptr},
    {"1020", "峰值波长", "Peak wavelength", &COptionData::m_bShowLp, nullptr},
    {"1021", "半波宽", "Half width", &COptionData::m_bShowHW, nullptr},
    {"1022", "红色比", "Red ratio", &COptionData::m_bShowRedRatio, nullptr},
    {"1023", "显色指数Ra", "Colour rendering index Ra", &COptionData::m_bShowRa, nullptr},
    {"1255", "R1 ~ R15", "R1 ~ R15", &COptionData::m_bShowRiList, nullptr},
    {"1203", "R1-R15", "R1-R15 (exports and reports)", &COptionData::m_bShowRi, nullptr},
    {"1045", "U", "U", &COptionData::m_bShowU, nullptr},
    {"1046", "I", "I", &COptionData::m_bShowI, nullptr},
    {"1049", "功率 P", "Power P", &COptionData::m_bShowP, nullptr},
    {"1219", "白光LED荧光粉转换效率", "Phosphor conversion efficiency of white LEDs", &COptionData::m_bShowPhosphor,
     nullptr},
    {"1241", "暗视觉光度及S/P(暗视觉/明视觉)", "Scotopic value and S/P (scotopic/photopic)",
     &COptionData::m_bShowScotopic, nullptr},
    {"1242", "打印 暗视觉光度及S/P(暗视觉/明视觉)", "Print the scotopic value and S/P", nullptr,
     &OptionsEdit::printScotopic},
    {"1183", "紫外参数", "Ultraviolet parameters", &COptionData::m_bShowUVPara, nullptr},
    {"1196", "测试信息", "Test information", &COptionData::m_bShowTestInfo, nullptr},
    {"1281", "色校正选择", "Colour correction", &COptionData::m_bShowColorCorrect, nullptr},
};
// The 26 entries fill two columns of 13 exactly; a 27th would start a third column.
constexpr int kRows = 13;  // two columns

// Returns a reference, so the same lookup serves for reading and for assigning.
int& Field(OptionsEdit& edit, const CheckDef& def) {
    return def.option ? edit.options.*def.option : edit.*def.other;
}

}  // namespace

COption2::COption2(OptionsEdit& edit, QWidget* parent)
    : CPropertyPage(UiText("参数显示", "Parameter Display"), parent), m_edit(edit) {
    setObjectName(QStringLiteral("168"));
    // Created without a parent; the addLayout call below places it under the page's own layout.
    auto* grid = new QGridLayout;
    int i = 0;
    for (const CheckDef& def : kChecks) {
        auto* c = new QCheckBox(UiText(def.zh, def.en), this);
        c->setObjectName(QString::fromLatin1(def.id));
        c->setChecked(Field(edit, def) != 0);
        // Fills downwards first: entry 12 lands in row 12 of column 0, entry 13 in row 0 of column
        // 1.
        grid->addWidget(c, i % kRows, i / kRows);
        // Every box is kept, including the ultraviolet one when it is hidden, so that index i here
        // is always row i of kChecks.
        m_checks.push_back(c);
        ++i;
    }
    // The ultraviolet switch exists only for heads that measure from 200 nm.
    findChild<QCheckBox*>(QStringLiteral("1183"))->setVisible(edit.uvAvailable);
    auto* bands = new QPushButton(UiText("设置荧光粉波段", "Phosphor Bands..."), this);
    bands->setObjectName(QStringLiteral("1221"));
    connect(bands, &QPushButton::clicked, this, &COption2::OnPhosphorBands);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addWidget(bands);
    row->addStretch();
    top->addLayout(row);
    top->addStretch();
}

bool COption2::OnKillActive() {
    for (size_t i = 0; i < m_checks.size(); ++i) Field(m_edit, kChecks[i]) = m_checks[i]->isChecked() ? 1 : 0;
    // The loop above also reads the hidden ultraviolet box, which may have been loaded as checked.
    // Clearing the switch afterwards keeps it off for heads without that range, so this line has
    // to come after the loop.
    if (!m_edit.uvAvailable) m_edit.options.m_bShowUVPara = 0;
    return true;
}

// The dialog works on copies of the five band values. Cancelling leaves m_edit untouched;
// accepting writes all five at once, without waiting for OnKillActive.
void COption2::OnPhosphorBands() {
    CPhosphorBandDlg dlg(this);
    dlg.m_bAuto = m_edit.phoAuto;
    dlg.m_fBlue1 = m_edit.blue1;
    dlg.m_fBlue2 = m_edit.blue2;
    dlg.m_fYellow1 = m_edit.yellow1;
    dlg.m_fYellow2 = m_edit.yellow2;
    if (dlg.exec() != QDialog::Accepted) return;
    m_edit.phoAuto = dlg.m_bAuto;
    m_edit.blue1 = dlg.m_fBlue1;
    m_edit.blue2 = dlg.m_fBlue2;
    m_edit.yellow1 = dlg.m_fYellow1;
    m_edit.yellow2 = dlg.m_fYellow2;
}
