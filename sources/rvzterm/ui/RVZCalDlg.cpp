/*
 * Lets the user calibrate by hand through buttons that each send one command to the source. The
 * slots check what can be checked on the user-interface thread, then hand the command to Run,
 * which executes it as a job, locks the buttons meanwhile and reports back on the user-interface
 * thread. m_mode follows the commands that succeeded, and it decides which kind of value and range
 * is sent. m_bCommand guards the link: while it is set no second command starts, and a close is
 * put off until the command has ended.
 */
#include "RVZCalDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "TermText.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/UiThread.h"

using rvzterm::T;

namespace {

void Inform(const char* text) { platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Info); }

// The number of a field as the source's own conversion reads it (0 for no number).
double Number(const QLineEdit* e) {
    double v = 0;
    if (platform::ScanC(e->text().toStdString().c_str(), "%lf", &v) != 1) v = 0;
    return v;
}

// The row and col place a button in the grid; column 0 of rows 2 and 3 is left free for the range
// list and the value field, which the constructor adds itself.
struct ButtonSpec {
    const char* id;
    const char* zh;
    const char* en;
    void (CRVZCalDlg::*slot)();
    int row, col;
};
const ButtonSpec kButtons[] = {
    {"1076", "进入电压定标", "Enter voltage cal.", &CRVZCalDlg::OnEnterVoltageCal, 0, 0},
    {"1078", "退出电压定标", "Exit voltage cal.", &CRVZCalDlg::OnExitVoltageCal, 0, 1},
    {"1077", "进入电流定标", "Enter current cal.", &CRVZCalDlg::OnEnterCurrentCal, 1, 0},
    {"1079", "退出电流定标", "Exit current cal.", &CRVZCalDlg::OnExitCurrentCal, 1, 1},
    {"1083", "选量程", "Select range", &CRVZCalDlg::OnSelectRange, 2, 1},
    {"1082", "定标", "Calibrate", &CRVZCalDlg::OnCalibrate, 3, 1},
};

}  // namespace

CRVZCalDlg::CRVZCalDlg(CRVZ1010MComm& link, QWidget* parent) : QDialog(parent), m_link(link) {
    setObjectName("136");
    setWindowTitle(T("RVZ1010M 定标", "RVZ1010M calibration"));
    auto* lay = new QVBoxLayout(this);
    auto* normal = new QGroupBox(T("普通定标", "Calibration"), this);
    auto* g = new QGridLayout(normal);
    for (const ButtonSpec& b : kButtons) {
        auto* button = new QPushButton(T(b.zh, b.en), normal);
        button->setObjectName(b.id);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        g->addWidget(button, b.row, b.col);
    }
    auto* range = new QComboBox(normal);
    range->setObjectName("1080");
    range->addItems({"RANGE 0", "RANGE 1", "RANGE 2"});
    g->addWidget(range, 2, 0);
    auto* value = new QLineEdit(normal);
    value->setObjectName("1081");
    g->addWidget(value, 3, 0);
    lay->addWidget(normal);

    auto* outer = new QGroupBox(T("外部定标", "External current"), this);
    auto* o = new QHBoxLayout(outer);
    auto* current = new QLineEdit(outer);
    current->setObjectName("1094");
    o->addWidget(current);
    o->addWidget(new QLabel("A", outer));
    auto* external = new QPushButton(T("定标", "Calibrate"), outer);
    external->setObjectName("1092");
    external->setAutoDefault(false);
    connect(external, &QPushButton::clicked, this, &CRVZCalDlg::OnExternalCal);
    o->addWidget(external);
    lay->addWidget(outer);

    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(T("确定(&O)", "&OK"), this);
    ok->setObjectName("1");
    auto* cancel = new QPushButton(T("取消(&C)", "&Cancel"), this);
    cancel->setObjectName("2");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);

    // No mode is entered yet, so range and value have nothing to refer to; UpdateButtons enables
    // them once an enter command has succeeded.
    for (const char* id : {"1080", "1081", "1082", "1083"}) findChild<QWidget*>(id)->setEnabled(false);
}

// The command uses the link and this dialog, so the job must have ended before the members go.
// Commands here ignore the stop flag, so the wait can last until the running one returns.
CRVZCalDlg::~CRVZCalDlg() {
    m_jobs.RequestStop();
    m_jobs.Join();
}

// Locks the buttons of the opposite mode while one is entered: with mode 0 (voltage) entered, the
// current buttons 1077 and 1079 go off, and leaving voltage mode turns them on again.
void CRVZCalDlg::UpdateButtons(int mode, bool entered) {
    const char* const other[2][2] = {{"1077", "1079"}, {"1076", "1078"}};
    if (mode == 0 || mode == 1)
        for (const char* id : other[mode]) findChild<QWidget*>(id)->setEnabled(!entered);
    for (const char* id : {"1080", "1081", "1082", "1083"}) findChild<QWidget*>(id)->setEnabled(entered);
}

void CRVZCalDlg::SetBusy(bool busy) {
    // While a command waits for the source, no other can start.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->objectName() == "1" || b->objectName() == "2") continue;
        // The earlier state is kept on the button itself, so that unlocking does not enable one
        // that was off before, such as 1083 outside a mode. OK and Cancel stay usable, because
        // done() can hold a close back.
        if (busy) b->setProperty("enabledBeforeCommand", b->isEnabled());
        b->setEnabled(busy ? false : b->property("enabledBeforeCommand").toBool());
    }
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// A result other than 0 from the command counts as success. The result travels in a shared int,
// which the job writes and the user-interface thread reads only after Join.
void CRVZCalDlg::Run(std::function<int()> command, std::function<void()> succeeded, const char* failure) {
    if (m_bCommand) return;
    m_bCommand = true;
    SetBusy(true);
    auto ok = std::make_shared<int>(0);
    m_jobs.Start([this, command = std::move(command), succeeded = std::move(succeeded), failure, ok](
                     const std::atomic<bool>&) {
        *ok = command();
        orva::RunOnUiThread(this, [this, succeeded, failure, ok] {
            m_jobs.Join();
            m_bCommand = false;
            // The old button states come back before `succeeded` runs; in the other order they
            // would overwrite what UpdateButtons has just set.
            SetBusy(false);
            if (*ok)
                succeeded();
            else
                Inform(failure);
            emit commandEnded();
            // A close asked for during the command is carried out now. m_bCommand is already
            // false, so this time done() goes through.
            if (m_bClosePending) {
                m_bClosePending = false;
                done(m_closeResult);
            }
        });
    });
}

void CRVZCalDlg::SwitchMode(int (CRVZ1010MComm::*command)(), int mode, bool enter) {
    Run([this, command] { return (m_link.*command)(); },
        [this, mode, enter] {
            UpdateButtons(mode, enter);
            // Changed only on success: after a failed command the dialog still shows and uses the
            // former mode.
            m_mode = enter ? mode : -1;
        },
        "失败！");
}

void CRVZCalDlg::OnEnterVoltageCal() { SwitchMode(&CRVZ1010MComm::EnterVoltageCal, 0, true); }
void CRVZCalDlg::OnExitVoltageCal() { SwitchMode(&CRVZ1010MComm::ExitVoltageCal, 0, false); }
void CRVZCalDlg::OnEnterCurrentCal() { SwitchMode(&CRVZ1010MComm::EnterCurrentCal, 1, true); }
void CRVZCalDlg::OnExitCurrentCal() { SwitchMode(&CRVZ1010MComm::ExitCurrentCal, 1, false); }

void CRVZCalDlg::OnSelectRange() {
    const int range = findChild<QComboBox*>("1080")->currentIndex();
    if (range < 0 || m_mode < 0) return;
    // Copied here because the command runs on another thread, which must not read m_mode.
    const int mode = m_mode;
    Run([this, mode, range] { return m_link.SelectCalRange(mode, range); }, [] {}, "量程失败！");
}

void CRVZCalDlg::SendValue(const char* id, int kind, double max, const char* range, const char* failure) {
    const QLineEdit* edit = findChild<QLineEdit*>(id);
    const double v = Number(edit);
    // Written as a negated test so that a NaN, which fails both comparisons, is refused too. For
    // 1081 the limits are 0 and 600: 600 passes, 600.5 does not.
    if (!(v >= 0 && v <= max)) {
        Inform(range);  // refused before any communication
        return;
    }
    // OnCalibrate passes m_mode as the kind, and that is -1 while no mode is entered.
    if (kind < 0) return;
    // The link reformats its own copy; the field keeps what was typed.
    const std::string text = edit->text().toStdString();
    Run([this, kind, text] {
            std::string value = text;
            return m_link.SendCalValue(kind, value);
        },
        [] {}, failure);
}

void CRVZCalDlg::OnCalibrate() { SendValue("1081", m_mode, 600, "标准值范围 0～600", "标准值失败！"); }

void CRVZCalDlg::OnExternalCal() {
    SendValue("1094", rvz::kCalExternal, 500, "外部电流范围 0～500", "外部电流定标失败！");
}

// OK, Cancel and Escape all end here. During a command only the result is remembered; the end of
// the job calls done() again with it.
void CRVZCalDlg::done(int result) {
    if (m_bCommand) {
        m_bClosePending = true;
        m_closeResult = result;
        return;
    }
    QDialog::done(result);
}
