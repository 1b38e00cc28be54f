/*
 * Shows a fixed program version line, an instrument version line that starts with its caption
 * alone, and an OK button that accepts the dialog. The owner fills in the second line later
 * through SetVersion.
 */
#include "CAboutDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "rvzconsole/ConsoleText.h"

namespace rvzconsole {
namespace {
QString T(const char* zh, const char* en) { return QString::fromStdString(Text(zh, en)); }
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CAboutDlg");
    setWindowTitle(T("关于 RVZConsole", "About RVZConsole"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(T("RVZConsole，1.00 版", "RVZConsole, version 1.00"), this));
    m_pVersion = new QLabel(T("仪器版本：", "Instrument version: "), this);
    m_pVersion->setObjectName("1048");
    m_pVersion->setMinimumWidth(220);
    lay->addWidget(m_pVersion);
    auto* ok = new QPushButton(T("确定", "OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    lay->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Rewrites the whole label, caption included, so a repeated call replaces the earlier text and
// does not append. Latin-1 maps each byte to one character, so no byte can fail to convert; when
// ok is false the version argument is ignored.
void CAboutDlg::SetVersion(bool ok, const std::string& version) {
    const QString head = T("仪器版本：", "Instrument version: ");
    m_pVersion->setText(ok ? head + QString::fromLatin1(version.data(), static_cast<int>(version.size()))
                           : head + T("未知", "unknown"));
}

}  // namespace rvzconsole
