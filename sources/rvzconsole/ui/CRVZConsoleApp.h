#pragma once
// RVZConsole's start: the program's profile, the login (which decides the
// model kind, the limits and the port for the whole run), the links and the
// main frame.
#include <memory>
#include <string>

#include "rvzconsole/ConsoleGlobals.h"

namespace platform {
class Profile;
}

namespace rvzconsole {

class CMainFrame;

class CRVZConsoleApp {
public:
    CRVZConsoleApp();
    ~CRVZConsoleApp();

    // False when the program must end (the login was left with Exit).
    bool InitInstance();
    int ExitInstance(int code);
    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    platform::Profile& Profile() { return *m_pProfile; }

private:
    std::unique_ptr<platform::Profile> m_pProfile;
    std::unique_ptr<CMainFrame> m_pFrame;
};

}  // namespace rvzconsole
