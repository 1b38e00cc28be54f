#pragma once
// What the tests of Talvex's lamp supplies on screen share: the program
// directory at the test's folder, Talvex's profile there, and the supplies'
// files (range.dat, limit.set, btsta.dat with two lamp types, GBsta.dat).
// Include it from one source file of a test program (it brings the dialog
// fixture).
#include <fstream>
#include <memory>
#include <string>

#include "platform/profile.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"
#include "ui/UiLanguage.h"

namespace talvex_test {

inline constexpr const char* kLimitSet =
    "VOL    RANGE(V):0 600\r\nFREQ   RANGE(kHz):20 40\r\nCURR   RANGE(mA):0 600\r\n";

struct LampFilesTest : testsupport::DialogTest {
    std::unique_ptr<platform::Profile> profile;
    std::string savedAppPath;
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
        orva::BindUiLanguage(&g_bEnglish);  // as the program does at start: the shared controls follow it
        g_bBallastLampOn = 0;
        savedAppPath = g_strAppPath;
        g_strAppPath = m_dir;
        profile = std::make_unique<platform::Profile>(m_dir + "Talvex.ini");
        Write("range.dat", "U RANGE:0 30\r\nI RANGE:0 5\r\n");
        Write("limit.set", kLimitSet);
        Write("btsta.dat",
              "Power(W)  Current(A)   Us(V)\r\nLimit:0.1\r\nTYPE Number:2\r\nT8\r\nNum:2\r\n36 0.43 103\r\n"
              "18 0.37 59\r\nT5\r\nNum:1\r\n28 0.17 167\r\n");
        Write("GBsta.dat", "Power(W)  Voltage(V) Current(A)  RES(ohm)\r\nNum:1\r\n36 103 0.43 240\r\n");
    }
    void TearDown() override {
        g_bBallastLampOn = 0;
        g_strAppPath = savedAppPath;
        orva::BindUiLanguage(nullptr);
        DialogTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + name) << text; }
};

}  // namespace talvex_test
