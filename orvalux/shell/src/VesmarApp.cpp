/*
 * Starts and ends the program and carries out its file and about commands. InitInstance settles
 * the language, tests a file named on the command line, then builds the document and the frame
 * that refers to it, and finally opens the file or a new document. From then on m_bRunning is set,
 * and ExitInstance undoes the start once. Opening and creating first ask the frame about unsaved
 * changes, then refresh the title and the views.
 */
#include "VesmarApp.h"

#include <QFileDialog>
#include <cstdio>

#include "AboutDlg.h"
#include "AppGlobals.h"
#include "EngineGlobals.h"
#include "MainFrame.h"
#include "ShellSources.h"
#include "SpecEngine.h"
#include "VesmarDoc.h"
#include "platform/appdir.h"
#include "platform/langfile.h"
#include "platform/message.h"
#include "ui/DialogSupport.h"
#include "ui/SplashWindow.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
CVesmarApp* g_pApp = nullptr;
}

CVesmarApp::CVesmarApp() {
    g_pApp = this;
    g_bEnglish = 0;
    g_strAppPath = platform::ProgramDir();
}

CVesmarApp::~CVesmarApp() {
    if (m_bRunning) ExitInstance();
    // Also covers a start that failed before m_bRunning was set, when ExitInstance is not called.
    // The frame goes before the document, because its views and tree remove their observers from
    // the document as they are destroyed.
    m_pFrame.reset();
    m_pDoc.reset();
    orva::BindUiLanguage(nullptr);
    if (g_pApp == this) g_pApp = nullptr;
}

// Valid only while a CVesmarApp exists; the pointer is null before and after.
CVesmarApp& CVesmarApp::Instance() { return *g_pApp; }

bool CVesmarApp::InitInstance(const std::vector<std::string>& args) {
    RunFirstStartStep();
    const CommandLine cl = ParseCommandLine(args);
    CSplashWindow::EnableSplash(cl.showSplash);
    m_recent.Load();

    // The language has to be settled before the first text is shown, including the error for an
    // unreadable file below.
    platform::ReadLanguageFile(&m_bEnglish, g_strAppPath);
    g_bEnglish = StartLanguage(m_bEnglish, platform::SystemLanguageIsChinese());
    orva::BindUiLanguage(&g_bEnglish);

    // A document that cannot be read ends the program before any window shows.
    if (!cl.file.empty()) {
        // The probe list is thrown away; the file is read again into the document by
        // OpenDocumentFile once the frame exists.
        CSpecDataList probe;
        if (LoadRunFile(cl.file, probe) != RunFileStatus::Ok) {
            std::fprintf(stderr, "%s %s\n", g_bEnglish ? "Failed to open document:" : "打开文档失败:", cl.file.c_str());
            m_iExitCode = 1;
            return false;
        }
    }

    m_pMessages = std::make_unique<orva::QtMessageSinkScope>();
    InstallResultSources();
    m_pDoc = std::make_unique<CVesmarDoc>();
    m_pFrame = std::make_unique<CMainFrame>(*m_pDoc);
    // A cancelled creation is a normal end with exit code 0, a failed one gives 1. Both come
    // before m_bRunning is set, so the recent files are not saved.
    switch (m_pFrame->Create()) {
        case CMainFrame::CreateResult::Ok: break;
        case CMainFrame::CreateResult::Cancelled:
            m_pFrame.reset();
            m_iExitCode = 0;
            return false;
        case CMainFrame::CreateResult::Failed:
            m_pFrame.reset();
            m_iExitCode = 1;
            return false;
    }
    m_bRunning = true;
    // With no file a new document is made, otherwise the named one is opened; either failure takes
    // the running program down again with exit code 1.
    if (cl.file.empty() ? !OnFileNew() : !OpenDocumentFile(cl.file)) {
        ExitInstance();
        m_iExitCode = 1;
        return false;
    }
    m_pDoc->UpdateAllViews(kInitialUpdateHint);
    m_pFrame->showMaximized();
    return true;
}

// Does its work once: a second call, or one before the start was complete, just hands the code
// back.
int CVesmarApp::ExitInstance(int code) {
    if (!m_bRunning) return code;
    m_bRunning = false;
    m_pFrame.reset();
    m_pDoc.reset();
    m_recent.Save();
    return code;
}

bool CVesmarApp::OnFileNew() {
    // A false answer from SaveModified ends the command before the document is touched.
    if (!m_pFrame || !m_pFrame->SaveModified()) return false;
    if (!m_pDoc->OnNewDocument()) return false;
    m_pFrame->UpdateTitle();
    m_pDoc->UpdateAllViews();
    return true;
}

void CVesmarApp::OnFileOpen() {
    if (!m_pFrame) return;
    const QString path = QFileDialog::getOpenFileName(m_pFrame.get(), QString(), QString::fromStdString(g_strAppPath),
                                                      UiText("Orvalux 文件 (*.orva)", "Orvalux Files (*.orva)"));
    if (!path.isEmpty()) OpenDocumentFile(path.toStdString());
}

bool CVesmarApp::OpenDocumentFile(const std::string& path) {
    if (!m_pFrame || !m_pFrame->SaveModified()) return false;
    const RunFileStatus status = m_pDoc->OnOpenDocument(path);
    if (status != RunFileStatus::Ok) {
        // A file of another kind has been named already by its reader.
        if (status != RunFileStatus::NotRunFile)
            platform::ShowMessage2(g_bEnglish, "打开文档失败。\n" + path, "Failed to open document.\n" + path,
                                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
        // The path leaves the recent list after any failure, even one that showed no message here.
        m_recent.Remove(path);
        return false;
    }
    m_recent.Add(path);
    m_pFrame->UpdateTitle();
    m_pDoc->UpdateAllViews();
    return true;
}

void CVesmarApp::OnAppAbout() {
    const std::string device = AboutDeviceLine(
        g_iCommMode, g_bTesting,
        // The demo head touches no device: it has no number to read.
        [](std::string* sn) { return g_bDemo ? 0 : g_SpecEngine.m_Head.ReadSN(sn); }, g_strDriverVer);
    CAboutDlg box(m_pFrame.get());
    box.SetLanguage(g_bEnglish);
    box.SetLine(0, g_bEnglish ? QStringLiteral("Orvalux HIGH ACCURACY ARRAY SPECTRORADIOMETER")
                              : QStringLiteral("澄栖高精度快速光谱辐射计测试与分析软件 Orvalux"));
    // __DATE__ is the day this source was compiled, so it changes only when this unit is built
    // again.
    box.SetLine(1, QString::fromStdString(AboutVersionLine(__DATE__)));
    box.SetLine(2, UiText("本软件用于光源的光谱、色度和光度测试。", "Spectral, colour and photometric testing of light sources."));
    box.SetLine(3, UiText("版权所有 澄栖光电 OSTRELIN。", "Copyright OSTRELIN. All rights reserved."));
    box.SetLine(4, QString::fromStdString(device));
    box.exec();
}
