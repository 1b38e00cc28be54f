/*
 * Builds the main window, starts the instrument and links the command table to menus, tool buttons
 * and keys. Create runs the start in a fixed order, and a failed or cancelled step ends it. Menus,
 * buttons and shortcuts share one QAction per command id, and their clicks go through SendCommand,
 * which checks the command's update rule before running its handler. A timer and the opening of a
 * menu refresh the actions. Events from the core arrive in event, which passes them to the
 * subscribers, and closing is refused while a test runs.
 */
#include "MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "AppGlobals.h"
#include "CommMode.h"
#include "CommModeDlg.h"
#include "ExTestBoxDlg.h"
#include "IntegrationBar.h"
#include "LedTempCtrl.h"
#include "MainStatusBar.h"
#include "ShellGlobals.h"
#include "ShellPictures.h"
#include "SpecEngine.h"
#include "StartupFiles.h"
#include "StatusDlgBar.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/ColorLabel.h"
#include "ui/EventBridge.h"
#include "ui/SplashWindow.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
// A QPointer, so MainFrame() gives null by itself once the window is destroyed.
QPointer<CMainFrame> g_pMainFrame;
constexpr int kIdleMs = 250;
// Recent files take ids from here upwards; UpdateMenu uses the value as the limit for table
// commands.
constexpr int kFirstRecentFile = 57616;
}  // namespace

CMainFrame* MainFrame() { return g_pMainFrame.data(); }

CMainFrame::StartHooks& CMainFrame::Hooks() {
    // Optional replacements for the start dialog and the splash pause; an empty one means the
    // normal behaviour.
    static StartHooks hooks;
    return hooks;
}

CMainFrame::CMainFrame(CVesmarDoc& doc, QWidget* parent) : QMainWindow(parent), m_doc(doc) {
    setObjectName(QStringLiteral("CMainFrame"));
    // Loaded before Create, which needs the stored row height and the visibility of the result
    // bar.
    LoadFrameSettings(m_layout, g_SpecEngine, g_strAppPath);
}

CMainFrame::~CMainFrame() {
    // The core's events go nowhere once the frame is gone.
    if (g_pMainFrame == this) platform::SetEventSink(nullptr);
    CMX100LEDTMP_Factory::ReleaseInstance();
    CloseExTestBox();
    // A start that failed or was cancelled must not overwrite the stored settings with a
    // half-built state.
    if (!m_bStarted) return;
    // The splitter is a child widget and is deleted only by the base class destructor, so its
    // sizes can still be read here.
    if (m_pSplitter && !m_pSplitter->sizes().isEmpty()) m_layout.cyCardRow = m_pSplitter->sizes().front();
    const int plFluxCount = FluxLists().plFluxCount ? FluxLists().plFluxCount() : 0;
    SaveFrameSettings(m_layout, g_SpecEngine, g_strAppPath, plFluxCount, m_refused);
}

CMainFrame::CreateResult CMainFrame::Create() {
    QApplication::setWindowIcon(ProgramIcon());
    UpdateTitle();
    if (!CreateClient()) return CreateResult::Failed;
    if (!CreateToolBarAndStatusBar()) return CreateResult::Failed;
    setDockOptions(AnimatedDocks | AllowNestedDocks | AllowTabbedDocks);
    // From here on core events reach this window, so the start steps below can already report
    // status.
    g_pMainFrame = this;
    RouteEventsTo(this);
    m_pSplitter->setSizes({m_layout.cyCardRow, 400});

    LoadStartupFiles(
        g_SpecEngine, g_strAppPath,
        [this] {
            CExTestBoxDlg* box = ShowExTestBox(nullptr, OpenAppProfile().Path());
            // If the callback runs again for the same box, the unique connection keeps each
            // command from being sent twice.
            connect(box, &CExTestBoxDlg::commandRequested, this, &CMainFrame::SendCommand, Qt::UniqueConnection);
        },
        m_refused);

    // The transport must be chosen before the spectrometer is opened on the next line; Cancel ends
    // the start without touching the device.
    if (!ChooseCommMode()) return CreateResult::Cancelled;
    g_SpecEngine.OpenSpectrometer();
    g_SpecEngine.SetCooler(1);

    // Comes after the toolbar on purpose: BuildMenu also removes the tool buttons of commands that
    // turn out not to be present.
    BuildMenu();
    CreateResultBars();
    CreateIntegrationBar();
    CreateStatusDlgBar();
    RunFrameHooks(FrameStage::BarsCreated, *this);

    InitColourLibraries(g_strAppPath, g_bEnglish);
    LoadCalibrationLists(g_strAppPath, m_refused);

    CSplashWindow::ShowSplash(this, SplashPicture());
    // Holds the start for 500 ms so that the splash can be seen. The local event loop keeps the
    // window painting and handling events meanwhile.
    if (Hooks().pause) {
        Hooks().pause(500);
    } else {
        QEventLoop wait;
        QTimer::singleShot(500, &wait, &QEventLoop::quit);
        wait.exec();
    }
    LoadWideBandTables(g_SpecEngine);
    QTimer::singleShot(100, this, &CMainFrame::OnLogoTimer);
    LoadStrayLightMatrices(g_SpecEngine);

    // Only from this point does the destructor save the settings.
    m_bStarted = true;
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::OnIdle);
    idle->start(kIdleMs);
    setAcceptDrops(true);
    RunFrameHooks(FrameStage::StartupDone, *this);
    return CreateResult::Ok;
}

bool CMainFrame::CreateClient() {
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("Splitter"));
    static const char* const kNames[2] = {"CTenView", "CVesmarView"};
    for (int row = 0; row < 2; ++row) {
        QWidget* view = nullptr;
        // A registered factory makes the row's view. Without one the row gets a blank widget, but
        // a factory that returns null makes the whole start fail.
        if (const ViewFactory* make = FindViewFactory(SplitterRow(row))) {
            view = (*make)(*this, m_pSplitter);
        } else {
            // The row's place until its view is built.
            view = new QWidget(m_pSplitter);
            view->setObjectName(QString::fromLatin1(kNames[row]));
            view->setAutoFillBackground(true);
            view->setBackgroundRole(QPalette::Base);
        }
        if (!view) {
            delete m_pSplitter;
            m_pSplitter = nullptr;
            return false;
        }
        m_pSplitter->addWidget(view);
        m_pViews[row] = view;
    }
    // Row 0 keeps its height when the window grows.
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_pSplitter);
    return true;
}

bool CMainFrame::CreateToolBarAndStatusBar() {
    m_pToolBar = new QToolBar(UiText("工具栏", "Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("128"));
    m_pToolBar->setIconSize(QSize(16, 16));
    int last = -1;
    for (const CommandEntry& e : CommandTable::Instance().ToolbarCommands()) {
        // A gap of more than ten places starts a new group of buttons.
        if (last >= 0 && e.toolbar - last > 10) m_pToolBar->addSeparator();
        last = e.toolbar;
        m_pToolBar->addAction(EnsureAction(e));
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    m_pStatusBar = new CMainStatusBar(this);
    setStatusBar(m_pStatusBar);
    return true;
}

// Sets the mode and port in one of three ways, then selects the transport once for all of them.
// False means that the operator cancelled, and the globals are then left unchanged.
bool CMainFrame::ChooseCommMode() {
    switch (ChooseCommModeStep(g_bHideCommModeDlg, g_SpecEngine.m_iBaudRate)) {
        case CommModeStep::AskOperator: {
            CCommModeDlg dlg(this);
            dlg.m_bHide = g_bHideCommModeDlg;
            if (ExecStartDialog(dlg) != QDialog::Accepted) return false;
            g_iCommMode = dlg.m_iMode;
            g_strCommPort = dlg.m_strPort;
            g_bHideCommModeDlg = dlg.m_bHide;
            break;
        }
        case CommModeStep::Usb:
            g_iCommMode = 0;
            g_strCommPort.clear();
            break;
        case CommModeStep::Stored: {
            // Not asked: the choice stored with "do not show again", so a
            // serial head is reached on its port.
            CommModeSettings stored;
            stored.Load(OpenAppProfile());
            g_iCommMode = stored.mode;
            // Mode 0 takes no port, so a port left over in the profile is ignored.
            g_strCommPort = stored.mode ? stored.port : std::string();
            break;
        }
    }
    SelectHeadTransport(g_iCommMode, g_strCommPort, g_SpecEngine.m_iBaudRate);
    return true;
}

int CMainFrame::ExecStartDialog(QDialog& dialog) {
    // The hook, if set, answers in place of the modal dialog.
    return Hooks().execDialog ? Hooks().execDialog(dialog) : dialog.exec();
}

QAction* CMainFrame::EnsureAction(const CommandEntry& e) {
    // One action per id: the toolbar and the menu get the same object, so enabling or checking it
    // shows in both places.
    auto it = m_actions.find(e.id);
    if (it != m_actions.end()) return it->second;
    // Falls back from English to Chinese text, and to the bare id when the command has no text.
    auto* a = new QAction(CommandIcon(e.icon), e.zh ? UiText(e.zh, e.en ? e.en : e.zh) : QString::number(e.id), this);
    // The id is kept as the object name; UpdateMenu and OnIdle read it back from there.
    a->setObjectName(QString::number(e.id));
    if (e.key) {
        a->setShortcut(QKeySequence(QString::fromLatin1(e.key)));
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setCheckable(e.checkable);
    const int id = e.id;
    // The id is captured, not the entry: e is a reference that may not outlive this call.
    connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
    addAction(a);  // its key works whatever bar or menu shows it
    m_actions[id] = a;
    return a;
}

void CMainFrame::BuildMenu() {
    CommandTable& table = CommandTable::Instance();
    QMenuBar* bar = menuBar();
    // Clearing the bar and m_menus first lets the menu be built again, while the actions in
    // m_actions are reused.
    bar->clear();
    m_menus.clear();
    std::vector<int> placed;
    for (const MenuDef& def : table.Menus()) {
        QMenu* menu = bar->addMenu(UiText(def.zh, def.en));
        menu->setObjectName(QString::fromLatin1(def.key));
        m_menus[def.key] = menu;
        const bool file = std::string(def.key) == "file";
        for (const CommandEntry& e : table.MenuCommands(def.key)) {
            if (e.present && !e.present(*this)) continue;
            if (file && e.id == 57665) m_pRecentMenuAnchor = menu;  // the recent files go above Exit
            // No separator at the top of a menu, even if the commands that would stand above it
            // are not present.
            if (e.separatorBefore && !menu->isEmpty()) menu->addSeparator();
            menu->addAction(EnsureAction(e));
            placed.push_back(e.id);
        }
        // The states are worked out when the menu opens, so they need no upkeep while it is
        // closed.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    }
    // Keys of commands without a menu entry; commands that are not present
    // lose their tool button and key too.
    for (int id : table.Ids()) {
        CommandEntry e;
        table.Find(id, &e);
        const bool present = !e.present || e.present(*this);
        if (!present) {
            auto it = m_actions.find(id);
            if (it != m_actions.end()) {
                // Deleting the action also takes it off the toolbar and the window; the map entry
                // must go with it, or Action would return a dangling pointer.
                delete it->second;
                m_actions.erase(it);
            }
        } else if (!e.menu && e.key) {
            EnsureAction(e);
        }
    }
}

QMenu* CMainFrame::Menu(const char* key) const {
    auto it = m_menus.find(key);
    return it == m_menus.end() ? nullptr : it->second;
}

QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Asks the command's rule for its current state. An unknown id, or a command without a rule, gets
// the default CommandUi.
CommandUi CMainFrame::QueryCommand(int id) {
    CommandUi ui;
    CommandEntry e;
    if (CommandTable::Instance().Find(id, &e) && e.update) e.update(*this, ui);
    return ui;
}

void CMainFrame::ApplyUi(QAction* action, const CommandUi& ui) {
    action->setEnabled(ui.enabled);
    // An empty text keeps the action's label; the checked state is applied only to checkable
    // actions.
    if (action->isCheckable()) action->setChecked(ui.checked);
    if (!ui.text.empty()) action->setText(QString::fromStdString(ui.text));
}

void CMainFrame::SendCommand(int id) {
    CommandEntry e;
    if (!CommandTable::Instance().Find(id, &e)) return;
    // The rule is asked again at the moment of the click, because the button's look may be up to
    // 250 ms old.
    const CommandUi ui = QueryCommand(id);
    if (ui.enabled) {
        if (e.handler)
            e.handler(*this);
        else
            ShowPageNotAvailable();
    }
    // A checkable entry shows its rule's state, not the click's.
    if (QAction* a = Action(id)) ApplyUi(a, QueryCommand(id));
}

void CMainFrame::UpdateMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        bool ok = false;
        const int id = a->objectName().toInt(&ok);
        // Separators have no number as a name and are skipped. Ids from 57616 up, which include
        // the recent files and Exit (57665), have no rule applied here.
        if (ok && id < kFirstRecentFile) ApplyUi(a, QueryCommand(id));
    }
    if (menu == m_pRecentMenuAnchor) FillRecentFiles(menu);
}

// Rebuilds the recent file entries each time the menu opens: the old ones are removed and deleted,
// then the current list is inserted above Exit.
void CMainFrame::FillRecentFiles(QMenu* menu) {
    for (QAction* a : m_recentActions) {
        menu->removeAction(a);
        delete a;
    }
    m_recentActions.clear();
    QAction* exit = Action(57665);
    const std::vector<std::string>& files = CVesmarApp::Instance().RecentFiles().Files();
    for (size_t i = 0; i < files.size(); ++i) {
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])), menu);
        a->setObjectName(QString::number(kFirstRecentFile + int(i)));
        // A copy for the lambda, since the list of recent files may change before or during the
        // opening.
        const std::string path = files[i];
        connect(a, &QAction::triggered, this, [path] { CVesmarApp::Instance().OpenDocumentFile(path); });
        menu->insertAction(exit, a);
        m_recentActions.push_back(a);
    }
    // The separator is remembered with the entries, so the next rebuild removes it too.
    if (!files.empty()) m_recentActions.push_back(menu->insertSeparator(exit));
}

// Runs every 250 ms and brings buttons and status panes in line with the program's state, so code
// that changes the state need not notify the toolbar.
void CMainFrame::OnIdle() {
    if (m_pToolBar)
        for (QAction* a : m_pToolBar->actions()) {
            bool ok = false;
            const int id = a->objectName().toInt(&ok);
            if (ok) ApplyUi(a, QueryCommand(id));
        }
    if (m_pStatusBar) m_pStatusBar->UpdatePanes();
}

void CMainFrame::CreateResultBars() {
    m_pCIEBar = new QDockWidget(QStringLiteral("CIE and SDCM Bar"), this);
    m_pCIEBar->setObjectName(QStringLiteral("123"));
    m_pTabs = new QTabWidget(m_pCIEBar);
    m_pTabs->setObjectName(QStringLiteral("125"));
    m_pTabs->setMinimumSize(100, 100);
    // One icon per tab, in the order of kResultPanes; both must be changed together.
    static const int kTabIcons[kResultPaneCount] = {147, 146, 184, 150, 0};
    for (int i = 0; i < kResultPaneCount; ++i) {
        const ResultPaneDef& def = kResultPanes[i];
        QWidget* pane = nullptr;
        if (const PaneFactory* make = FindPaneFactory(i)) pane = (*make)(*this, m_pTabs);
        // An empty widget holds the place of a pane that has no factory or whose factory gave
        // null, so tab indexes stay equal to those of kResultPanes.
        if (!pane) pane = new QWidget(m_pTabs);
        // This replaces any name the factory gave the pane.
        pane->setObjectName(QString::number(def.dialogId));
        m_pTabs->addTab(pane, PaneIcon(kTabIcons[i]), UiText(def.zh, def.en));
    }
    m_pCIEBar->setWidget(m_pTabs);

    m_pParamBar = new QDockWidget(QStringLiteral("Parameters Bar"), this);
    m_pParamBar->setObjectName(QStringLiteral("124"));
    m_pTree = new QTreeWidget(m_pParamBar);
    m_pTree->setObjectName(QStringLiteral("100"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pTree->setMouseTracking(true);  // hot tracking
    m_pTree->setIconSize(QSize(16, 16));
    QPalette pal = m_pTree->palette();
    pal.setColor(QPalette::Base, QColor(232, 255, 255));
    pal.setColor(QPalette::Text, QColor(128, 0, 64));
    m_pTree->setPalette(pal);
    m_treeImages = TreeImages();
    m_pParamBar->setWidget(m_pTree);

    for (QDockWidget* bar : {m_pCIEBar, m_pParamBar}) {
        bar->setAllowedAreas(Qt::AllDockWidgetAreas);
        bar->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                         QDockWidget::DockWidgetFloatable);
    }
    addDockWidget(Qt::RightDockWidgetArea, m_pCIEBar);
    splitDockWidget(m_pCIEBar, m_pParamBar, Qt::Vertical);
    resizeDocks({m_pCIEBar}, {250}, Qt::Horizontal);
    resizeDocks({m_pCIEBar, m_pParamBar}, {300, 100}, Qt::Vertical);
    // Hidden only after docking, so the bar has its place and size when it is shown later.
    if (!m_layout.showCIEBar) m_pCIEBar->hide();
}

void CMainFrame::CreateIntegrationBar() {
    m_pIntegrationBar = new CIntegrationBar(m_doc, this);
    addToolBar(Qt::TopToolBarArea, m_pIntegrationBar);
}

void CMainFrame::CreateStatusDlgBar() {
    m_pStatusDlgBar = new CStatusDlgBar(this);
    addToolBar(Qt::TopToolBarArea, m_pStatusDlgBar);
    uint32_t colour = 0;
    CurrentStatusText(&colour);
    // The colour is packed with red in the lowest byte: 0x0080FF gives red 255, green 128 and blue
    // 0.
    m_pStatusDlgBar->Label()->SetTextColor(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    PostStatusText("", 1, OrvaRGB(255, 0, 0));
}

void CMainFrame::UpdateIntegrationBar(int item) {
    if (m_pIntegrationBar) m_pIntegrationBar->Update(item);
}

CColorLabel* CMainFrame::StatusLabel() const { return m_pStatusDlgBar ? m_pStatusDlgBar->Label() : nullptr; }

QWidget* CMainFrame::View(SplitterRow row) const { return m_pViews[int(row)]; }

QWidget* CMainFrame::ResultPane(int index) const {
    // Null for an index out of range, or before the tabs exist.
    return m_pTabs && index >= 0 && index < m_pTabs->count() ? m_pTabs->widget(index) : nullptr;
}

void CMainFrame::OnStatusText() {
    // The text and its colour as one pair, taken under the status lock.
    uint32_t colour = 0;
    const std::string text = CurrentStatusText(&colour);
    if (CColorLabel* label = StatusLabel()) {
        label->setText(QString::fromStdString(text));
        label->SetTextColor(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    }
}

void CMainFrame::OnLogoTimer() {
    if (m_pStatusBar) m_pStatusBar->AddLogoPane();
}

void CMainFrame::Subscribe(int message, QObject* receiver, EventHandler handler) {
    // The receiver is held weakly: a subscription ends by itself when the object is destroyed, so
    // there is no call to unsubscribe.
    m_subscriptions.push_back({message, QPointer<QObject>(receiver), std::move(handler)});
}

bool CMainFrame::event(QEvent* e) {
    if (e->type() != PlatformEvent::Id()) return QMainWindow::event(e);
    const platform::Event& ev = static_cast<PlatformEvent*>(e)->event;
    // The status label is brought up to date before the subscribers run.
    if (ev.message == platform::kMsgStatusText) OnStatusText();
    m_subscriptions.erase(std::remove_if(m_subscriptions.begin(), m_subscriptions.end(),
                                         [](const Subscription& s) { return !s.receiver; }),
                          m_subscriptions.end());
    const auto subscriptions = m_subscriptions;  // a handler may subscribe
    for (const Subscription& s : subscriptions)
        if (s.message == ev.message && s.receiver) s.handler(ev);
    return true;
}

void CMainFrame::UpdateTitle() {
    const std::string title = m_doc.GetTitle();
    setWindowTitle((title.empty() ? UiText("无标题", "Untitled") : QString::fromStdString(title)) + " - " +
                   UiText(kProgramTitleZh, kProgramTitleEn));
}

// True means that the caller may go on: nothing was changed, the user chose not to save, or the
// save succeeded. Cancel, an empty file name and a failed save give false.
bool CMainFrame::SaveModified() {
    if (!m_doc.IsModified()) return true;
    const std::string name = m_doc.GetTitle().empty() ? UiText("无标题", "Untitled").toStdString() : m_doc.GetTitle();
    const int answer = platform::ShowMessage2(g_bEnglish, "是否保存对 " + name + " 的更改?", "Save changes to " + name + "?",
                                              platform::MsgButtons::YesNoCancel, platform::MsgIcon::Question);
    if (answer == platform::kIdCancel) return false;
    if (answer != platform::kIdYes) return true;
    std::string path = m_doc.GetPathName();
    if (path.empty()) {
        path = QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(g_strAppPath),
                                            UiText("Orvalux 文件 (*.orva)", "Orvalux Files (*.orva)"))
                   .toStdString();
        if (path.empty()) return false;
    }
    if (m_doc.OnSaveDocument(path)) return true;
    platform::ShowMessage2(g_bEnglish, "保存文档失败。", "Failed to save document.", platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // The measurement's thread uses the engine and the document: the window
    // stays while it runs.
    if (g_bTesting || !SaveModified()) {
        e->ignore();
        return;
    }
    // Runs only once closing is certain, while the window and document still exist.
    RunFrameHooks(FrameStage::BeforeShutdown, *this);
    e->accept();
}

void CMainFrame::showEvent(QShowEvent* e) {
    // The frame cannot be made smaller than 8/10 of its maximised size.
    if (QScreen* s = screen()) {
        // Taken from the area left free by the taskbar: 1920 x 1040 gives a minimum of 1536 x 832.
        const QSize full = s->availableGeometry().size();
        setMinimumSize(full.width() * 8 / 10, full.height() * 8 / 10);
    }
    QMainWindow::showEvent(e);
}

namespace {
QString DroppedFile(const QMimeData* data) {
    if (!data) return {};
    // The first local file counts; web links and further files are passed over.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}
}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    // Accepting only drags with a local file makes the cursor show that others cannot be dropped.
    if (!DroppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    const QString file = DroppedFile(e->mimeData());
    if (file.isEmpty()) return;
    e->acceptProposedAction();
    // The drag came from another window, so this one is brought to the front before opening the
    // file, which may ask questions.
    activateWindow();
    CVesmarApp::Instance().OpenDocumentFile(file.toStdString());
}
