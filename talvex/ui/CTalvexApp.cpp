#include "CTalvexApp.h"

#include "CLMView.h"
#include "CMainFrame.h"
#include "Serial.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/langfile.h"
#include "talvex/LanguageFile.h"
#include "talvex/SingleInstance.h"
#include "talvex/TalvexGlobals.h"
#include "ui/SplashWindow.h"
#include "ui/UiLanguage.h"

namespace talvex {

CTalvexApp::CTalvexApp() = default;

CTalvexApp::~CTalvexApp() { ExitInstance(0); }

bool CTalvexApp::InitInstance(const QStringList& args, bool showSplash) {
    m_pInstance = std::make_unique<SingleInstance>();
    if (!m_pInstance->IsFirst()) {
        // Shown before the language is known, as it stands.
        platform::ShowMessage("App already started!", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return false;
    }
    CSplashWindow::EnableSplash(showSplash);
    g_bEnglish = StartLanguage(ReadLanguageFile(), platform::SystemLanguageIsChinese());
    orva::BindUiLanguage(&g_bEnglish);  // the shared controls speak it too
    m_pProfile = std::make_unique<platform::Profile>(platform::Profile::ForRegistry(kProfileKey, kAppTitle));
    // "COMn" of the instruments resolves through the section "Ports" of Talvex's profile.
    Serial::SetPortsProfile(m_pProfile->Path());

    m_pFrame = std::make_unique<CMainFrame>(*m_pProfile);
    m_pFrame->resize(1100, 760);
    CSplashWindow::ShowSplash(m_pFrame.get(), CMainFrame::SplashBitmap(), 2500);
    // The shell command: a named file is opened, otherwise a new test.
    QString file;
    for (const QString& a : args) {
        if (!a.startsWith('-')) {
            file = a;
            break;
        }
    }
    if (!file.isEmpty()) {
        if (!m_pFrame->OpenDocumentFile(file)) return false;
    } else {
        m_pFrame->NewDocument();
    }
    m_pFrame->showMaximized();
    return true;
}

int CTalvexApp::ExitInstance(int code) {
    CSplashWindow::HideSplash();
    m_pFrame.reset();
    m_pProfile.reset();
    m_pInstance.reset();
    return code;
}

}  // namespace talvex
