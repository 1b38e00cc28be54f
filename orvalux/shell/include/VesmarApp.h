#pragma once
// Orvalux's application object: it decides the interface language, builds the
// run document and the main window, opens the document named on the command
// line, and owns the language, About, new, open and exit commands. One exists
// while the program runs; the program's QApplication is made before it.
#include <memory>
#include <string>
#include <vector>

#include "AppStart.h"

class CMainFrame;
class CVesmarDoc;
namespace orva {
class QtMessageSinkScope;
}

// The program's title (the window title after the document's name).
inline constexpr const char* kProgramTitleZh = "澄栖高精度快速光谱辐射计测试与分析软件";
inline constexpr const char* kProgramTitleEn = "Orvalux High Accuracy Array Spectroradiometer";

class CVesmarApp {
public:
    CVesmarApp();   // sets g_strAppPath and g_bEnglish = 0
    ~CVesmarApp();  // runs ExitInstance when the start completed
    CVesmarApp(const CVesmarApp&) = delete;
    CVesmarApp& operator=(const CVesmarApp&) = delete;
    static CVesmarApp& Instance();

    // The start, up to the main window shown maximised. False ends the
    // program, before any window shows, with ExitCode(): a document on the
    // command line that cannot be read (1), a window that cannot be made (1),
    // the operator's Cancel of the communication mode (0, nothing written).
    bool InitInstance(const std::vector<std::string>& args);
    int ExitCode() const { return m_iExitCode; }
    // Destroys the window (which writes its settings) and the document, keeps
    // the recent files; returns `code`.
    int ExitInstance(int code = 0);

    CMainFrame* Frame() const { return m_pFrame.get(); }
    CVesmarDoc* Document() const { return m_pDoc.get(); }
    CRecentFileList& RecentFiles() { return m_recent; }
    // The language file's own value (the Help menu marks it).
    int m_bEnglish = 0;

    // The document commands of the application.
    bool OnFileNew();
    void OnFileOpen();
    bool OpenDocumentFile(const std::string& path);
    void OnAppAbout();

private:
    std::unique_ptr<orva::QtMessageSinkScope> m_pMessages;
    std::unique_ptr<CVesmarDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    CRecentFileList m_recent;
    int m_iExitCode = 0;
    bool m_bRunning = false;
};
