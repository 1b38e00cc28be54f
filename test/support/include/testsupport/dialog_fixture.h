#pragma once
// A ScratchTest for dialogs: one offscreen application for the test program,
// the user's locale German with C numbers (as the programs run once Qt has
// started), controls found by their object names, screenshots under
// build/<preset>/screenshots/. Include it from one source file of a test program.
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <clocale>
#include <string>

#include "testsupport/fixture.h"

// Fontconfig keeps its caches until the process ends; the leak checker of the
// sanitizer build would count them against the test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace testsupport {

class DialogTest : public ScratchTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "dialog_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        setlocale(LC_ALL, "de_DE.UTF-8");
        setlocale(LC_NUMERIC, "C");
    }
    void SetUp() override {
        ScratchTest::SetUp();
        QDir().mkpath(QString(ORVA_BINARY_DIR) + "screenshots");
    }
    static void Shot(QWidget& w, const std::string& file) {
        w.grab().save(QString(ORVA_BINARY_DIR) + "screenshots/" + QString::fromStdString(file));
    }
    template <class T>
    static T* Child(QWidget& w, const char* id) {
        T* c = w.findChild<T*>(id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
};

}  // namespace testsupport
