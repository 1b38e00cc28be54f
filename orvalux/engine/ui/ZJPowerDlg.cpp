/*
 * Drives a DC supply from two dialogs that share one CZJPanel. The panel window copies its edits
 * into that object before a read, set or reset, and shows the object's values again with three
 * decimals. Reads and resets block the window under a wait cursor, while a set runs on a worker
 * thread behind the modal wait box. The worker stores its outcome in the box's fields and posts
 * one event; the box joins the thread on that event before it closes, so OnSet reads finished
 * results.
 */
#include "ZJPowerDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/EventBridge.h"

namespace {
QString T(const char* zh, const char* en) { return QString::fromUtf8(StationEnglish() ? en : zh); }

// Accepts a number only when nothing follows it: "12.5" converts one item and passes, "12.5V"
// converts two because %c takes the V, and "abc" converts none. v may already be changed when this
// returns false, so callers parse into a local and copy it only on success.
bool ParseFloat(const QString& text, float& v) {
    const std::string s = text.trimmed().toStdString();
    char rest = 0;
    return !s.empty() && platform::ScanC(s.c_str(), "%f%c", &v, &rest) == 1;
}
}  // namespace

// ------------------------------------------------------------------ wait box

CSupplyAdjustDlg::CSupplyAdjustDlg(CZJPanel& panel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_panel(panel), m_events(PostTo(this)) {
    auto* lay = new QVBoxLayout(this);
    auto* text = new QLabel(T("正在调节,请等待...", "Adjusting, please wait..."), this);
    text->setAlignment(Qt::AlignCenter);
    m_pCancel = new QPushButton(T("取消(&C)", "&Cancel"), this);
    lay->addWidget(text);
    lay->addWidget(m_pCancel, 0, Qt::AlignCenter);
    connect(m_pCancel, &QPushButton::clicked, this, &CSupplyAdjustDlg::reject);
    // Keeps the operator off the panel's controls while the worker uses the same CZJPanel.
    setModal(true);
}

// Destroying a std::thread that is still joinable ends the program, so a box destroyed early asks
// for a stop and waits here. After a normal end customEvent has already joined, and this does
// nothing.
CSupplyAdjustDlg::~CSupplyAdjustDlg() {
    if (m_thread.joinable()) {
        m_panel.m_bStop = 1;
        m_thread.join();
    }
}

void CSupplyAdjustDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once. The two tests keep a second show from starting another
    // worker, either during the run or after it has finished.
    if (!m_thread.joinable() && !m_bDone) {
        // Cleared here, before the thread exists, so a cancel that comes
        // before the thread gets going is not lost.
        m_panel.m_bStop = 0;
        m_thread = std::thread([this] { SupplyAdjustThread(); });
    }
}

void CSupplyAdjustDlg::SupplyAdjustThread() {
    CZJPanel& p = m_panel;
    m_iResult = p.SetUI(p.m_strCom, p.m_iTypeZJ, p.m_strAddress, p.m_iSeleUI, p.m_fVoltage, p.m_fCurrent,
                        &m_fVoltage, &m_fCurrent, &m_strVoltage, &m_strCurrent);
    // The reset after a stop also runs on the worker, before the end is posted, so the box stays
    // open until the supply has been reset.
    if (m_iResult == 2) p.ResetSupply(p.m_strCom, p.m_iTypeZJ, p.m_strAddress);
    // The worker never touches the widgets: it hands the end to the window's thread.
    m_events({kAdjustDone, 0, 0, {}});
}

void CSupplyAdjustDlg::customEvent(QEvent* e) {
    if (e->type() != PlatformEvent::Id() || static_cast<PlatformEvent*>(e)->event.message != kAdjustDone) return;
    // Posting was the worker's last step, so this wait is short. The join must come before done():
    // it makes the result fields complete for whoever called exec().
    if (m_thread.joinable()) m_thread.join();
    m_bDone = true;
    done(QDialog::Accepted);
}

// During a run this only requests the stop and leaves the box open; customEvent closes it once the
// worker reports. Closing at once would return from exec() with the worker still busy.
void CSupplyAdjustDlg::reject() {
    if (m_bDone) {
        QDialog::reject();
        return;
    }
    m_panel.m_bStop = 1;
    m_pCancel->setEnabled(false);
}

// ------------------------------------------------------------------ panel

CZJPowerDlg::CZJPowerDlg(const std::string& profilePath, const std::string& appDir, QWidget* parent)
    : QDialog(parent), m_strProfile(profilePath) {
    m_panel.LoadSettings(profilePath);
    // The directory must be set before ReadRange, and the range read before RangeText fills the
    // label further down.
    m_panel.m_strAppDir = appDir;
    m_panel.ReadRange();
    // Set after LoadSettings, so this address holds whatever the profile gave.
    m_panel.m_strAddress = "100";

    setWindowTitle("ZJ");
    auto* grid = new QGridLayout(this);
    m_pPort = new QComboBox(this);
    for (int i = 1; i <= 4; ++i) m_pPort->addItem(QString("COM%1").arg(i));
    m_pMode = new QComboBox(this);
    m_pMode->addItem(T("单机模式(早期仪器)", "Single (early instruments)"));
    m_pMode->addItem(T("多机模式(9BITS)", "Multi-drop (9BITS)"));
    grid->addWidget(new QLabel(T("通讯口:", "Port:"), this), 0, 0);
    grid->addWidget(m_pPort, 0, 1);
    grid->addWidget(m_pMode, 0, 2, 1, 2);

    // Builds an up/down button pair for one edit. The up arrow passes -1 and the down arrow +1, so
    // the slots and the panel's spin methods must keep to that sign. The member pointer is
    // captured by value because the connections outlive this lambda.
    auto spin = [this](void (CZJPowerDlg::*slot)(int)) {
        auto* box = new QWidget(this);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto* up = new QToolButton(box);
        auto* down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setFixedSize(18, 11);
        down->setFixedSize(18, 11);
        l->addWidget(up);
        l->addWidget(down);
        connect(up, &QToolButton::clicked, this, [this, slot] { (this->*slot)(-1); });
        connect(down, &QToolButton::clicked, this, [this, slot] { (this->*slot)(1); });
        return box;
    };
    m_pVoltage = new QLineEdit(this);
    m_pCurrent = new QLineEdit(this);
    grid->addWidget(new QLabel(T("电压(V):", "Voltage (V):"), this), 1, 0);
    grid->addWidget(m_pVoltage, 1, 1);
    grid->addWidget(spin(&CZJPowerDlg::OnSpinVoltage), 1, 2);
    grid->addWidget(new QLabel(T("电流(A):", "Current (A):"), this), 2, 0);
    grid->addWidget(m_pCurrent, 2, 1);
    grid->addWidget(spin(&CZJPowerDlg::OnSpinCurrent), 2, 2);
    m_pU = new QRadioButton(T("稳压(&U)", "Constant &U"), this);
    m_pI = new QRadioButton(T("稳流(&I)", "Constant &I"), this);
    grid->addWidget(m_pU, 1, 3);
    grid->addWidget(m_pI, 2, 3);

    m_pVolRead = new QLineEdit(this);
    m_pCurRead = new QLineEdit(this);
    m_pVolRead->setReadOnly(true);
    m_pCurRead->setReadOnly(true);
    grid->addWidget(new QLabel(T("电压值:", "Voltage:"), this), 3, 0);
    grid->addWidget(m_pVolRead, 3, 1);
    grid->addWidget(new QLabel(T("电流值:", "Current:"), this), 4, 0);
    grid->addWidget(m_pCurRead, 4, 1);
    m_pRange = new QLabel(QString::fromStdString(m_panel.RangeText()), this);
    grid->addWidget(m_pRange, 5, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    auto* read = new QPushButton(T("读取(&G)", "&Get"), this);
    auto* set = new QPushButton(T("设定(&S)", "&Set"), this);
    auto* reset = new QPushButton(T("复位(&R)", "&Reset"), this);
    auto* quit = new QPushButton(T("退出(&C)", "&Close"), this);
    set->setDefault(true);
    for (QPushButton* b : {read, set, reset, quit}) buttons->addWidget(b);
    grid->addLayout(buttons, 6, 0, 1, 4);
    read->setObjectName("read");
    set->setObjectName("set");
    reset->setObjectName("reset");
    quit->setObjectName("quit");
    connect(read, &QPushButton::clicked, this, &CZJPowerDlg::OnRead);
    connect(set, &QPushButton::clicked, this, &CZJPowerDlg::OnSet);
    connect(reset, &QPushButton::clicked, this, &CZJPowerDlg::OnReset);
    connect(quit, &QPushButton::clicked, this, &CZJPowerDlg::reject);

    int port = m_pPort->findText(QString::fromStdString(m_panel.m_strCom));
    // A stored port outside COM1 to COM4 is appended rather than dropped: "COM7" becomes index 4
    // and stays selected, so TakeValues hands the same name back.
    if (port < 0) {
        m_pPort->addItem(QString::fromStdString(m_panel.m_strCom));
        port = m_pPort->count() - 1;
    }
    m_pPort->setCurrentIndex(port);
    m_pMode->setCurrentIndex(m_panel.m_iTypeZJ ? 1 : 0);
    ShowValues();
}

void CZJPowerDlg::ShowValues() {
    m_pVoltage->setText(QString::fromStdString(platform::FormatC("%.3f", m_panel.m_fVoltage)));
    m_pCurrent->setText(QString::fromStdString(platform::FormatC("%.3f", m_panel.m_fCurrent)));
    (m_panel.m_iSeleUI ? m_pI : m_pU)->setChecked(true);
}

// Both numbers are parsed before anything is stored, so one bad edit leaves the panel's values,
// port, mode and selection as they were.
bool CZJPowerDlg::TakeValues() {
    float v = 0, i = 0;
    if (!ParseFloat(m_pVoltage->text(), v) || !ParseFloat(m_pCurrent->text(), i)) return false;
    m_panel.m_fVoltage = v;
    m_panel.m_fCurrent = i;
    m_panel.m_strCom = m_pPort->currentText().toStdString();
    m_panel.m_iTypeZJ = m_pMode->currentIndex();
    m_panel.m_iSeleUI = m_pI->isChecked() ? 1 : 0;
    return true;
}

void CZJPowerDlg::OnRead() {
    if (!TakeValues()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    float v = 0, i = 0;
    std::string vt, it;
    int ok = m_panel.ReadUI(m_panel.m_strCom, m_panel.m_iTypeZJ, m_panel.m_strAddress, &v, &i, &vt, &it);
    QApplication::restoreOverrideCursor();
    // After a failed read the previous readings stay on display.
    if (ok) {
        m_pVolRead->setText(QString::fromStdString(vt));
        m_pCurRead->setText(QString::fromStdString(it));
    }
}

void CZJPowerDlg::OnSet() {
    if (!TakeValues()) return;
    if (!m_panel.CheckValue()) {
        // Puts the panel's current values back into the edits before the message appears.
        ShowValues();
        platform::ShowMessage2(StationEnglish(), "设定输入范围错误,请修改!", "Set Range Error!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    CSupplyAdjustDlg box(m_panel, this);
    box.exec();
    // Results 0 (set) and 2 (stopped) both show the texts the worker left; only a failure, 1,
    // keeps the old readings.
    if (box.m_iResult != 1) {
        m_pVolRead->setText(QString::fromStdString(box.m_strVoltage));
        m_pCurRead->setText(QString::fromStdString(box.m_strCurrent));
    }
}

void CZJPowerDlg::OnReset() {
    if (!TakeValues()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_panel.ResetSupply(m_panel.m_strCom, m_panel.m_iTypeZJ, m_panel.m_strAddress);
    QApplication::restoreOverrideCursor();
}

void CZJPowerDlg::OnSpinVoltage(int delta) {
    float v = 0;
    // Stepping starts from the typed number; if the text is not a number, it starts from the
    // panel's last value, and the edit is then overwritten with the result.
    if (ParseFloat(m_pVoltage->text(), v)) m_panel.m_fVoltage = v;
    m_panel.SpinVoltage(delta);
    m_pVoltage->setText(QString::fromStdString(platform::FormatC("%.3f", m_panel.m_fVoltage)));
}

void CZJPowerDlg::OnSpinCurrent(int delta) {
    float i = 0;
    if (ParseFloat(m_pCurrent->text(), i)) m_panel.m_fCurrent = i;
    m_panel.SpinCurrent(delta);
    m_pCurrent->setText(QString::fromStdString(platform::FormatC("%.3f", m_panel.m_fCurrent)));
}

void CZJPowerDlg::reject() {
    // With an invalid number nothing is saved, not even port or mode, but the window still closes.
    if (TakeValues()) m_panel.SaveSettings(m_strProfile);
    QDialog::reject();
}
