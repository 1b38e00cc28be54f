#pragma once
// The offscreen fixture of RVZ_Term's and GVK_Term's windows: the scratch
// folder as program directory and profile folder, the source simulator, and
// waiting for the dialogs' jobs while the event loop runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <thread>

#include "term_test.h"
#include "testsupport/dialog_fixture.h"

namespace term_test {

class TermDialogTest : public TermFixture<testsupport::DialogTest> {
protected:
    // Runs the event loop until `done` (true) or `ms` have passed (false).
    static bool Until(const std::function<bool()>& done, int ms = 8000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static void Click(QWidget& w, const char* id) {
        auto* b = Child<QPushButton>(w, id);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
    }
    static void Type(QWidget& w, const char* id, const QString& text) {
        auto* e = Child<QLineEdit>(w, id);
        if (e) e->setText(text);
    }
};

}  // namespace term_test
