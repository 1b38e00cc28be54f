/*
 * Assembles the main window around the console view and ties its closing to the end of the view's
 * threads. The constructor builds the view, menus and status bar, applies the stored look, and
 * only then lets the view start working. A timer copies the burn-in state into the status pane.
 * Closing is a two-step exchange: a stop request first, then a second close once the view reports
 * that its threads have ended.
 */
#include "CMainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include "CAboutDlg.h"
#include "Looks.h"
#include "platform/profile.h"
#include "rvzconsole/ConsoleText.h"

namespace rvzconsole {
namespace {

QString T(const char* zh, const char* en) { return QString::fromStdString(Text(zh, en)); }

constexpr const char* kLookSection = "Workspace";
constexpr const char* kLookKey = "ApplicationLook";

// The id serves both as the menu command's number and as the look number passed to OnLook.
struct LookCommand {
    int id;
    const char *zh, *en;
};
// The looks the view menu offers.
constexpr LookCommand kLookMenu[] = {
    {207, "Windows XP(&W)", "Windows XP(&W)"},
    {215, "蓝色样式(&B)", "&Blue"},
    {216, "黑色样式(&L)", "B&lack"},
    {217, "银色样式(&S)", "&Silver"},
    {218, "水绿色样式(&A)", "&Aqua"},
};

}  // namespace

CMainFrame::CMainFrame(platform::Profile& profile, ViewContext view, const std::string& title, QWidget* parent)
    : QMainWindow(parent), m_profile(profile) {
    setObjectName("CMainFrame");
    m_nLook = profile.GetInt(kLookSection, kLookKey, kDefaultLook);
    QFont regular;
    regular.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    regular.setPixelSize(12);
    setFont(regular);
    setWindowTitle(QString::fromStdString(title));

    m_pView = new CRVZConsoleView(std::move(view), this);
    setCentralWidget(m_pView);
    BuildMenus();
    m_pInfo = new QLabel(QStringLiteral("FREE"), this);
    m_pInfo->setObjectName(QString::number(kInfoPane));
    m_pInfo->setMinimumWidth(60);
    m_pInfo->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(m_pInfo);
    // The lock-key panes: Qt cannot read the keys' state, so they stay greyed
    // as they are while a key is off.
    const std::pair<const char*, QString> panes[] = {
        {"CAP", T("大写", "CAP")}, {"NUM", T("数字", "NUM")}, {"SCRL", T("滚动", "SCRL")}};
    for (const auto& [pane, text] : panes) {
        auto* l = new QLabel(text, this);
        l->setObjectName(pane);
        l->setEnabled(false);
        statusBar()->addPermanentWidget(l);
    }
    statusBar()->showMessage(T("就绪", "Ready"));
    // Needs the view and the menu actions, since it recolours the one and checks the other. It
    // also writes the look back, so a default taken for a missing entry becomes stored.
    OnLook(m_nLook);

    connect(m_pView, &CRVZConsoleView::threadsEnded, this, &QWidget::close);
    // Queued, so that the view's button handler returns before the close begins.
    connect(m_pView, &CRVZConsoleView::exitRequested, this, &QWidget::close, Qt::QueuedConnection);
    // Starts the view's threads, so the two connections above must already exist for an early end
    // to be heard.
    m_pView->OnInitialUpdate();
    adjustSize();

    m_pInfoTimer = new QTimer(this);
    connect(m_pInfoTimer, &QTimer::timeout, this, &CMainFrame::OnUpdateInfo);
    // The burn-in state is polled four times a second; the direct call after it fills the pane
    // without waiting for the first tick.
    m_pInfoTimer->start(250);
    OnUpdateInfo();
}

CMainFrame::~CMainFrame() = default;

// Gives null for an id that has no menu entry.
QAction* CMainFrame::Command(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenus() {
    QMenu* view = menuBar()->addMenu(T("视图(&V)", "&View"));
    view->setObjectName("viewMenu");
    QAction* status = view->addAction(T("状态栏(&S)", "&Status Bar"));
    status->setObjectName(QString::number(kStatusBarCommand));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    m_commands[kStatusBarCommand] = status;
    QMenu* looks = view->addMenu(T("应用程序外观(&A)", "&Application Look"));
    auto* group = new QActionGroup(this);
    for (const LookCommand& c : kLookMenu) {
        QAction* a = looks->addAction(T(c.zh, c.en));
        a->setObjectName(QString::number(c.id));
        a->setCheckable(true);
        group->addAction(a);
        // triggered comes from a user's choice and not from setChecked, so the setChecked calls in
        // OnLook do not lead back here.
        connect(a, &QAction::triggered, this, [this, id = c.id] { OnLook(id); });
        m_commands[c.id] = a;
    }
    QMenu* help = menuBar()->addMenu(T("帮助(&H)", "&Help"));
    QAction* about = help->addAction(T("关于 RVZConsole(&A)...", "&About RVZConsole..."));
    about->setObjectName(QString::number(kAboutCommand));
    connect(about, &QAction::triggered, this, &CMainFrame::OnAppAbout);
    m_commands[kAboutCommand] = about;
}

// Applies a look to the application palette and the view, then stores it. An id outside the menu,
// such as 205, is applied and stored too, but leaves every look entry unchecked. BuildMenus must
// have run, because the actions are used without a null test.
void CMainFrame::OnLook(int look) {
    m_nLook = look;
    QApplication::setPalette(LookPalette(look));
    m_pView->SetLook(look);
    for (const LookCommand& c : kLookMenu) m_commands[c.id]->setChecked(c.id == look);
    m_profile.WriteInt(kLookSection, kLookKey, look);
    update();
}

void CMainFrame::OnUpdateInfo() {
    const bool on = m_pView->BurnIn();
    m_pInfo->setEnabled(on);
    m_pInfo->setText(on ? QStringLiteral("%1 s").arg(m_pView->Control().BurnInSeconds()) : QStringLiteral("FREE"));
}

// The version is requested before exec and its answer can arrive while the box runs its own event
// loop. The operator may close the box sooner; the guarded pointer is then null and the late
// answer is dropped instead of reaching a destroyed dialog.
void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    m_pAbout = &dlg;
    QPointer<CAboutDlg> box(&dlg);
    m_pView->ReadVersion([box](bool ok, std::string version) {
        if (box) box->SetVersion(ok, version);
    });
    dlg.exec();
    m_pAbout = nullptr;
}

// Repeats RequestClose until it has joined the threads. Events are handled on each pass because a
// thread may need the UI to answer before it can end; the short sleep keeps the loop from using a
// full core.
void CMainFrame::StopView() {
    while (!m_pView->RequestClose()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // The view's threads end first (the source leaves remote control); the
    // frame closes when they report, without waiting for them here.
    if (!m_pView->RequestClose()) {
        e->ignore();
        return;
    }
    m_pInfoTimer->stop();
    e->accept();
}

}  // namespace rvzconsole
