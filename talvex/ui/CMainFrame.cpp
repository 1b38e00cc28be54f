/*
 * Builds one action for each row of a command table, keyed by its number, and hangs those same
 * actions in the menus, the tool bar and the shortcuts, so a command's state shows the same
 * everywhere. Handlers pass the work to the document or the view; the view's state is read back
 * afterwards to enable and check its commands. New, open and close pass through the save question
 * and end a running test before the document is replaced or the window goes. The recent files live
 * in a list, newest first, that is mirrored to the menu and the profile at each change.
 */
#include "CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <utility>

#include "CAboutDlg.h"
#include "CLMView.h"
#include "TalvexUi.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "talvex/LanguageFile.h"
#include "talvex/TalvexEngine.h"

namespace talvex {
namespace {

constexpr int kRecentFirst = 57616;  // the recent files take 57616 onwards
// One limit for the list, its menu entries and the profile keys. With 9 the ids run from 57616 to
// 57624, and each entry's number stays a single digit that can serve as its menu key.
constexpr int kRecentMax = 9;
// The entries under it are File1 to File9, File1 the newest.
const char* const kRecentSection = "Recent File List";

// One row of the command table. The id is the key of the command map and the action's object name,
// so it must be unique: a second row with the same id would replace the first in the map.
struct CommandDef {
    int id;
    const char* zh;
    const char* en;
    const char* key;  // shortcut, or empty
    int icon;         // QStyle::StandardPixmap, or -1
    bool checkable;
};
// Every command of the program: the menus' and tool bar's, and the
// accelerators that have no menu entry (the view's cursor and zoom keys).
const CommandDef kCommands[] = {
    {57600, "新建(&N)", "&New", "Ctrl+N", QStyle::SP_FileIcon, false},
    {57601, "打开(&O)...", "&Open...", "Ctrl+O", QStyle::SP_DialogOpenButton, false},
    {57603, "保存(&S)", "&Save", "Ctrl+S", QStyle::SP_DialogSaveButton, false},
    {57604, "另存为(&A)...", "Save &As...", "", -1, false},
    {32793, "导出数据...", "Export data...", "", QStyle::SP_FileDialogListView, false},
    {32792, "导出图片...", "Export picture...", "", QStyle::SP_DesktopIcon, false},
    {57607, "打印(&P)...", "&Print...", "Ctrl+P", QStyle::SP_ComputerIcon, false},
    {57609, "打印预览(&V)", "Print Pre&view", "", -1, false},
    {57606, "打印设置(&R)...", "P&rint Setup...", "", -1, false},
    {57665, "退出(&X)", "E&xit", "", -1, false},
    {32771, "测试选项(&O)...", "Test &options...", "", QStyle::SP_FileDialogDetailedView, false},
    {32773, "开始测试(&S)", "&Start test", "F3", QStyle::SP_MediaPlay, false},
    {32774, "停止测试(&P)", "Sto&p test", "F5", QStyle::SP_MediaStop, false},
    {32783, "判定依据(&B)...", "Judgement &basis...", "", QStyle::SP_FileDialogInfoView, false},
    {32791, "测试信息(&I)...", "Test &information...", "", QStyle::SP_FileDialogContentsView, false},
    {32798, "测试过程中使用异常数据处理(&C)", "Abnormal-data &correction during the test", "", -1, true},
    {32794, "显示电压/电流曲线(&U)", "&Voltage and current curves", "", -1, true},
    {32795, "英文版(&E)", "&English version", "", -1, true},
    {32796, "中文版(&C)", "&Chinese version", "", -1, true},
    {57664, "关于 Talvex(&A)...", "&About Talvex...", "", QStyle::SP_TitleBarContextHelpButton, false},
    {32784, "放大", "Zoom in", "F1", -1, false},
    {32788, "缩小", "Zoom out", "F2", -1, false},
    {32776, "光标左移", "Cursor left", "Left", -1, false},
    {32777, "光标右移", "Cursor right", "Right", -1, false},
    {32775, "光标快速左移", "Cursor fast left", "Up", -1, false},
    {32778, "光标快速右移", "Cursor fast right", "Down", -1, false},
    {32781, "光标", "Cursor", "Space", -1, true},
    {32782, "", "", "Ctrl+End", -1, false},
};

// Menus: top level texts and their entries in order, 0 a separator, -1 the
// recent files.
struct MenuDef {
    const char* zh;
    const char* en;
    // Must not be empty, as BuildMenus looks at the last entry; a positive id must have a row in
    // kCommands.
    std::vector<int> ids;
};
const MenuDef kMenus[] = {
    {"文件(&F)", "&File", {57600, 57601, 57603, 57604, 0, 32793, 32792, 0, 57607, 57609, 57606, 0, -1, 0, 57665}},
    {"操作(&M)", "&Operation", {32771, 0, 32773, 32774, 0, 32783, 32791, 0, 32798, 32794}},
    {"帮助(&H)", "&Help", {32795, 32796, 0, 57664}},
};
// 0 is a separator as in the menus, but -1 has no meaning here: it would be looked up as a command
// and give null.
const int kToolBar[] = {57600, 57601, 57603, 0, 32771, 32773, 32774, 0, 32783, 32791, 0, 32792, 32793, 0, 57607, 0, 57664};

// "打开(&O)..." -> "打开", "&Open..." -> "Open": for tool tips and status texts.
QString Plain(QString text) {
    // The bracketed key goes first, as a whole: were the ampersand removed before it, "(N)" would
    // be left behind in the Chinese text. English texts have no brackets, so for them the next
    // step alone turns "P&rint" into "Print".
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove('&');
    if (text.endsWith("...")) text.chop(3);
    return text;
}

// withAll adds the "all files" choice for opening; the save dialogs leave it out. The leading ";;"
// is Qt's separator between filters.
QString FileFilter(bool withAll) {
    QString f = T("Talvex 文件 (*.tvx)", "Talvex Files (*.tvx)");
    if (withAll) f += T(";;所有文件 (*)", ";;All Files (*)");
    return f;
}

}  // namespace

// The profile is kept by reference and written again in the destructor, so it must outlive the
// frame.
CMainFrame::CMainFrame(platform::Profile& profile, QWidget* parent) : QMainWindow(parent), m_profile(profile) {
    setObjectName("CMainFrame");
    setMinimumSize(700, 500);
    // Test information and judgement basis are loaded before the view is made on this document.
    m_doc.ReadTestInfo(m_profile);
    m_doc.m_Judge.Load(m_profile);
    for (int i = 1; i <= kRecentMax; ++i) {
        const std::string p = m_profile.GetString(kRecentSection, "File" + std::to_string(i), "");
        // Empty keys are skipped, so a gap closes up: File1 and File3 alone become the first and
        // second entries.
        if (!p.empty()) m_recent.push_back(p);
    }
    m_pView = new CLMView(m_doc, &m_profile, this);
    setCentralWidget(m_pView);
    // Must come before the tool bar and the menus, which fetch their actions by id from the map
    // filled here.
    BuildCommands();
    BuildToolBar();
    BuildStatusBar();
    BuildMenus();
    connect(m_pView, &CLMView::RunStateChanged, this, &CMainFrame::UpdateTestCommands);
    // The signal reports later changes; this call sets the first state, without which the commands
    // wired straight to the view would stay disabled.
    UpdateTestCommands();
    // The spectral engine's stray-light correction, as the option file sets it.
    g_SpecEngine.SetUpStrayLight();
    UpdateTitle();
}

CMainFrame::~CMainFrame() {
    // The view is a child widget, deleted by the base class after the frame's own members, so
    // leaving this to the view's destructor would be too late.
    m_pView->EndRun();  // while the document the run fills still exists
    m_doc.WriteTestInfo(m_profile);
}

// Null for an unknown id. Connect and UpdateTestCommands use the result unchecked, so their ids
// need a row in kCommands.
QAction* CMainFrame::Command(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::BuildCommands() {
    for (const CommandDef& c : kCommands) {
        auto* a = new QAction(T(c.zh, c.en), this);
        a->setObjectName(QString::number(c.id));
        if (*c.key) a->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
        if (c.icon >= 0) a->setIcon(style()->standardIcon(QStyle::StandardPixmap(c.icon)));
        a->setCheckable(c.checkable);
        a->setToolTip(Plain(a->text()));
        a->setStatusTip(Plain(a->text()));
        a->setEnabled(false);  // until a handler is connected
        addAction(a);          // the accelerators work without a menu entry too
        m_commands[c.id] = a;
    }
    Connect(57600, &CMainFrame::OnFileNew);
    Connect(57601, &CMainFrame::OnFileOpen);
    Connect(57603, &CMainFrame::OnFileSave);
    Connect(57604, &CMainFrame::OnFileSaveAs);
    Connect(57606, &CMainFrame::OnFilePrintSetup);
    Connect(57665, &CMainFrame::OnAppExit);
    Connect(57664, &CMainFrame::OnAppAbout);
    Connect(32795, &CMainFrame::OnEnglish);
    Connect(32796, &CMainFrame::OnChinese);
    Connect(32783, &CMainFrame::OnJudgeBasis);
    Connect(32791, &CMainFrame::OnTestInfo);
    Connect(32773, &CMainFrame::OnStartTest);
    Connect(32774, &CMainFrame::OnStopTest);
    Connect(32798, &CMainFrame::OnAbnormalFilter);
    Connect(32793, &CMainFrame::OnExportData);
    Connect(57607, &CMainFrame::OnFilePrint);
    Connect(57609, &CMainFrame::OnFilePrintPreview);
    Connect(32792, &CMainFrame::OnExportPicture);
    // The view's commands; the frame's command states follow each of them.
    const std::pair<int, std::function<void(CLMView&)>> viewCommands[] = {
        {kCmdTestOptions, &CLMView::OnTestOptions},       {kCmdCursor, &CLMView::OnCursorMode},
        {kCmdCursorLeft, &CLMView::OnCursorLeft},         {kCmdCursorRight, &CLMView::OnCursorRight},
        {kCmdCursorFastLeft, &CLMView::OnCursorFastLeft}, {kCmdCursorFastRight, &CLMView::OnCursorFastRight},
        {kCmdZoomIn, &CLMView::OnZoomIn},                 {kCmdZoomOut, &CLMView::OnZoomOut},
        {kCmdShowUI, &CLMView::OnShowUI},
    };
    // Unlike Connect, this does not enable the action; that is left to UpdateTestCommands, which
    // asks the view.
    for (const auto& command : viewCommands) {
        // The handler is copied into the lambda because the table is local and gone by the time a
        // command is given.
        connect(Command(command.first), &QAction::triggered, this, [this, handler = command.second] {
            handler(*m_pView);
            // Moving the cursor or zooming can change what is possible next, for instance at the
            // end of the zoom range.
            UpdateTestCommands();
        });
    }
}

// Wires a command to a handler without arguments and enables it; the action must already be in the
// map. The checked flag of the signal is dropped.
void CMainFrame::Connect(int id, void (CMainFrame::*handler)()) {
    QAction* a = Command(id);
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
}

void CMainFrame::BuildMenus() {
    for (const MenuDef& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(T(m.zh, m.en));
        for (int id : m.ids) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id < 0) {
                m_pFileMenu = menu;
                // Slot 0 doubles as the greyed "Recent File" text that stands in the menu while
                // the list is empty.
                auto* placeholder = new QAction(T("最近文件", "Recent File"), this);
                placeholder->setObjectName(QString::number(kRecentFirst));
                placeholder->setEnabled(false);
                menu->addAction(placeholder);
                m_recentActions.push_back(placeholder);
                // Starts at 1 because the placeholder is slot 0; eight more make the nine slots.
                for (int i = 1; i < kRecentMax; ++i) {
                    auto* a = new QAction(this);
                    a->setObjectName(QString::number(kRecentFirst + i));
                    menu->addAction(a);
                    m_recentActions.push_back(a);
                }
                // Each action is bound to its slot, not to a path. The path is looked up when the
                // entry is chosen, so the list can be reordered without reconnecting.
                for (int i = 0; i < kRecentMax; ++i)
                    connect(m_recentActions[size_t(i)], &QAction::triggered, this, [this, i] { OnRecentFile(i); });
            } else {
                menu->addAction(Command(id));
            }
        }
        // The menu that ends with the About command holds the language entries; their marks are
        // read from the language file each time it opens.
        if (m.ids.back() == 57664) connect(menu, &QMenu::aboutToShow, this, &CMainFrame::OnUpdateLanguage);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateTestCommands);
    }
    // Needs the slots made above; it gives them their texts and hides the unused ones.
    UpdateRecentMenu();
}

void CMainFrame::BuildToolBar() {
    QToolBar* bar = addToolBar(T("工具栏", "Toolbar"));
    bar->setObjectName("toolbar");
    bar->setMovable(true);
    for (int id : kToolBar) {
        if (id == 0) bar->addSeparator();
        else bar->addAction(Command(id));
    }
}

void CMainFrame::BuildStatusBar() {
    // The message pane, then the lock-key panes. Qt cannot read the lock keys'
    // state, so those panes stay greyed as they are while a key is off.
    m_pMessage = new QLabel(T("就绪", "Ready"));
    m_pMessage->setObjectName("messagePane");
    // The stretch of 1 gives this pane the spare width. Being a normal widget, it is covered while
    // a command's status tip shows; the permanent panes are not.
    statusBar()->addWidget(m_pMessage, 1);
    const std::pair<const char*, QString> panes[] = {
        {"CAP", T("大写", "CAP")}, {"NUM", T("数字", "NUM")}, {"SCRL", T("滚动", "SCRL")}};
    for (const auto& [pane, text] : panes) {
        auto* l = new QLabel(text);
        l->setObjectName(pane);
        l->setEnabled(false);
        statusBar()->addPermanentWidget(l);
    }
}

// The file name without its folder, or "Untitled" while the document has no path. Also the name
// proposed in the save dialogs.
QString CMainFrame::DocumentTitle() const {
    if (m_doc.GetPathName().empty()) return T("未命名", "Untitled");
    return QFileInfo(QString::fromStdString(m_doc.GetPathName())).fileName();
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(DocumentTitle() + " - " + T("光电变化曲线分析软件 Talvex", "Photoelectric change analysis Talvex"));
}

// True when the caller may discard the document: nothing changed, the user said No, or the save
// succeeded. Cancel, a dismissed file dialog and a failed save give false, and the caller must
// then leave the document alone.
bool CMainFrame::SaveModified() {
    if (!m_doc.IsModified()) return true;
    const QString zh = QStringLiteral("是否保存对 %1 的更改?").arg(DocumentTitle());
    const QString en = QStringLiteral("Save changes to %1?").arg(DocumentTitle());
    const int answer = platform::ShowMessage2(g_bEnglish, zh.toStdString(), en.toStdString(),
                                              platform::MsgButtons::YesNoCancel, platform::MsgIcon::Question);
    if (answer == platform::kIdCancel) return false;
    if (answer == platform::kIdNo) return true;
    if (m_doc.GetPathName().empty()) {
        const QString path = QFileDialog::getSaveFileName(this, T("另存为", "Save As"), DocumentTitle(), FileFilter(false));
        return !path.isEmpty() && SaveDocumentAs(path);
    }
    return m_doc.OnSaveDocument(m_doc.GetPathName());
}

bool CMainFrame::NewDocument() {
    if (!SaveModified()) return false;
    // After the question, so that Cancel leaves a run going, and before the document is reset, so
    // that points still on their way do not land in the new test.
    m_pView->EndRun();
    m_doc.OnNewDocument();
    m_pView->OnInitialUpdate();
    UpdateTitle();
    UpdateTestCommands();
    return true;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    if (!SaveModified()) return false;
    m_pView->EndRun();
    const std::string p = path.toStdString();
    if (!m_doc.OnOpenDocument(p)) {
        // A path that will not open is dropped from the recent files.
        RemoveFromRecent(p);
        return false;
    }
    // Reached after a successful load, so a failed open does not enter the list.
    AddToRecent(p);
    m_pView->OnInitialUpdate();
    UpdateTitle();
    UpdateTestCommands();
    return true;
}

bool CMainFrame::SaveDocumentAs(const QString& path) {
    QString target = path;
    // "lamp" becomes "lamp.tvx", while "lamp.dat" is kept. Any text after the last dot counts as a
    // suffix, so "run.2" gets nothing added.
    if (QFileInfo(target).suffix().isEmpty()) target += ".tvx";
    if (!m_doc.OnSaveDocument(target.toStdString())) return false;
    // The path is read back from the document, so the list and the title show the same name.
    AddToRecent(m_doc.GetPathName());
    UpdateTitle();
    return true;
}

void CMainFrame::OnFileNew() { NewDocument(); }

void CMainFrame::OnFileOpen() {
    const QString path = QFileDialog::getOpenFileName(this, T("打开", "Open"), QString(), FileFilter(true));
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CMainFrame::OnFileSave() {
    if (m_doc.GetPathName().empty()) OnFileSaveAs();
    else m_doc.OnSaveDocument(m_doc.GetPathName());
}

void CMainFrame::OnFileSaveAs() {
    const QString path = QFileDialog::getSaveFileName(this, T("另存为", "Save As"), DocumentTitle(), FileFilter(false));
    if (!path.isEmpty()) SaveDocumentAs(path);
}

void CMainFrame::OnFilePrintSetup() {
    // Made on first use and kept, so the page setup chosen here also holds for printing and the
    // preview.
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>();
    QPageSetupDialog dlg(m_pPrinter.get(), this);
    dlg.exec();
}

void CMainFrame::OnFilePrint() {
    // Without a point there is nothing to report, so no dialog opens.
    if (m_doc.m_nCount < 1) return;
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>();
    QPrintDialog dlg(m_pPrinter.get(), this);
    if (dlg.exec() == QDialog::Accepted) m_pView->PrintReport(*m_pPrinter);
}

void CMainFrame::OnFilePrintPreview() {
    if (m_doc.m_nCount < 1) return;
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>();
    QPrintPreviewDialog dlg(m_pPrinter.get(), this);
    // Qt asks for the pages again when the preview's layout changes, so the report may be drawn
    // several times for one dialog.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { m_pView->PrintReport(*printer); });
    dlg.exec();
}

// Goes through closeEvent, so Exit ends the run and asks about saving just as closing the window
// does.
void CMainFrame::OnAppExit() { close(); }

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMainFrame::OnEnglish() {
    // Changes the file, not g_bEnglish: texts already built keep their language, and the message
    // below still appears in the current one.
    WriteLanguageFile(1);
    OnUpdateLanguage();
    platform::ShowMessage2(g_bEnglish, "英文版,需要重新启动软件才能使用", "English version: restart the software to use it.",
                           platform::MsgButtons::Ok, platform::MsgIcon::Info);
}

void CMainFrame::OnChinese() {
    WriteLanguageFile(0);
    OnUpdateLanguage();
    platform::ShowMessage2(g_bEnglish, "中文版,需要重新启动软件才能使用", "Chinese version: restart the software to use it.",
                           platform::MsgButtons::Ok, platform::MsgIcon::Info);
}

void CMainFrame::OnUpdateLanguage() {
    // The check marks show what the language file holds now, not the language in use.
    const int english = ReadLanguageFile();
    // A click toggles a checkable action by itself, so both marks are set again here to keep
    // exactly one on. Any value but 0 counts as English.
    Command(32795)->setChecked(english != 0);
    Command(32796)->setChecked(english == 0);
}

void CMainFrame::OnJudgeBasis() { m_pView->OnJudgeBasis(); }

void CMainFrame::OnTestInfo() { m_pView->OnTestInfo(); }

// The result is not used here; the command states follow the view's RunStateChanged signal.
void CMainFrame::OnStartTest() { m_pView->OnStartTest(); }

void CMainFrame::OnStopTest() { m_pView->OnStopTest(); }

void CMainFrame::OnExportData() { m_pView->OnExportData(); }

void CMainFrame::OnExportPicture() { m_pView->OnExportPicture(); }

void CMainFrame::OnAbnormalFilter() {
    m_pView->OnAbnormalFilter();
    // The view holds the flag; the mark is taken from its state again rather than from the click.
    UpdateTestCommands();
}

void CMainFrame::UpdateTestCommands() {
    // The view's commands follow its state: the run, the points, the chart's
    // cursor and window. Keys of a disabled command go to the focused control.
    for (int id : CLMView::kCommandIds) {
        const CLMView::CommandUi ui = m_pView->CommandState(id);
        QAction* a = Command(id);
        a->setEnabled(ui.enabled);
        // setChecked does not emit triggered, so setting the mark does not run the command's
        // handler again.
        if (a->isCheckable()) a->setChecked(ui.checked);
    }
}

void CMainFrame::OnRecentFile(int index) {
    // A slot beyond the list does nothing. The path is copied into a QString before opening, which
    // reorders the list.
    if (index < int(m_recent.size())) OpenDocumentFile(QString::fromStdString(m_recent[size_t(index)]));
}

// Puts the path in front: with A, B, C in the list, adding C gives C, A, B. Paths are compared as
// exact text. The argument must not refer to an element of the list, since the erase moves the
// elements before the path is inserted.
void CMainFrame::AddToRecent(const std::string& path) {
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
    m_recent.insert(m_recent.begin(), path);
    // A tenth path makes the list ten long for a moment; the oldest falls off the end.
    if (m_recent.size() > size_t(kRecentMax)) m_recent.resize(kRecentMax);
    UpdateRecentMenu();
}

void CMainFrame::RemoveFromRecent(const std::string& path) {
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
    UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu() {
    for (int i = 0; i < kRecentMax; ++i) {
        // Null while the menus are not built yet; the profile is still brought up to date below.
        QAction* a = m_recentActions.empty() ? nullptr : m_recentActions[size_t(i)];
        const bool used = i < int(m_recent.size());
        if (a) {
            // The number after the ampersand is the entry's key in the menu, 1 for the newest.
            if (used) a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(m_recent[size_t(i)])));
            else if (i == 0) a->setText(T("最近文件", "Recent File"));
            a->setEnabled(used);
            // With two files slots 0 and 1 show and the other seven are hidden; with none, slot 0
            // stays visible but greyed.
            a->setVisible(used || i == 0);
        }
    }
    // The list is remembered as it changes, as the framework did on exit.
    for (int i = 0; i < kRecentMax; ++i) {
        const std::string key = "File" + std::to_string(i + 1);
        // Slots past the end get an empty value, which overwrites a path left from a longer list.
        const std::string value = i < int(m_recent.size()) ? m_recent[size_t(i)] : "";
        // Writes just the keys that differ. A missing key reads as empty, so an unused slot that
        // was not stored before is not written.
        if (m_profile.GetString(kRecentSection, key, "") != value) m_profile.WriteString(kRecentSection, key, value);
    }
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // Closing ends a run first: its thread is waited for and every point it
    // read is stored before the test is offered for saving.
    m_pView->EndRun();
    if (!SaveModified()) {
        // Keeps the window open after Cancel or a failed save; the run has already ended and is
        // not resumed.
        e->ignore();
        return;
    }
    e->accept();
}

// Painted from code, without an image file: a blue gradient from top to bottom with three centred
// lines of text. The middle line follows the language in use, so the language must be set before
// the call.
QPixmap CMainFrame::SplashBitmap() {
    QPixmap pm(480, 260);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 260);
    g.setColorAt(0, QColor(0, 70, 150));
    g.setColorAt(1, QColor(0, 150, 200));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    p.setFont(orva::PinnedFont(QStringLiteral("MS Sans Serif"), -34, 700));
    p.drawText(QRect(0, 60, 480, 50), Qt::AlignCenter, QStringLiteral("Talvex"));
    p.setFont(orva::PinnedFont(QStringLiteral("MS Sans Serif"), -18));
    p.drawText(QRect(0, 120, 480, 30), Qt::AlignCenter, T("光电变化曲线分析软件", "Photoelectric change analysis"));
    p.drawText(QRect(0, 200, 480, 30), Qt::AlignCenter, QStringLiteral("V1.47"));
    return pm;
}

}  // namespace talvex
