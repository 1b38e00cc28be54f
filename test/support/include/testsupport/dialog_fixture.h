#pragma once
// A ScratchTest for dialogs: one offscreen application for the test program,
// the user's locale German with C numbers (as the programs run once Qt has
// started), controls found by their object names, screenshots under
// build/<preset>/screenshots/. Include it from one source file of a test program.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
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
    // Shows the window at its default size and checks that no text is cut:
    // every label and button has the width its text needs, and every list
    // shows all its columns, each at least as wide as its title, without a
    // horizontal scroll bar.
    static void ExpectNothingCut(QWidget& w, const std::string& what) {
        w.show();
        QApplication::processEvents();
        for (QLabel* l : w.findChildren<QLabel*>()) {
            if (!l->isVisible() || l->wordWrap()) continue;
            EXPECT_GE(l->width(), l->minimumSizeHint().width()) << what << ": " << l->text().toStdString();
        }
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty()) continue;  // arrows and icons carry no text to cut
            EXPECT_GE(b->width(), b->minimumSizeHint().width()) << what << ": " << b->text().toStdString();
        }
        for (QTableWidget* t : w.findChildren<QTableWidget*>()) {
            EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0) << what << ": columns hidden behind a scroll bar";
            for (int c = 0; c < t->columnCount(); ++c)
                EXPECT_GE(t->columnWidth(c), t->horizontalHeader()->sectionSizeHint(c))
                    << what << ": column " << c << " cut";
        }
    }
    template <class T>
    static T* Child(QWidget& w, const char* id) {
        T* c = w.findChild<T*>(id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
};

}  // namespace testsupport
