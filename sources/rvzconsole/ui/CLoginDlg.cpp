/*
 * Builds the login form and holds the chosen model and port for the caller to read after exec. The
 * model starts from the profile, is replaced by OnEnter, and is written back by the destructor.
 * Enter therefore passes through OnEnter, which may refuse and keep the dialog open, while Exit
 * rejects at once. The profile is held by reference and must outlive the dialog.
 */
#include "CLoginDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "CButtonEx.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "rvzconsole/ConsoleGlobals.h"
#include "rvzconsole/ConsoleText.h"
#include "ui/ColorLabel.h"

namespace rvzconsole {
namespace {
QString T(const char* zh, const char* en) { return QString::fromStdString(Text(zh, en)); }
}  // namespace

CLoginDlg::CLoginDlg(platform::Profile& profile, const std::string& webAddress, QWidget* parent)
    : QDialog(parent), m_profile(profile) {
    setObjectName("CLoginDlg");
    setWindowTitle(T("登陆", "Login"));
    // Read before the list is built, because it selects the entry below, and because the
    // destructor writes this member even if Enter is never pressed.
    m_strModel = profile.GetString("Login", "DeviceType", kDefaultModel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    auto* title = new QLabel(T("RVZ系列电源程控软件\nRVZ Power", "RVZ series source control\nRVZ Power"), this);
    title->setObjectName("1000");
    QFont f;
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(25);
    f.setWeight(QFont::ExtraBold);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 2);

    m_pModel = new QComboBox(this);
    m_pModel->setObjectName("1001");
    for (const std::string& m : LoginModels()) m_pModel->addItem(QString::fromStdString(m));
    // A stored model that the list does not have leaves nothing chosen.
    m_pModel->setCurrentIndex(m_pModel->findText(QString::fromStdString(m_strModel)));
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName("1002");
    for (const std::string& p : LoginPorts()) m_pPort->addItem(QString::fromStdString(p));
    m_pPort->setCurrentIndex(0);
    grid->addWidget(new QLabel(T("型号:", "Model:"), this), 1, 0);
    grid->addWidget(m_pModel, 1, 1);
    grid->addWidget(new QLabel(T("串口:", "Port:"), this), 2, 0);
    grid->addWidget(m_pPort, 2, 1);

    // Without an address, grid row 3 simply stays empty; the buttons keep row 4 either way.
    if (!webAddress.empty()) {
        auto* link = new CColorLabel(QString::fromStdString(webAddress), this);
        link->setObjectName("1003");
        link->SetTextColor(Qt::blue).SetFontUnderline(true).SetLink(true).SetLinkCursor(Qt::PointingHandCursor);
        grid->addWidget(link, 3, 0, 1, 2, Qt::AlignCenter);
    }

    auto* enter = new CButtonEx(T("进入", "Enter"), this);
    enter->setObjectName("1061");
    auto* exit = new CButtonEx(T("退出", "Exit"), this);
    exit->setObjectName("1062");
    for (CButtonEx* b : {enter, exit}) {
        b->SetFrameLook(true);
        b->setMinimumWidth(90);
    }
    // The Return key then presses Enter, so it goes through the same check as a click.
    enter->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enter);
    buttons->addWidget(exit);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(enter, &QPushButton::clicked, this, &CLoginDlg::OnEnter);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs however the dialog ends, with Enter or Exit, and writes whatever m_strModel holds at that
// moment.
CLoginDlg::~CLoginDlg() { m_profile.WriteString("Login", "DeviceType", m_strModel); }

// Copies both choices into the members first, then tests the model. A separator line brings up the
// warning and returns without accept, so exec keeps running and the operator can choose again.
void CLoginDlg::OnEnter() {
    m_strModel = m_pModel->currentText().toStdString();
    m_strPort = m_pPort->currentText().toStdString();
    if (IsSeparator(m_strModel)) {
        platform::ShowMessage(Text("请选择型号！", "Please choose a model!"), platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning, kAppTitle);
        return;
    }
    accept();
}

}  // namespace rvzconsole
