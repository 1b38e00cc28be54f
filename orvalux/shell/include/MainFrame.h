#pragma once
// Orvalux's main window. Building it reads the settings the whole program
// shares; Create() runs the program's start-up (files, the head's
// communication mode, the spectrometer, the bars, the colour libraries, the
// splash); destroying it after a completed start writes the settings back.
//
// It owns the layout: the tool bar, the integration and status dialog bars,
// the "CIE and SDCM Bar" with the five result panes and the "Parameters Bar"
// with the parameter tree (docked on the right), the splitter of the card view
// (row 0) and the list view (row 1), and the status bar. The views, panes and
// commands come from the features that register them (FrameExtensions.h,
// CommandTable.h); until they do, the places stay empty.
//
// Every event of the core's channel (platform::PostEvent) arrives here on the
// user-interface thread: the status text is shown here, other messages go to
// the windows that subscribed to them.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "CommandTable.h"
#include "FrameExtensions.h"
#include "FrameSettings.h"
#include "platform/events.h"

class CColorLabel;
class CIntegrationBar;
class CMainStatusBar;
class CStatusDlgBar;
class CVesmarDoc;
class QAction;
class QDialog;
class QDockWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // What the start-up does that a test replaces: running the start's modal
    // dialog (the communication mode), and the pause that lets the splash be
    // seen.
    struct StartHooks {
        std::function<int(QDialog& dialog)> execDialog;  // QDialog::exec() when empty
        std::function<void(int ms)> pause;               // an event-processing wait when empty
    };
    static StartHooks& Hooks();

    // Reads the settings: "Vesmar Main", "cal\set.dat", "PowerSet", the
    // engine's sections and the rest of the frame's keys.
    explicit CMainFrame(CVesmarDoc& doc, QWidget* parent = nullptr);
    // After a completed start: the fixture controllers released, the test box
    // closed, every setting written back.
    ~CMainFrame() override;

    enum class CreateResult {
        Ok,
        Failed,     // a bar or a view could not be made; the program ends
        Cancelled,  // the operator cancelled the communication mode; the program ends with 0, nothing written
    };
    CreateResult Create();

    // ---- commands --------------------------------------------------------
    // Runs a command as a menu choice would: ignored while its update rule
    // disables it; a command without handler says its page is not available.
    void SendCommand(int id);
    // The state its update rule gives now.
    CommandUi QueryCommand(int id);
    // The menu and tool-bar action of a command; null when it is not present.
    QAction* Action(int id) const;
    QMenu* Menu(const char* key) const;

    // ---- events ------------------------------------------------------------------
    using EventHandler = std::function<void(const platform::Event& e)>;
    // Calls `handler` for each event with this message number while
    // `receiver` lives.
    void Subscribe(int message, QObject* receiver, EventHandler handler);

    // ---- document and layout --------------------------------------------------------
    CVesmarDoc& Document() const { return m_doc; }
    FrameLayout& Layout() { return m_layout; }
    QSplitter* Splitter() const { return m_pSplitter; }
    QWidget* View(SplitterRow row) const;
    QDockWidget* CIEBar() const { return m_pCIEBar; }
    QDockWidget* ParamBar() const { return m_pParamBar; }
    QTabWidget* ResultTabs() const { return m_pTabs; }
    QWidget* ResultPane(int index) const;
    QTreeWidget* ParamTree() const { return m_pTree; }
    const QList<QIcon>& TreeImages() const { return m_treeImages; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    CIntegrationBar* IntegrationBar() const { return m_pIntegrationBar; }
    CStatusDlgBar* StatusDlgBar() const { return m_pStatusDlgBar; }
    CColorLabel* StatusLabel() const;
    CMainStatusBar* MainStatusBar() const { return m_pStatusBar; }

    // Shows one of the document's integration values (0 time, 1 automatic, 2 average).
    void UpdateIntegrationBar(int item);
    // "<document> - <program>".
    void UpdateTitle();
    // Refreshes the tool bar's command states and the status panes (run while idle).
    void OnIdle();

    // The document's save prompt; false when the operator cancelled.
    bool SaveModified();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A document file dropped on the window opens (the first one of several).
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool CreateClient();
    bool CreateToolBarAndStatusBar();
    bool ChooseCommMode();
    void BuildMenu();
    void CreateResultBars();
    void CreateIntegrationBar();
    void CreateStatusDlgBar();
    void OnStatusText();
    void OnLogoTimer();
    void UpdateMenu(QMenu* menu);
    void FillRecentFiles(QMenu* menu);
    QAction* EnsureAction(const CommandEntry& e);
    void ApplyUi(QAction* action, const CommandUi& ui);
    int ExecStartDialog(QDialog& dialog);

    CVesmarDoc& m_doc;
    FrameLayout m_layout;
    RefusedFiles m_refused;
    bool m_bStarted = false;
    QSplitter* m_pSplitter = nullptr;
    QWidget* m_pViews[2] = {nullptr, nullptr};
    QDockWidget* m_pCIEBar = nullptr;
    QDockWidget* m_pParamBar = nullptr;
    QTabWidget* m_pTabs = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QList<QIcon> m_treeImages;
    QToolBar* m_pToolBar = nullptr;
    CIntegrationBar* m_pIntegrationBar = nullptr;
    CStatusDlgBar* m_pStatusDlgBar = nullptr;
    CMainStatusBar* m_pStatusBar = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<std::string, QMenu*> m_menus;
    QMenu* m_pRecentMenuAnchor = nullptr;
    std::vector<QAction*> m_recentActions;
    struct Subscription {
        int message;
        QPointer<QObject> receiver;
        EventHandler handler;
    };
    std::vector<Subscription> m_subscriptions;
};

// The main window while it exists (the target of the core's events), else null.
CMainFrame* MainFrame();
