#pragma once
// RVZConsole's main window: the title model(port), the menus (view: status
// bar and looks; help: about), the status bar with the burn-in pane, the
// selectable looks (stored as "ApplicationLook") and the main view as its
// only content. Closing waits, without blocking, until the view's threads
// have ended.
#include <QMainWindow>
#include <map>

#include "CRVZConsoleView.h"

class QAction;
class QLabel;
class QTimer;

namespace rvzconsole {

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kStatusBarCommand = 59393, kAboutCommand = 57664, kInfoPane = 310;

    // `profile`: the program's profile (the look; the view's section).
    CMainFrame(platform::Profile& profile, ViewContext view, const std::string& title, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CRVZConsoleView* View() const { return m_pView; }
    QAction* Command(int id) const;
    QLabel* InfoPane() const { return m_pInfo; }
    int Look() const { return m_nLook; }
    void OnLook(int look);  // any id 205..219; others take the office 2007 look
    void OnAppAbout();
    void OnUpdateInfo();
    // Ends the view's threads (the source leaving remote control) while events
    // go on, so that a thread waiting for a message box gets its answer; for
    // an end that did not come through closing the window.
    void StopView();
    // The About box that is open now (tests read it), or null.
    QDialog* AboutBox() const { return m_pAbout; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildMenus();
    platform::Profile& m_profile;
    CRVZConsoleView* m_pView;
    QLabel* m_pInfo;
    QTimer* m_pInfoTimer;
    std::map<int, QAction*> m_commands;
    int m_nLook;
    QDialog* m_pAbout = nullptr;
};

}  // namespace rvzconsole
