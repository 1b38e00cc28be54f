#pragma once
// The fixture of the shared controls' tests: an offscreen dialog test with the
// controls' language bound to m_english (English unless a test says otherwise).
#include "testsupport/dialog_fixture.h"
#include "ui/UiLanguage.h"

class UiTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_english = 1;
        orva::BindUiLanguage(&m_english);
    }
    void TearDown() override {
        orva::BindUiLanguage(nullptr);
        DialogTest::TearDown();
    }
    static inline int m_english = 1;
};
