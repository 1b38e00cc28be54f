#pragma once
// The page tests' fixture: the colour tables loaded once per program, and
// for each test a program directory of its own with the engine in demo mode.
#include <string>

#include "Tristim.h"
#include "page_wait.h"
#include "rou_env.h"
#include "testsupport/dialog_fixture.h"

class RouPageTest : public testsupport::DialogTest {
protected:
    RouEnv env;
    CSpecEngine* eng = nullptr;

    static void SetUpTestSuite() {
        DialogTest::SetUpTestSuite();
        std::string c1, c2;
        ASSERT_TRUE(CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, ORVA_APPDIR), 1);
    }
    void SetUp() override {
        DialogTest::SetUp();
        env.SetUp(m_dir);
        if (HasFatalFailure()) return;
        eng = env.eng.get();
    }
    void TearDown() override {
        env.TearDown();
        DialogTest::TearDown();
    }
};
