#pragma once
// The grading editors' tests: a program directory and a profile of their own,
// the program's file chooser answered by the test, modal dialogs answered as
// they show, and typing as the operator types (key by key).
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "DocCommands.h"
#include "platform/appdir.h"
#include "testsupport/dialog_fixture.h"
#include "ui/UiLanguage.h"

class EditorTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_oldApp = g_strAppPath;
        m_app = m_dir + "app/";
        std::filesystem::create_directories(m_app + "Class");
        g_strAppPath = m_app;
        platform::SetProgramDir(m_app);
        g_bEnglish = 1;
        orva::BindUiLanguage(&g_bEnglish);
        DocumentFileChooser() = [this](const FileAsk& ask, QWidget*) {
            m_asks.push_back(ask);
            return m_nextFile;
        };
    }
    void TearDown() override {
        DocumentFileChooser() = nullptr;
        orva::BindUiLanguage(nullptr);
        g_strAppPath = m_oldApp;
        platform::SetProgramDir(ORVA_APPDIR);
        g_bEnglish = 1;
        DialogTest::TearDown();
    }

    // Runs `answer` on the next modal dialog named `name` once it shows (the
    // answer closes it).
    static void OnModal(const char* name, std::function<void(QDialog*)> answer) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, name, answer] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || modal->objectName() != QLatin1String(name)) return;
            timer->stop();
            timer->deleteLater();
            answer(modal);
        });
        timer->start(5);
    }
    // Types `text` into the field key by key.
    static void Type(QWidget* w, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    static void PressEnter(QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    static void Click(QWidget& dlg, const char* id) {
        auto* b = dlg.findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    static std::string Lang() { return g_bEnglish ? "_en.png" : "_zh.png"; }
    std::string ProfilePath() const { return m_dir + "Local AppWizard-Generated Applications/Orvalux.ini"; }

    std::string m_app, m_oldApp;
    std::string m_nextFile;
    std::vector<FileAsk> m_asks;
};
