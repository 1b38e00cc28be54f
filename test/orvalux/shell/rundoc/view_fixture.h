#pragma once
// The list view's tests: Orvalux started in demo mode in a program directory
// of its own, runs written by the run-file code and opened as the operator
// opens them, and modal dialogs answered by the test.
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "DocCommands.h"
#include "ReportSettings.h"
#include "RunFile.h"
#include "SpecDataList.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "VesmarView.h"
#include "run_fixture.h"
#include "../shell_fixture.h"

class RunViewTest : public ShellTest {
protected:
    void TearDown() override {
        m_pApp.reset();
        DocumentFileChooser() = nullptr;
        g_bTesting = 0;
        ShellTest::TearDown();
    }

    // Starts the program in the language given, in demo mode.
    void Start(int english = 1) {
        m_pApp.reset();
        CSpecEngine::SeedDemoProfile();  // demo mode unless the test wrote a profile
        g_bCheckNewRows = 1;             // as at every start of the program
        WriteFile(m_app + "set.lang", english ? "English:1\r\n" : "English:0\r\n");
        setenv("LANG", english ? "en_US.UTF-8" : "zh_CN.UTF-8", 1);
        m_pApp = std::make_unique<CVesmarApp>();
        ASSERT_TRUE(m_pApp->InitInstance({}));
        ASSERT_NE(View(), nullptr);
    }
    CMainFrame& Frame() { return *m_pApp->Frame(); }
    CVesmarDoc& Doc() { return *m_pApp->Document(); }
    CVesmarView* View() { return CVesmarView::Of(*m_pApp->Frame()); }

    // A run of n results written by the run-file code; `options` may change
    // the options stored with it.
    std::string WriteRun(int n, const std::string& name = "run.orva",
                         const std::function<void(COptionData&)>& options = nullptr) {
        CSpecDataList list;
        for (int i = 0; i < n; ++i) list.Add(MakeResult(i));
        if (options) options(list.m_Option);
        const std::string path = m_dir + name;
        EXPECT_TRUE(SaveRunFile(path, list));
        return path;
    }
    void Open(const std::string& path) {
        ASSERT_TRUE(m_pApp->OpenDocumentFile(path));
        Pump([] { return false; }, 50);
    }

    // Runs `answer` on the next modal dialog, once it shows; the answer closes it.
    static void OnNextModal(std::function<void(QWidget*)> answer) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            timer->stop();
            timer->deleteLater();
            answer(modal);
        });
        timer->start(10);
    }
    static std::string Lang() { return g_bEnglish ? "_en.png" : "_zh.png"; }

    std::unique_ptr<CVesmarApp> m_pApp;
};
