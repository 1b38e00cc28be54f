/*
 * Shows the settings of an external test box, hands them to the m_box object that works with it,
 * and turns its signals into a test command. Values go from the profile to both m_box and the
 * widgets; TakeValues reads the widgets back for OnModify, which applies them, and for reject,
 * which saves them. Messages from the box arrive as posted events in customEvent. Closing only
 * hides the dialog, so the box goes on working until CloseExTestBox or the parent destroys it.
 */
#include "ExTestBoxDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Supplies.h"
#include "platform/textfile.h"
#include "ui/EventBridge.h"

// The one dialog, or null. Its destructor clears this too, so a parent that deletes the dialog
// leaves no dangling pointer.
CExTestBoxDlg* g_pExTestBox = nullptr;

namespace {

QString T(const char* zh, const char* en) { return QString::fromUtf8(StationEnglish() ? en : zh); }

// The extra %c catches trailing text: "1.5" gives one match and is accepted, "1.5s" gives two and
// is refused. v may already have been changed when the result is false.
bool ParseFloat(const QString& text, float& v) {
    const std::string s = text.trimmed().toStdString();
    char rest = 0;
    return !s.empty() && platform::ScanC(s.c_str(), "%f%c", &v, &rest) == 1;
}

}  // namespace

CExTestBoxDlg::CExTestBoxDlg(const std::string& profilePath, QWidget* parent)
    : QDialog(parent),
      m_strProfile(profilePath),
      m_box(PostTo(this)) {
    setWindowTitle(T("外部测试盒", "External Test Box"));
    ExTestBoxSettings s;
    s.Load(profilePath);
    m_box.SetSettings(s);

    auto* g = new QGridLayout(this);
    m_pUse = new QCheckBox(T("使用外部测试盒(&E)", "Use &external test box"), this);
    g->addWidget(m_pUse, 0, 0, 1, 2);
    g->addWidget(new QLabel(T("单独使用一个串口.", "Needs a serial port of its own."), this), 0, 2, 1, 2);

    // The item index is the bit number, 0 for D0 up to 7 for D7, and is stored as such in the
    // settings.
    auto bits = [this] {
        auto* c = new QComboBox(this);
        for (int i = 0; i < 8; ++i) c->addItem(QString("D%1").arg(i));
        return c;
    };
    m_pEdge = new QComboBox(this);
    m_pEdge->addItem(T("0变1", "0 to 1"));
    m_pEdge->addItem(T("1变0", "1 to 0"));
    m_pPort = new QComboBox(this);
    for (int i = 1; i <= 6; ++i) m_pPort->addItem(QString("COM%1").arg(i));
    m_pFail1 = bits(), m_pFail2 = bits(), m_pPass1 = bits(), m_pPass2 = bits();
    m_pDelayFail = new QLineEdit(this);
    m_pDelayPass = new QLineEdit(this);
    m_pDelay = new QLineEdit(this);
    m_pMaxSN = new QLineEdit(this);

    int r = 1;
    g->addWidget(new QLabel(T("测试信号定义:", "Test signal:"), this), r, 0);
    g->addWidget(m_pEdge, r, 1);
    g->addWidget(new QLabel(T("通讯口:", "Port:"), this), r, 2);
    g->addWidget(m_pPort, r++, 3);
    g->addWidget(new QLabel(T("合格输出:", "PASS outputs:"), this), r, 0);
    g->addWidget(m_pPass1, r, 1);
    g->addWidget(m_pPass2, r, 2);
    // The PASS row above did not advance r, so it is stepped here before use; the other rows step
    // it on their last widget.
    g->addWidget(new QLabel(T("合格持续时间(秒):", "PASS hold (s):"), this), ++r, 0);
    g->addWidget(m_pDelayPass, r++, 1);
    g->addWidget(new QLabel(T("不合格输出:", "FAIL outputs:"), this), r, 0);
    g->addWidget(m_pFail1, r, 1);
    g->addWidget(m_pFail2, r++, 2);
    g->addWidget(new QLabel(T("不合格持续时间(秒):", "FAIL hold (s):"), this), r, 0);
    g->addWidget(m_pDelayFail, r++, 1);
    g->addWidget(new QLabel(T("信号到了延时测试(秒):", "Delay before test (s):"), this), r, 0);
    g->addWidget(m_pDelay, r++, 1);
    g->addWidget(new QLabel(T("自动编号最大值为:", "Auto-number maximum:"), this), r, 0);
    g->addWidget(m_pMaxSN, r++, 1);
    m_pStatus = new QLabel(this);
    m_pStatus->setMinimumWidth(220);
    m_pStatus->setFrameShape(QFrame::Panel);
    m_pStatus->setFrameShadow(QFrame::Sunken);
    g->addWidget(m_pStatus, r++, 0, 1, 4);
    m_pModify = new QPushButton(T("修改设置", "Apply settings"), this);
    auto* close = new QPushButton(T("关闭(&C)", "&Close"), this);
    g->addWidget(m_pModify, r, 2);
    g->addWidget(close, r, 3);

    // The widgets are filled before the signals are connected, because currentIndexChanged also
    // fires for changes made by code and would enable the Apply button.
    ShowSettings(s);
    m_pModify->setEnabled(false);
    // The check box takes effect at once, and since it goes through OnModify it also applies any
    // edits still waiting.
    connect(m_pUse, &QCheckBox::toggled, this, &CExTestBoxDlg::OnModify);
    connect(m_pModify, &QPushButton::clicked, this, &CExTestBoxDlg::OnModify);
    connect(close, &QPushButton::clicked, this, &CExTestBoxDlg::reject);
    for (QComboBox* c : {m_pEdge, m_pPort, m_pFail1, m_pFail2, m_pPass1, m_pPass2})
        connect(c, &QComboBox::currentIndexChanged, this, &CExTestBoxDlg::OnSettingChanged);
    for (QLineEdit* e : {m_pDelayFail, m_pDelayPass, m_pDelay, m_pMaxSN})
        connect(e, &QLineEdit::textEdited, this, &CExTestBoxDlg::OnSettingChanged);

    // Started last, when the settings are in and the status label that its messages write to
    // exists.
    m_box.Start();
}

CExTestBoxDlg::~CExTestBoxDlg() {
    // Stopped while the dialog is still whole, since the box posts its events to it.
    m_box.Stop();
    if (g_pExTestBox == this) g_pExTestBox = nullptr;
}

void CExTestBoxDlg::ShowSettings(const ExTestBoxSettings& s) {
    m_pEdge->setCurrentIndex(s.m_iTestSigType);
    int port = m_pPort->findText(QString::fromStdString(s.m_strExTestBoxCom));
    // A port outside COM1 to COM6 is added to the list, so that a saved name is shown and not
    // replaced by another.
    if (port < 0) {
        m_pPort->addItem(QString::fromStdString(s.m_strExTestBoxCom));
        port = m_pPort->count() - 1;
    }
    m_pPort->setCurrentIndex(port);
    m_pFail1->setCurrentIndex(s.m_iFailOutDef);
    m_pFail2->setCurrentIndex(s.m_iFailOutDef2);
    m_pPass1->setCurrentIndex(s.m_iPassOutDef);
    m_pPass2->setCurrentIndex(s.m_iPassOutDef2);
    m_pDelayFail->setText(QString::fromStdString(platform::FormatC("%g", s.m_fDelayFail)));
    m_pDelayPass->setText(QString::fromStdString(platform::FormatC("%g", s.m_fDelayPass)));
    m_pDelay->setText(QString::fromStdString(platform::FormatC("%g", s.m_fDelay)));
    m_pMaxSN->setText(QString::number(s.m_iMaxSNNum));
}

// On false, s may be partly filled, so callers pass a copy and drop it. Besides the number
// formats, IsValid() has to accept the whole set.
bool CExTestBoxDlg::TakeValues(ExTestBoxSettings& s) const {
    s.m_iTestSigType = m_pEdge->currentIndex();
    s.m_strExTestBoxCom = m_pPort->currentText().toStdString();
    s.m_iFailOutDef = m_pFail1->currentIndex();
    s.m_iFailOutDef2 = m_pFail2->currentIndex();
    s.m_iPassOutDef = m_pPass1->currentIndex();
    s.m_iPassOutDef2 = m_pPass2->currentIndex();
    bool ok = false;
    s.m_iMaxSNNum = m_pMaxSN->text().trimmed().toInt(&ok);
    return ok && ParseFloat(m_pDelayFail->text(), s.m_fDelayFail) &&
           ParseFloat(m_pDelayPass->text(), s.m_fDelayPass) && ParseFloat(m_pDelay->text(), s.m_fDelay) &&
           s.IsValid();
}

void CExTestBoxDlg::OnModify() {
    // Starting from the current settings keeps whatever the dialog does not show. If the input is
    // refused, the box keeps its old settings, but the use switch is still passed on.
    ExTestBoxSettings s = m_box.Settings();
    if (TakeValues(s)) m_box.SetSettings(s);
    m_box.SetUse(m_pUse->isChecked() ? 1 : 0);
    m_pModify->setEnabled(false);
}

void CExTestBoxDlg::OnSettingChanged() { m_pModify->setEnabled(true); }

// Qt also calls this for Escape and the window's close button. Valid values are saved to the
// profile even if they were never applied, and are not passed to the box here. QDialog::reject is
// not called, so no finished signal is sent.
void CExTestBoxDlg::reject() {
    ExTestBoxSettings s = m_box.Settings();
    if (TakeValues(s)) s.Save(m_strProfile);
    hide();
}

void CExTestBoxDlg::customEvent(QEvent* e) {
    // The cast below is valid only for this event type.
    if (e->type() != PlatformEvent::Id()) return;
    const platform::Event& ev = static_cast<PlatformEvent*>(e)->event;
    if (ev.message == kExTestBoxStatus) {
        m_pStatus->setText(QString::fromStdString(ev.text));
    } else if (ev.message == kExTestBoxSignal) {
        emit commandRequested(kSingleTestCommand);
    }
}

// The parent and the profile path count only on the call that creates the dialog. Showing it is
// left to the caller.
CExTestBoxDlg* ShowExTestBox(QWidget* parent, const std::string& profilePath) {
    if (!g_pExTestBox) g_pExTestBox = new CExTestBoxDlg(profilePath, parent);
    return g_pExTestBox;
}

void CloseExTestBox() {
    delete g_pExTestBox;
    g_pExTestBox = nullptr;
}
