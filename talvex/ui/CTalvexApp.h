#pragma once
// Talvex's start and end: one instance per user, the interface language from
// "set.lang" and the system language, the profile, the main frame with its
// test (a file named on the command line is opened), the splash.
#include <QStringList>
#include <memory>

namespace platform {
class Profile;
}

namespace talvex {

class CMainFrame;
class SingleInstance;

class CTalvexApp {
public:
    CTalvexApp();
    ~CTalvexApp();

    // args: the command line without the program name. False when the
    // program must end (another instance runs, or the named file was refused).
    bool InitInstance(const QStringList& args, bool showSplash);
    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    // Closes the frame (writing what it keeps) and gives the exit code.
    int ExitInstance(int code);

private:
    std::unique_ptr<SingleInstance> m_pInstance;
    std::unique_ptr<platform::Profile> m_pProfile;
    std::unique_ptr<CMainFrame> m_pFrame;
};

}  // namespace talvex
