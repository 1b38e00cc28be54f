#pragma once
// The grading editors' tests: the shell's program directory and profile of
// their own, the program's file chooser answered by the test, modal dialogs
// answered as they show, and typing as the operator types (key by key).
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "DocCommands.h"
#include "shell_fixture.h"

// Runs `answer` on the next modal dialog named `name` once it shows (the
// answer closes it).
inline void AnswerModal(const char* name, std::function<void(QDialog*)> answer) {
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

class EditorTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fs::create_directories(m_app + "Class");
        DocumentFileChooser() = [this](const FileAsk& ask, QWidget*) {
            m_asks.push_back(ask);
            return m_nextFile;
        };
    }
    void TearDown() override {
        DocumentFileChooser() = nullptr;
        g_bEnglish = 1;
        ShellTest::TearDown();
    }

    static void OnModal(const char* name, std::function<void(QDialog*)> answer) {
        AnswerModal(name, std::move(answer));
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

    std::string m_nextFile;
    std::vector<FileAsk> m_asks;
};
