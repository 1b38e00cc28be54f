/*
 * Shows the modal wait dialog and hands its outcome back as an int. The edit fields become a
 * WaitSettings, which a WaitWorker runs with; the worker posts messages to the dialog, whose
 * event() redraws from a snapshot and closes the window on the last message. While the worker
 * runs, the closing buttons just ask it to stop, so the window never goes before the worker has
 * ended. The setting fields stay locked until the password dialog has accepted a password, and
 * that dialog can also change the operator password.
 */
#include "WaitDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"
#include "ui/EventBridge.h"
#include "ui/PlotWidget.h"

namespace plateau {

namespace {
// Both texts must be UTF-8; any nonzero flag selects the English one.
QString T(int english, const char* zh, const char* en) { return QString::fromUtf8(english ? en : zh); }

// The edit fields of both dialogs; the control id is the object name.
enum class EditKind { Normal, ReadOnly, Password };
QLineEdit* MakeEdit(QWidget* parent, const char* id, EditKind kind = EditKind::Normal) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    e->setReadOnly(kind == EditKind::ReadOnly);
    if (kind == EditKind::Password) e->setEchoMode(QLineEdit::Password);
    return e;
}

const char* kExplainZh =
    "光源在球内点亮，软件先监测光源 s分钟，s分钟后开始测试光通量，测试总时间为2分钟，间隔m "
    "sec测试一次，n分钟到了之后，对前面测得的光通量数值进行分析，如最大光通量与最小光通量的波动差异小于 "
    "t%，则判断光源稳定，软件自动进行电光源测试，得出测试报告。如波动大于 "
    "t%，则继续采样一个光通量数据，同时剔除最前面测得的那个光通量数值，再判断波动大小。如此往复，直到判断光源稳定为止。";
}  // namespace

// ---------------------------------------------------------------- password

CPasswordDlg::CPasswordDlg(PlateauState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    const int en = state.english;
    setObjectName(en ? "17003" : "17002");
    setWindowTitle(T(en, "密码", "Password"));
    // The operator password as the password file holds it now, else the default setting.
    m_state.passwords.Load();
    m_pPass = MakeEdit(this, "17019", EditKind::Password);
    m_pNew = MakeEdit(this, "17020", EditKind::Password);
    m_pAffirm = MakeEdit(this, "17021", EditKind::Password);
    auto* ok = new QPushButton(T(en, "确定", "&OK"), this);
    ok->setObjectName("1");
    // OK is the default button and the other two give up auto-default, so Enter checks the
    // password even while Cancel or Modify has the focus.
    ok->setDefault(true);
    auto* cancel = new QPushButton(T(en, "取消", "Cancel"), this);
    cancel->setObjectName("2");
    cancel->setAutoDefault(false);
    m_pModify = new QPushButton(T(en, "修改密码", "Modify"), this);
    m_pModify->setObjectName("17017");
    m_pModify->setAutoDefault(false);
    // Modify stays disabled until the user types in one of the two new-password fields. textEdited
    // reports typing but not setText.
    m_pModify->setEnabled(false);
    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(T(en, "输入密码:", "Password:"), this), 0, 0);
    lay->addWidget(m_pPass, 0, 1);
    lay->addWidget(new QLabel(T(en, "新密码:", "New:"), this), 1, 0);
    lay->addWidget(m_pNew, 1, 1);
    lay->addWidget(new QLabel(T(en, "确定新密码:", "Affirm:"), this), 2, 0);
    lay->addWidget(m_pAffirm, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pModify);
    lay->addLayout(buttons, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPasswordDlg::reject);
    connect(m_pModify, &QPushButton::clicked, this, &CPasswordDlg::OnModify);
    connect(m_pNew, &QLineEdit::textEdited, this, [this] { m_pModify->setEnabled(true); });
    connect(m_pAffirm, &QLineEdit::textEdited, this, [this] { m_pModify->setEnabled(true); });
}

// Changes the operator password without closing the dialog. The tests run in a fixed order: the
// current password from the first field, then equal new entries, then the length. The first one to
// fail shows its message and leaves everything as it was, with Modify still enabled for another
// try.
void CPasswordDlg::OnModify() {
    const int en = m_state.english;
    if (!m_state.passwords.Check(m_pPass->text().toStdString())) {
        platform::ShowMessage2(en, "密码错误!", "Password error!");
        return;
    }
    if (m_pNew->text() != m_pAffirm->text()) {
        platform::ShowMessage2(en, "新密码两次输入错误!", "New Password error!");
        return;
    }
    // The length counts UTF-16 units: "ab" is refused and "abc" passes.
    if (m_pNew->text().size() < 3) {
        platform::ShowMessage2(en, "新密码太短!", "New Password too short!");
        return;
    }
    bool saved = m_state.passwords.ChangeOperator(m_pNew->text().toStdString());
    // Disabled whether or not the file could be written; the next typing in a new-password field
    // enables it again.
    m_pModify->setEnabled(false);
    if (!saved) {
        platform::ShowMessage2(en, "密码文件保存失败, 新密码只在本次运行中有效!",
                               "Can not save the password file; the new password holds until the program ends!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    platform::ShowMessage2(en, "密码已修改!", "New Password is modified");
}

// Closes the dialog on a correct password only. A wrong one shows a message and leaves the dialog
// open, so exec() returns Accepted only after a successful check.
void CPasswordDlg::accept() {
    if (m_state.passwords.Check(m_pPass->text().toStdString())) {
        QDialog::accept();
        return;
    }
    platform::ShowMessage2(m_state.english, "密码错误!", "Password error!");
}

// ---------------------------------------------------------------- wait

CDlgWait::CDlgWait(PlateauState& state, WaitClock* clock, QWidget* parent)
    : QDialog(parent), m_state(state), m_iEnglish(state.english) {
    const int en = m_iEnglish;
    setObjectName(en ? "17001" : "17000");
    setWindowTitle(T(en, "等待稳定", "Wait"));
    m_settings.Load();

    // The callback and its context are copied into the lambda, so the worker does not read the
    // shared state for them, and a callback registered later does not reach this dialog. With no
    // callback each reading returns 0.
    WLS_PhFun fn = state.fn;
    int context = state.context;
    // The worker is created before the controls are set up, because EnableControls() at the end of
    // the constructor asks it whether it is running.
    m_pWorker = std::make_unique<WaitWorker>(
        m_settings, [fn, context](float* v) { return fn ? fn(context, v) : 0; }, state.logDir, en,
        PostTo(this), clock);

    auto label = [&](const char* id, const char* zh, const char* enText) {
        auto* l = new QLabel(T(en, zh, enText), this);
        if (id) l->setObjectName(id);
        return l;
    };
    auto button = [&](const char* id, const char* zh, const char* enText) {
        auto* b = new QPushButton(T(en, zh, enText), this);
        b->setObjectName(id);
        b->setAutoDefault(false);
        return b;
    };
    m_pPre = MakeEdit(this, "17000");
    m_pInterval = MakeEdit(this, "17001");
    m_pOkTime = MakeEdit(this, "17002");
    m_pLimit = MakeEdit(this, "17003");
    m_pStatus = MakeEdit(this, "17015", EditKind::ReadOnly);
    m_pLogPath = MakeEdit(this, "17016", EditKind::ReadOnly);
    m_pType = new QComboBox(this);
    m_pType->setObjectName("17005");
    m_pType->addItems({T(en, "直接稳定一定时间", "Only Wait"), T(en, "预稳定后判定", "Preheat and Wait Stable")});
    m_pDefP = new QComboBox(this);
    m_pDefP->setObjectName("17022");
    // The order of the four formulas is the value of m_iDefP, 0 to 3. With MAX 103, AVG 100 and
    // MIN 98 they give 3, 5, about 3.06 and about 5.10 percent. New entries need the clamp in
    // ShowFields() widened.
    m_pDefP->addItems({"p = max(MAX-AVG, AVG-MIN) * 100/AVG", "p = (MAX-MIN) * 100/AVG",
                       "p = max(MAX-AVG, AVG-MIN) * 100/MIN", "p = (MAX-MIN) * 100/MIN"});
    m_pList = new QPlainTextEdit(this);
    m_pList->setObjectName("17009");
    m_pList->setReadOnly(true);
    m_pList->setMinimumWidth(200);
    m_pPlot = new orva::PlotWidget(this);
    m_pPlot->setObjectName("17004");
    m_pPlot->SetAxisTitles(T(en, "时间(分钟)", "Time(min)"), QString());
    m_pPlot->setMinimumSize(420, 260);
    m_pLabelPre = label("17011", "预稳定时间(分钟):", "Preheat(min):");
    m_pLabelInterval = label("17012", "预稳定后测试间隔(秒):", "Interval(sec):");
    m_pLabelOkTime = label("17013", "稳定判定周期(分):", "Calc p Cycle(min):");
    m_pLabelLimit = label("17014", "最大波动 p 小于(%):", "p less than(%):");
    m_pExplain = label("17010", kExplainZh, "");
    m_pExplain->setWordWrap(true);
    m_pStart = button("17006", "开始稳定(&S)", "Start");
    m_pGo = button("17007", "直接进入(&G)", "Go");
    m_pModifySet = button("17017", "修改设置", "Modify Set");
    m_pOk = button("1", "确定", "OK");
    m_pCancel = button("2", "取消(&C)", "Cancel");

    auto* settings = new QGridLayout;
    settings->addWidget(label(nullptr, "稳定方法:", "Type:"), 0, 0);
    settings->addWidget(m_pType, 0, 1);
    settings->addWidget(m_pLabelPre, 1, 0);
    settings->addWidget(m_pPre, 1, 1);
    settings->addWidget(m_pLabelInterval, 2, 0);
    settings->addWidget(m_pInterval, 2, 1);
    settings->addWidget(m_pLabelOkTime, 3, 0);
    settings->addWidget(m_pOkTime, 3, 1);
    settings->addWidget(m_pLabelLimit, 4, 0);
    settings->addWidget(m_pLimit, 4, 1);
    settings->addWidget(label(nullptr, "最大波动 p 定义:", "Define p:"), 5, 0);
    settings->addWidget(m_pDefP, 5, 1);
    settings->addWidget(m_pExplain, 6, 0, 1, 2);
    settings->setRowStretch(7, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pPlot, 1);
    top->addWidget(m_pList);
    top->addLayout(settings);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pStatus, 1);
    buttons->addWidget(m_pStart);
    buttons->addWidget(m_pGo);
    buttons->addWidget(m_pModifySet);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(m_pLogPath);
    lay->addLayout(buttons);
    m_pExplain->setMaximumWidth(330);

    // activated comes from a choice by the user and not from setCurrentIndex(), so ShowFields()
    // does not trigger this handler.
    connect(m_pType, &QComboBox::activated, this, [this] {
        TakeFields();
        // TakeFields() changes nothing when an edit field is out of range, so the type is stored
        // here once more. The enabled fields then follow the choice even if another field holds a
        // bad number.
        m_settings.m_iType = m_pType->currentIndex();
        EnableControls();
    });
    connect(m_pStart, &QPushButton::clicked, this, &CDlgWait::OnStart);
    connect(m_pGo, &QPushButton::clicked, this, &CDlgWait::OnGo);
    connect(m_pModifySet, &QPushButton::clicked, this, &CDlgWait::OnModifySet);
    connect(m_pOk, &QPushButton::clicked, this, &CDlgWait::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgWait::reject);
    // The password dialog sits behind a function object, so OnModifySet() needs only a yes or no
    // and the source of the answer can be exchanged.
    m_askPassword = [this] {
        CPasswordDlg dlg(m_state, this);
        return dlg.exec() == QDialog::Accepted;
    };

    ShowFields();
    EnableControls();
}

CDlgWait::~CDlgWait() {
    // The worker posts to this object: it must be gone before the object is.
    m_pWorker->RequestStop();
    m_pWorker->Join();
    // This has to follow the join: until the worker has ended it can still post, and a message
    // left in the queue would be meant for a destroyed dialog.
    QCoreApplication::removePostedEvents(this, PlatformEvent::Id());
}

// Writes the settings into the controls, replacing whatever the user has typed. The two indexes
// are clamped because a combo box given an index outside its list shows no choice: a stored
// m_iDefP of 7 selects entry 3, and -1 selects entry 0. m_settings itself is not changed.
void CDlgWait::ShowFields() {
    m_pPre->setText(orva::FormatG(m_settings.m_fPreTimeMin));
    m_pInterval->setText(orva::FormatG(m_settings.m_fIntervalSec));
    m_pOkTime->setText(orva::FormatG(m_settings.m_fOkTimeMin));
    m_pLimit->setText(orva::FormatG(m_settings.m_fLimitChange));
    m_pType->setCurrentIndex(std::clamp(m_settings.m_iType, 0, 1));
    m_pDefP->setCurrentIndex(std::clamp(m_settings.m_iDefP, 0, 3));
}

// Reads the controls into m_settings, all or nothing. The values go into a copy first, and the
// first field outside its range ends the call with false, so m_settings never holds a mix of old
// and new values. The limits are 0 to 60 minutes of preheating, 2 to 60 seconds between readings,
// 0.1 to 10 minutes for the judging period and 0.1 to 10 percent for the fluctuation.
bool CDlgWait::TakeFields() {
    WaitSettings s = m_settings;
    const int en = m_iEnglish;
    if (!orva::TakeFloat(m_pPre, 0, 60, en, &s.m_fPreTimeMin) ||
        !orva::TakeFloat(m_pInterval, 2, 60, en, &s.m_fIntervalSec) ||
        !orva::TakeFloat(m_pOkTime, 0.1, 10, en, &s.m_fOkTimeMin) ||
        !orva::TakeFloat(m_pLimit, 0.1, 10, en, &s.m_fLimitChange))
        return false;
    s.m_iType = m_pType->currentIndex();
    s.m_iDefP = m_pDefP->currentIndex();
    m_settings = s;
    return true;
}

// Derives the state of the controls from three things: whether the worker runs, whether the
// password was given, and the stored type. It must be called after a change to any of them. Type 0
// just waits for a time, so the fields for judging stability are enabled for type 1 alone.
void CDlgWait::EnableControls() {
    const bool running = m_pWorker->Running();
    const bool stable = m_settings.m_iType == 1;
    const bool editable = m_bUnlocked && !running;
    m_pModifySet->setEnabled(!running);
    // Start does not depend on the password: a locked dialog can still run with the settings it
    // shows.
    m_pStart->setEnabled(!running);
    m_pType->setEnabled(editable);
    m_pPre->setEnabled(editable);
    m_pDefP->setEnabled(editable && stable);
    m_pInterval->setEnabled(editable && stable);
    m_pOkTime->setEnabled(editable && stable);
    m_pLimit->setEnabled(editable && stable);
    m_pLabelPre->setEnabled(true);
    m_pLabelInterval->setEnabled(stable);
    m_pLabelOkTime->setEnabled(stable);
    m_pLabelLimit->setEnabled(stable);
    m_pExplain->setVisible(stable);
}

// Rebuilds the plot, the list and the two status lines from one snapshot, so they all show the
// same moment. The whole list is rebuilt for every message, not extended by the new reading.
void CDlgWait::Redraw() {
    WaitSnapshot s = m_pWorker->Snapshot();
    QVector<QPointF> pts;
    QString text;
    pts.reserve(int(s.value.size()));
    for (size_t i = 0; i < s.value.size(); i++) {
        // Times are kept in seconds and plotted in minutes: a reading at 90 s is drawn at 1.5.
        pts.append({s.time[i] / 60.0, s.value[i]});
        text += QString::fromStdString(platform::FormatC("%8.0fsec   %.4g\r\n", double(s.time[i]), double(s.value[i])));
    }
    m_pPlot->SetPoints(pts);
    m_pPlot->AutoScale();
    // The fixed ranges must come after AutoScale(), which would otherwise replace them. The Y axis
    // starts at 0 and leaves a fifth of headroom: a maximum of 50 gives 0 to 60.
    m_pPlot->SetYRange(0, 1.2 * s.maxValue);
    const double first = s.time.empty() ? 0 : s.time.front() / 60.0;
    const double span = s.time.empty() ? 0 : (s.time.back() - s.time.front()) / 60.0;
    // The X axis covers at least one minute, so a single reading does not give an empty range.
    // Readings from 30 s to 60 s give 0.5 to 1.5; with no readings it is 0 to 1.
    m_pPlot->SetXRange(first, first + std::max(1.0, span));
    m_pList->setPlainText(text);
    // Setting the text moves the view back to the top, so the list is scrolled down to the newest
    // reading again.
    m_pList->verticalScrollBar()->setValue(m_pList->verticalScrollBar()->maximum());
    m_pStatus->setText(QString::fromStdString(s.status));
    m_pLogPath->setText(QString::fromStdString(s.logPath));
}

// Starts a run only if none is going and all fields are in range. The settings are saved before
// the worker gets them, and EnableControls() comes last so that it sees the worker running.
void CDlgWait::OnStart() {
    if (m_pWorker->Running() || !TakeFields()) return;
    m_settings.Save();
    m_pStatus->clear();
    m_pWorker->Start(m_settings);
    EnableControls();
}

// Skips the rest of the wait and hands 1 to the worker as the result. With no run going the dialog
// closes here. During a run it stays open until the worker's last message reaches event().
void CDlgWait::OnGo() {
    if (!m_pWorker->Running()) {
        m_pWorker->RequestStop(1);
        m_bEnding = true;
        done(QDialog::Accepted);
        return;
    }
    m_pWorker->RequestStop(1);
}

// Cancel, Escape and the window's close button all come here. It works like OnGo() but hands over
// 0.
void CDlgWait::reject() {
    if (!m_pWorker->Running()) {
        m_pWorker->RequestStop(0);
        m_bEnding = true;
        QDialog::reject();
        return;
    }
    m_pWorker->RequestStop(0);
}

void CDlgWait::accept() {
    if (m_pWorker->Running()) {
        // Never end under a running worker: ask it to stop, keep the result as it
        // stands, and end with the worker's last message.
        m_pWorker->RequestStop();
        return;
    }
    // With a field out of range OK does not close the dialog. The values taken here are not
    // written to disk; OnStart() does that.
    if (!TakeFields()) return;
    m_bEnding = true;
    QDialog::accept();
}

void CDlgWait::closeEvent(QCloseEvent* e) {
    // The event is always ignored, so Qt does not close the window by itself. reject() hides it
    // when no worker runs and otherwise waits for the worker to end.
    e->ignore();
    reject();
}

void CDlgWait::OnModifySet() {
    // Typed values are taken over before the password is asked, because ShowFields() below
    // rewrites the fields. If one of them is out of range, none is taken, and the fields return to
    // the last valid settings.
    TakeFields();
    if (m_askPassword && m_askPassword()) {
        // The unlocking lasts as long as this dialog object; a run disables the fields but does
        // not lock them again.
        m_bUnlocked = true;
        EnableControls();
        ShowFields();
    }
}

// Receives the worker's messages in the dialog's own thread, where widgets may be touched. A
// message other than kNewReading counts as the end of the run.
bool CDlgWait::event(QEvent* e) {
    if (e->type() == PlatformEvent::Id() && static_cast<PlatformEvent*>(e)->event.message == kWaitMessage) {
        const auto w = static_cast<PlatformEvent*>(e)->event.wParam;
        if (w == kNewReading) {
            Redraw();
        } else {
            // The join comes first, so that the final redraw and EnableControls() see a worker
            // that has ended.
            m_pWorker->Join();
            Redraw();
            EnableControls();
            m_bEnding = true;
            // done() is used in place of accept(), which would read the fields again and could
            // refuse to close.
            QDialog::done(m_pWorker->Result() ? QDialog::Accepted : QDialog::Rejected);
        }
        return true;
    }
    return QDialog::event(e);
}

}  // namespace plateau

// The application object must exist before the first widget is created. The message sink is
// declared before the dialog and is therefore destroyed after it, so messages shown while the
// dialog closes still find it.
extern "C" int PlateauUi_RunWait() {
    orva::EnsureApplication();
    orva::QtMessageSinkScope sink;
    plateau::CDlgWait dlg(plateau::Plateau_State());
    dlg.exec();
    // The return value is the worker's result, not the code from exec().
    return dlg.Result();
}
