/*
 * Runs a service page without a screen and lets a test act on it as a user would, through control
 * ids. SetUp builds the scratch folder first, then the demo engine on it, then the language and
 * file dialog hooks; TearDown undoes them in reverse. A test clicks or fills in controls, calls
 * Pump while the page's worker runs, then checks fields and the messages collected by the base
 * fixture. Pages refer to the engine in env, so they must be gone before TearDown destroys it.
 */
#pragma once
// The service pages offscreen on the engine in demo mode: controls driven by
// their ids, file dialogs answered by the test, and the event loop pumped
// while a page's worker runs.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PageForm.h"
#include "calib_env.h"
#include "platform/textfile.h"
#include "testsupport/dialog_fixture.h"
#include "ui/UiLanguage.h"

class PageTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        env.SetUp(m_dir);
        orva::BindUiLanguage(&g_bEnglish);
        // Each request is recorded before it is answered. nextFile is not cleared afterwards, so
        // later dialogs get the same answer until the test changes it.
        calib::SetFileChooser([this](QWidget*, const calib::FileAsk& ask) {
            asks.push_back(ask);
            return QString::fromStdString(nextFile);
        });
    }
    void TearDown() override {
        // The chooser holds a pointer to this fixture and must not outlive it.
        calib::SetFileChooser(nullptr);
        orva::BindUiLanguage(nullptr);
        env.TearDown();
        DialogTest::TearDown();
    }

    // Pumps the event loop until pred holds or ms have passed.
    template <class Pred>
    static bool Pump(Pred pred, int ms = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more round delivers events queued just as pred turned true or time ran out. pred is
        // then asked again, so the result reflects the state after them.
        QApplication::processEvents();
        return pred();
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. The enabled
    // check matters because Qt ignores click() on a disabled button.
    static void Click(QWidget& page, const char* id) {
        auto* b = Child<QAbstractButton>(page, id);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
    }
    static void Type(QWidget& page, const char* id, const QString& text) {
        if (auto* e = Child<QLineEdit>(page, id)) e->setText(text);
    }
    static void Pick(QWidget& page, const char* id, int index) {
        if (auto* c = Child<QComboBox>(page, id)) c->setCurrentIndex(index);
    }
    // A missing control counts as disabled, so expecting false also passes for a mistyped id.
    static bool Enabled(QWidget& page, const char* id) {
        auto* w = Child<QWidget>(page, id);
        return w && w->isEnabled();
    }
    static QString FieldText(QWidget& page, const char* id) {
        auto* e = Child<QLineEdit>(page, id);
        return e ? e->text() : QString();
    }
    // Matches part of a message, whereas Count needs the whole text to be equal.
    bool Said(const std::string& text) {
        std::lock_guard<std::mutex> l(m_msgMutex);
        for (const auto& m : m_messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& text) {
        std::lock_guard<std::mutex> l(m_msgMutex);
        int n = 0;
        for (const auto& m : m_messages) n += m == text;
        return n;
    }

    CalibEnv env;
    std::string nextFile;  // what the next file dialog answers ("" = Cancel)
    std::vector<calib::FileAsk> asks;
};
