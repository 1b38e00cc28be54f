/*
 * Runs the program from login to shutdown. InitInstance shows the login, turns the chosen model
 * into limits and a kind, stores them in the globals and hands them with the links to the main
 * frame. ExitInstance stops the frame's threads before destroying it.
 */
#include "CRVZConsoleApp.h"

#include "CLoginDlg.h"
#include "CMainFrame.h"
#include "Serial.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "rvzconsole/FramedLink.h"
#include "rvzconsole/LetterLink.h"
#include "ui/UiLanguage.h"

namespace rvzconsole {

CRVZConsoleApp::CRVZConsoleApp()
    : m_pProfile(std::make_unique<platform::Profile>(platform::Profile::ForRegistry(kRegistryKey, kAppTitle))) {}

CRVZConsoleApp::~CRVZConsoleApp() = default;

bool CRVZConsoleApp::InitInstance() {
    orva::BindUiLanguage(&g_bEnglish);
    // "COMn" names resolve through the section "Ports" of the program's profile.
    Serial::SetPortsProfile(m_pProfile->Path());
    {
        CLoginDlg login(*m_pProfile, m_pProfile->GetString("Login", "WebAddress", ""));
        if (login.exec() != QDialog::Accepted) return false;
        g_strLoginModel = login.Model();
        g_strLoginPort = login.Port();
    }
    // The globals are set before the frame exists, because the frame's constructor already starts
    // the view's threads.
    const ModelSetup setup = ApplyModelTable(g_strLoginModel);
    g_nModelKind = setup.kind;
    g_LetterLimits = setup.letter;
    g_FramedLimits = setup.framed;

    ViewContext view;
    view.setup = setup;
    view.port = g_strLoginPort;
    view.profile = m_pProfile.get();
    view.programDir = platform::ProgramDir();
    view.framed = &g_FramedLink;
    view.letter = &g_LetterLink;
    m_pFrame = std::make_unique<CMainFrame>(*m_pProfile, std::move(view), FrameTitle(g_strLoginModel, g_strLoginPort));
    m_pFrame->show();
    return true;
}

// The frame is null when the login was left with Exit. Otherwise its threads stop while events
// still run, and the frame goes before the profile it refers to.
int CRVZConsoleApp::ExitInstance(int code) {
    if (m_pFrame) m_pFrame->StopView();
    m_pFrame.reset();
    return code;
}

}  // namespace rvzconsole
