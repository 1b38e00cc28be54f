/*
 * Shows the spectroradiometer and its wavelength range and edits its port, the demonstration mode
 * and the date format. InitDialog fills the controls from m_v and the sheet's context, and
 * ReadControls takes back the parts that can be edited. Model and range are for display only.
 */
#include "setup/Setup2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

#include "platform/textfile.h"
#include "ui/ColorLabel.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
constexpr int kDateGroup = 1;  // 1236 date (0), 1237 date and time (1)
// The one instrument type for which the port can be chosen; the comparison is exact.
const char* const kSerialHead = "VRN3000_V3_RS232";
}  // namespace

CSetup2::CSetup2(QWidget* parent) : CSetupPage(UiText("快速光谱仪", "Spectroradiometer"), parent) {
    setObjectName(QStringLiteral("215"));
    auto* grid = new QGridLayout(this);
    using K = Kind;
    Build(grid, {
        {K::Label, nullptr, "光谱仪型号:", "Spectroradiometer:", 0, 0},
        {K::ComboList, "1003", nullptr, nullptr, 0, 1, 2},
        {K::Label, nullptr, "串口:", "Port:", 1, 0, 1, "1004"},
        {K::Combo, "1004", nullptr, nullptr, 1, 1, 2},
        {K::Label, nullptr, "波长范围:", "Wavelength range:", 2, 0},
        {K::Check, "1007", "不连接系统,演示模式(&D)", "No instrument, &demonstration mode", 3, 0, 3},
        {K::Label, nullptr, "日期格式:", "Date format:", 4, 0},
        {K::Radio, "1236", "年月日", "Date", 4, 1, 1, nullptr, kDateGroup},
        {K::Radio, "1237", "年月日时分秒", "Date and time", 4, 2, 1, nullptr, kDateGroup},
    });
    auto* range = new CColorLabel(this);
    range->setObjectName(QStringLiteral("1097"));
    grid->addWidget(range, 2, 1, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
    for (int i = 1; i <= 8; ++i) W<QComboBox>("1004")->addItem(QStringLiteral("COM%1").arg(i));
}

// Meant to run once for each page: the model name is added to the combo without clearing it, so a
// second call would list it twice.
void CSetup2::InitDialog() {
    const SetupContext& c = Context();
    auto* type = W<QComboBox>("1003");
    type->addItem(QString::fromStdString(m_v.specName));
    type->setCurrentIndex(0);
    W<QComboBox>("1004")->setCurrentText(QString::fromStdString(m_v.specCom));
    Enable("1004", c.specType == kSerialHead);
    W<QCheckBox>("1007")->setChecked(m_v.demo != 0);
    Check(kDateGroup, m_v.dateType);
    auto* range = findChild<CColorLabel*>(QStringLiteral("1097"));
    // Rounded to whole nanometres: 379.6 and 780.2 show as "380 - 780 nm".
    range->setText(QString::fromStdString(platform::FormatC("%.0f - %.0f nm", c.headWL1, c.headWL2)));
    range->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true);
}

// There are no typed numbers to refuse, so this always succeeds and can write straight into m_v.
// With no date button chosen the stored format stays.
bool CSetup2::ReadControls() {
    m_v.specCom = W<QComboBox>("1004")->currentText().trimmed().toStdString();
    m_v.demo = W<QCheckBox>("1007")->isChecked() ? 1 : 0;
    if (Checked(kDateGroup) >= 0) m_v.dateType = Checked(kDateGroup);
    return true;
}
