// The System Setup exchange of the engine, with a sheet that edits the values
// it is given and ends with OK or Cancel.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "LedTempCtrl.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "SystemSetup.h"
#include "platform/profile.h"
#include "testsupport/fixture.h"

namespace {

// Runs the engine's ShowSystemSetup with a scripted sheet in place of a dialog. The sheet callback
// keeps a copy of the values it receives, applies the test's edits and answers OK or Cancel; the
// tests then look at the engine, the globals, the files in a scratch folder and the recorded
// filter moves. Much of this state is global, so SetUp puts it in a known condition and TearDown
// restores it before the next test.
std::mutex g_wheelMutex;
std::vector<int> g_wheel;  // positions the head was asked to move to

// Stands in for the bus call that turns the filter wheel. Homing moves are left out, so the list
// holds only real target positions; the result 1 reports success.
int RecordWheel(int position, int home) {
    std::lock_guard<std::mutex> l(g_wheelMutex);
    if (!home) g_wheel.push_back(position);
    return 1;
}

// Hands over the positions and empties the list in one locked step, so each call shows only the
// moves since the last one.
std::vector<int> Wheel() {
    std::lock_guard<std::mutex> l(g_wheelMutex);
    return std::exchange(g_wheel, {});
}

class SystemSetupTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // German formatting uses a decimal comma, so number handling that follows the locale would
        // show up here. If that locale is not installed, setlocale changes nothing.
        setlocale(LC_ALL, "de_DE.UTF-8");
        app = m_dir + "app/";
        std::filesystem::create_directories(app + "cal");
        g_strAppPath = app;
        g_bEnglish = 1;
        g_bDemo = false;
        g_fWL1 = 380;
        g_fWL2 = 780;
        g_iLEDTMPType = 0;
        OrvaBus().SeleColor = RecordWheel;
        SetDeviceSleep([](int) {});
        g_iOrvaFilter = -1;
        // Drops positions left by an earlier test.
        Wheel();
        e = std::make_unique<CSpecEngine>();
        e->m_strSpecType = "ORVA2000_V1_USB";
    }
    void TearDown() override {
        // The installed callbacks hold a pointer to this fixture, so they must go before it is
        // destroyed.
        SetSystemSetupHost({});
        OrvaBus() = DefaultOrvaBus();
        SetDeviceSleep(nullptr);
        CMX100LEDTMP_Factory::ReleaseInstance();
        g_fWL1 = 380;
        g_fWL2 = 780;
        g_bDemo = false;
        setlocale(LC_ALL, "C");
        ScratchTest::TearDown();
    }

    // Installs a sheet that edits the values and ends with OK (or Cancel).
    void Sheet(std::function<void(SystemSetupValues&)> edit, bool ok) {
        SetSystemSetupHost({[this] { return power; }, [this](const SetupPowerValues& p) { written = p; },
                            [edit, ok, this](SystemSetupValues& v) {
                                // The copy is taken before the edit, so seen holds what the engine
                                // handed over and not what the sheet made of it.
                                seen = v;
                                edit(v);
                                return ok;
                            },
                            {}});
    }
    // Binary mode keeps "\r\n" as written, which the byte-for-byte file comparisons rely on.
    void WriteFile(const std::string& rel, const std::string& text) { std::ofstream(app + rel, std::ios::binary) << text; }
    std::string ReadFile(const std::string& rel) {
        std::ifstream in(app + rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string app;
    std::unique_ptr<CSpecEngine> e;
    SetupPowerValues power, written;
    SystemSetupValues seen;
};

}  // namespace

// The typed limits are first put in order and then cut to the head's range: 1050 and 250 become
// 250 to 1050 on a 200 to 1100 head, and 300 to 900 becomes 380 to 780 on a 380 to 780 head.
TEST_F(SystemSetupTest, RecordedRangeIsOrderedAndKeptInsideTheHead) {
    struct Case {
        float head1, head2, typed1, typed2, saved1, saved2;
    };
    const Case cases[] = {
        {380, 780, 780, 380, 380, 780},  // typed backwards
        {380, 780, 300, 900, 380, 780},  // wider than the head
        {380, 780, 400, 700, 400, 700},  // inside stays
        {200, 1100, 1050, 250, 250, 1050},
        {380, 780, 900, 1000, 380, 780},  // no overlap at all: the head's range
    };
    for (const Case& c : cases) {
        e->m_fWL1 = c.head1;
        e->m_fWL2 = c.head2;
        Sheet([&](SystemSetupValues& v) {
            v.test.wl1 = c.typed1;
            v.test.wl2 = c.typed2;
        }, true);
        e->ShowSystemSetup();
        EXPECT_FLOAT_EQ(g_fWL1, c.saved1) << c.typed1 << "-" << c.typed2;
        EXPECT_FLOAT_EQ(g_fWL2, c.saved2) << c.typed1 << "-" << c.typed2;
    }
}

TEST_F(SystemSetupTest, OkCopiesBackMovesTheFilterGivesTheFixtureItsPortAndWritesTheFiles) {
    e->m_iTestType = 1;
    e->m_bUseListCal = 1;
    e->m_iListCalSele = 4;
    e->m_nAngleView = 2;
    e->m_bSetupFromService = 1;
    g_ColorStandard.m_Muster.m_arType.assign(2, CMusterType());
    g_ColorStandard.m_Muster.m_arType[1].m_strName = "warm";
    // The file already holds three times, so the sheet must receive 1, 2, 3 even though the test
    // never sets the engine's own list.
    WriteFile("MutiTime.dat", "TimeTest:0\r\nNUM:3\r\n1\r\n2\r\n3\r\n");
    power.souType = 0;
    power.souComm = "COM3";

    Sheet([](SystemSetupValues& v) {
        v.test.testType = 3;
        v.test.useListCal = 0;  // the chosen entry goes with it
        v.test.listCalSele = 9;
        v.test.bAtt = 1;
        v.test.iAtt = 1;
        v.timed.timeTest = 1;
        v.timed.times = {1, 2, 3, 30, 30};
        v.fixture.com = "COM7";
        v.fixture.type = 1;
        v.power.setVol = 110;
    }, true);
    e->ShowSystemSetup();

    // What the sheet was given.
    EXPECT_EQ(seen.timed.times, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seen.power.souComm, "COM3");
    EXPECT_EQ(seen.context.angleNames, (std::vector<std::string>{"0.1", "0.2"}));
    EXPECT_EQ(seen.context.typicalNames, (std::vector<std::string>{"NEW", "warm"}));
    EXPECT_EQ(seen.context.fromService, 1);
    // The colour standard is global, so the two entries made above are removed again.
    g_ColorStandard.m_Muster.m_arType.clear();

    // What OK did.
    EXPECT_EQ(e->m_iTestType, 3);
    EXPECT_EQ(e->m_bUseListCal, 0);
    // Switching the list calibration off resets the chosen entry to 0, although the sheet left 9
    // in it.
    EXPECT_EQ(e->m_iListCalSele, 0);
    EXPECT_EQ(e->m_bBATT, 1);
    // Attenuator choice 1 in the sheet becomes wheel position 3, and exactly one move is made.
    EXPECT_EQ(Wheel(), std::vector<int>{3});
    EXPECT_EQ(g_iLEDTMPType, 1);
    // The factory is asked for type 1, the type chosen in the sheet, and its controller must have
    // taken port 7 from "COM7".
    EXPECT_EQ(CMX100LEDTMP_Factory::GetInstance(1)->m_iPort, 7);
    EXPECT_FLOAT_EQ(written.setVol, 110);
    // The repeated 30 is kept, and NUM counts both of them.
    EXPECT_EQ(ReadFile("MutiTime.dat"), "TimeTest:1\r\nNUM:5\r\n1\r\n2\r\n3\r\n30\r\n30\r\n");
    platform::Profile p = OpenAppProfile();
    EXPECT_EQ(p.GetInt("Vesmar SETUP", "TestType", -1), 3);
}

TEST_F(SystemSetupTest, CancelChangesNothingButTheRepairsAndTheReReadList) {
    const std::string file = "TimeTest:1\r\nNUM:2\r\n10\r\n20\r\n";
    WriteFile("MutiTime.dat", file);
    // This 99 must give way to the file's 10 and 20, because the list is read again before the
    // sheet opens and stays that way after Cancel.
    e->m_arTimeTest = {99};
    e->m_fPulseTime = 0;
    e->m_iPulseNum = -3;
    e->m_iMode = 1;
    e->m_strLEDTMPCom = "COM5";
    // A marker the write callback would overwrite; finding -1 afterwards shows it was never
    // called.
    written.setVol = -1;

    Sheet([](SystemSetupValues& v) {
        v.test.mode = 0;
        v.test.bAtt = 1;
        v.test.wl1 = 500;
        v.timed.times.push_back(40);
        v.fixture.com = "COM9";
        v.power.setVol = 110;
    }, false);
    e->ShowSystemSetup();

    // A pulse time of 0 and a pulse count of -3 are both raised to 1, whatever the sheet answers.
    EXPECT_FLOAT_EQ(e->m_fPulseTime, 1.0f);
    EXPECT_EQ(e->m_iPulseNum, 1);
    EXPECT_EQ(e->m_iTimeTest, 1);
    EXPECT_EQ(e->m_arTimeTest, (std::vector<int>{10, 20}));
    EXPECT_EQ(e->m_iMode, 1);
    EXPECT_EQ(e->m_bBATT, 0);
    EXPECT_FLOAT_EQ(g_fWL1, 380);
    EXPECT_EQ(e->m_strLEDTMPCom, "COM5");
    EXPECT_FLOAT_EQ(written.setVol, -1) << "the supply settings were not written";
    EXPECT_TRUE(Wheel().empty());
    EXPECT_EQ(ReadFile("MutiTime.dat"), file);
    // The default of -1 comes back only if the key is absent, so this proves that no profile entry
    // was made.
    EXPECT_EQ(OpenAppProfile().GetInt("Vesmar SETUP", "TestType", -1), -1) << "nothing saved";
}

// No sheet is installed here, so the call must return without one, keep the test type and create
// no time file.
TEST_F(SystemSetupTest, WithoutASheetOnlyTheRepairsHappen) {
    e->m_fPulseTime = -2;
    e->m_iTestType = 2;
    e->ShowSystemSetup();
    EXPECT_FLOAT_EQ(e->m_fPulseTime, 1.0f);
    EXPECT_EQ(e->m_iTestType, 2);
    EXPECT_FALSE(std::filesystem::exists(app + "MutiTime.dat"));
}
