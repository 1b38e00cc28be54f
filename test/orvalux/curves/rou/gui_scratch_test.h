#pragma once
// A scratch folder per test and a GUI application for painting, in English.
#include <QGuiApplication>

#include "AppGlobals.h"
#include "testsupport/fixture.h"

class GuiScratchTest : public testsupport::ScratchTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
    }
};
