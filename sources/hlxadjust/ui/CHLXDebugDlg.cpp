/*
 * Changes the source's address and runs the pulsed-output test, both over the link borrowed from
 * the caller. The address command goes through m_runner, while the test has its own thread inside
 * m_pulse; Busy covers both, so neither starts while the other uses the link. The test's callbacks
 * arrive on its thread and are passed to the user-interface thread, which alone touches the
 * widgets and m_bPulsing. A test ends for the window only when the finished callback has been
 * handled there.
 */
#include "CHLXDebugDlg.h"

#include <AppGlobals.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

#include "HLXComm.h"
#include "HlxSettings.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"
#include "ui/UiThread.h"

using orva::UiText;

// The callbacks use widgets that do not exist yet at this point. That works because they run only
// once a test has been started.
CHLXDebugDlg::CHLXDebugDlg(CHLXComm& comm, QWidget* parent)
    : CommandDialog(parent),
      m_comm(comm),
      m_pulse(comm, HlxPulse::View{
                        [this](int n) { orva::RunOnUiThread(this, [this, n] { m_pCount->setText(QString::number(n)); }); },
                        [this] {
                            orva::RunOnUiThread(this, [this] {
                                // The run reports its end from its own thread, which cannot join
                                // itself, so the join is done here. Controls come back only after
                                // it, when the thread is gone and a new test can start.
                                m_pulse.Join();
                                m_bPulsing = false;
                                EnableControls(false);
                            });
                        },
                    }) {
    setObjectName("133");
    setWindowTitle(UiText("调试", "Debug"));
    m_iNewAddr = HlxProfile().GetInt("Debug", "NewAddr", 60);

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pNewAddr = new QLineEdit(QString::number(m_iNewAddr), this);
    m_pNewAddr->setObjectName("1033");
    m_pChange = new QPushButton(UiText("修改(&M)", "&Modify"), this);
    m_pChange->setObjectName("1037");
    grid->addWidget(new QLabel(UiText("新地址:", "New address:"), this), 0, 0);
    grid->addWidget(m_pNewAddr, 0, 1);
    grid->addWidget(m_pChange, 0, 2);
    grid->addWidget(new QLabel(UiText("注:  请勿随意修改地址码!", "Note:  do not change the address without need!"), this),
                    1, 0, 1, 3);
    m_pOn = new QLineEdit(QString::number(m_iOnMs), this);
    m_pOn->setObjectName("1041");
    m_pOff = new QLineEdit(QString::number(m_iOffMs), this);
    m_pOff->setObjectName("1042");
    grid->addWidget(new QLabel(UiText("开时间(ms)", "On time (ms)"), this), 2, 0);
    grid->addWidget(m_pOn, 2, 1);
    grid->addWidget(new QLabel(UiText("关时间(ms)", "Off time (ms)"), this), 3, 0);
    grid->addWidget(m_pOff, 3, 1);
    m_pCount = new QLabel("0", this);
    m_pCount->setObjectName("1035");
    grid->addWidget(new QLabel(UiText("次数:", "Cycles:"), this), 4, 0);
    grid->addWidget(m_pCount, 4, 1);
    top->addLayout(grid);

    auto* row = new QHBoxLayout;
    m_pStart = new QPushButton(UiText("开始", "Start"), this);
    m_pStart->setObjectName("1043");
    m_pStop = new QPushButton(UiText("停止", "Stop"), this);
    m_pStop->setObjectName("1024");
    m_pExit = new QPushButton(UiText("退出(&E)", "&Exit"), this);
    m_pExit->setObjectName("2");
    for (QPushButton* b : {m_pChange, m_pStart, m_pStop, m_pExit}) b->setAutoDefault(false);
    row->addWidget(m_pStart);
    row->addWidget(m_pStop);
    row->addWidget(m_pExit);
    top->addLayout(row);
    AddHiddenDefault();

    connect(m_pChange, &QPushButton::clicked, this, &CHLXDebugDlg::OnChangeAddress);
    connect(m_pStart, &QPushButton::clicked, this, &CHLXDebugDlg::OnStartPulse);
    connect(m_pStop, &QPushButton::clicked, this, &CHLXDebugDlg::OnStopPulse);
    connect(m_pExit, &QPushButton::clicked, this, &CHLXDebugDlg::reject);
    m_pStop->setEnabled(false);
    // Stop is left out because its state follows the pulse test, not the runner's commands.
    m_runner.SetControls({m_pChange, m_pStart, m_pExit});
}

// Stores the three values together or not at all. The new address is limited to 0 to 99, and each
// time must be at least 1 ms.
bool CHLXDebugDlg::TakeValues() {
    int addr = 0, on = 0, off = 0;
    if (!orva::TakeInt(m_pNewAddr, 0, 99, g_bEnglish, &addr) || !orva::TakeInt(m_pOn, 1, INT_MAX, g_bEnglish, &on) ||
        !orva::TakeInt(m_pOff, 1, INT_MAX, g_bEnglish, &off))
        return false;
    m_iNewAddr = addr, m_iOnMs = on, m_iOffMs = off;
    return true;
}

void CHLXDebugDlg::EnableControls(bool running) {
    // The address cannot change while the test holds the line.
    m_pChange->setEnabled(!running);
    m_pStart->setEnabled(!running);
    m_pExit->setEnabled(!running);
    m_pStop->setEnabled(running);
}

void CHLXDebugDlg::OnChangeAddress() {
    // The slots are public and can be called without a click, so disabled buttons alone would not
    // keep a second operation off the link.
    if (Busy() || !TakeValues()) return;
    if (platform::ShowMessage("确定修改地址码?一般请不要修改仪器地址码?", platform::MsgButtons::OkCancel,
                              platform::MsgIcon::Question) != platform::kIdOk)
        return;
    const int address = m_iNewAddr;
    m_runner.Run([this, address] { return m_comm.CmdChangeAddress(address); },
                 [](int ok) {
                     // The main dialog's address is not changed here, so the message asks the user
                     // to enter the new one there.
                     if (ok) platform::ShowMessage("修改地址码成功,请设定软件中的地址码为新的地址码!");
                 });
}

void CHLXDebugDlg::OnStartPulse() {
    if (Busy() || !TakeValues()) return;
    m_pCount->setText("0");
    // Done before the start, so that the window is already in its running state when the end of
    // even a very short test is handled.
    EnableControls(true);
    m_bPulsing = m_pulse.Start(m_iOnMs, m_iOffMs);
}

// Only raises the stop flag. The other buttons return when the run has ended, which can take a
// whole wait: one of 5000 ms is slept through, while one of 6000 ms notices the flag within about
// 100 ms.
void CHLXDebugDlg::OnStopPulse() {
    m_pulse.Stop();
    m_pStop->setEnabled(false);
}

void CHLXDebugDlg::reject() {
    if (Busy()) return;
    platform::Profile profile = HlxProfile();
    // Writes the last address accepted by TakeValues; text edited since then without Modify or
    // Start is not stored.
    profile.WriteInt("Debug", "NewAddr", m_iNewAddr);
    QDialog::reject();
}
