/*
 * Settles the start language, with a question to the user as the last resort. ChooseStartLanguage
 * presets English, then consults the system language and the language file; only a Chinese system
 * whose file read fails gets the modal LanguageDlg. The dialog's choice is read back through
 * English() after OK, and a false result means the user backed out.
 */
#include "ui/LanguageDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/langfile.h"

namespace orva {

LanguageDlg::LanguageDlg(const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName("132");
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    // Shown before any language is known: the texts carry both.
    auto* group = new QGroupBox(QStringLiteral("选择 / Language"), this);
    auto* radios = new QVBoxLayout(group);
    m_pChinese = new QRadioButton(QStringLiteral("中文版"), group);
    m_pEnglish = new QRadioButton(QStringLiteral("英文版 (English)"), group);
    m_pChinese->setObjectName("1019");
    m_pEnglish->setObjectName("1020");
    // Preselected, so OK without a click gives English() == 0.
    m_pChinese->setChecked(true);
    radios->addWidget(m_pChinese);
    radios->addWidget(m_pEnglish);
    lay->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定 / OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消 / Cancel"));
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int LanguageDlg::English() const { return m_pEnglish->isChecked() ? 1 : 0; }

bool ChooseStartLanguage(const QString& caption, int* english) {
    *english = 1;
    // The order matters: on a system that is not Chinese the file is not even read and the preset
    // 1 stands.
    if (!platform::SystemLanguageIsChinese() || platform::ReadLanguageFile(english)) return true;
    LanguageDlg choice(caption);
    // Cancel and Escape both end here, without a language taken from the radio buttons.
    if (choice.exec() != QDialog::Accepted) return false;
    *english = choice.English();
    return true;
}

}  // namespace orva
