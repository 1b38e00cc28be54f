#pragma once
// Talvex's main window: one test document shown by one view, the menus,
// tool bar and status panes, the file commands with the save prompt and the
// recent-file list, the language commands and the About box. Commands are
// QActions named by their command ids; a command whose handler is not
// connected stays disabled.
#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "talvex/LMDoc.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
namespace platform {
class Profile;
}

namespace talvex {

class CLMView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // profile: the program's profile (test texts, judgement basis, recent files).
    explicit CMainFrame(platform::Profile& profile, QWidget* parent = nullptr);
    ~CMainFrame() override;  // the test texts become the next run's defaults

    CLMDoc& Doc() { return m_doc; }
    CLMView* View() const { return m_pView; }
    QAction* Command(int id) const;
    QLabel* MessagePane() const { return m_pMessage; }

    // File commands without their file dialogs. Each asks to save a modified
    // test first; false when the user cancelled or the file was refused.
    bool NewDocument();
    bool OpenDocumentFile(const QString& path);
    bool SaveDocumentAs(const QString& path);
    // The save prompt: true when the test may be discarded now.
    bool SaveModified();
    // The picture of the start-up splash.
    static QPixmap SplashBitmap();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildCommands();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void Connect(int id, void (CMainFrame::*handler)());
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFilePrintSetup();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnAppExit();
    void OnAppAbout();
    void OnEnglish();
    void OnChinese();
    void OnUpdateLanguage();
    void OnJudgeBasis();
    void OnTestInfo();
    void OnStartTest();
    void OnStopTest();
    void OnExportData();
    void OnExportPicture();
    void OnAbnormalFilter();
    void UpdateTestCommands();
    void OnRecentFile(int index);
    void AddToRecent(const std::string& path);
    void RemoveFromRecent(const std::string& path);
    void UpdateRecentMenu();
    void UpdateTitle();
    QString DocumentTitle() const;

    platform::Profile& m_profile;
    CLMDoc m_doc;
    CLMView* m_pView;
    std::map<int, QAction*> m_commands;
    std::vector<std::string> m_recent;  // newest first
    std::vector<QAction*> m_recentActions;
    QMenu* m_pFileMenu = nullptr;
    QLabel* m_pMessage = nullptr;
    std::unique_ptr<QPrinter> m_pPrinter;
};

}  // namespace talvex
