/*
 * Builds a modal question with two radio buttons and OK and Cancel, its captions picked by
 * g_bEnglish as it stands during construction. OK and Cancel end exec() through accept and reject,
 * and the caller reads the answer from English() afterwards.
 */
#include "LanguageDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <AppGlobals.h>

namespace {
QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }
}  // namespace

CLanguageDlg::CLanguageDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("132");
    setWindowTitle("FormatTool");
    auto* lay = new QVBoxLayout(this);
    m_pChinese = new QRadioButton(T("中文版", "Chinese"), this);
    m_pEnglish = new QRadioButton(T("英文版 (English)", "English"), this);
    m_pChinese->setObjectName("1019");
    m_pEnglish->setObjectName("1020");
    lay->addWidget(m_pChinese);
    lay->addWidget(m_pEnglish);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Ok)->setText(T("确定", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    buttons->button(QDialogButtonBox::Cancel)->setText(T("取消", "Cancel"));
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Only the Chinese button is tested: the constructor checks neither button, and that state has to
// give 1 as well.
int CLanguageDlg::English() const { return m_pChinese->isChecked() ? 0 : 1; }
