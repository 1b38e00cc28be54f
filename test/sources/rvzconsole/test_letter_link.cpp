// RVZConsole's letter link against the letter-protocol source simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RvzSourceSim.h"
#include "control_fixture.h"
#include "rvzconsole/LetterLink.h"
#include "rvzconsole/ViewSettings.h"
#include "testsupport/fixture.h"

using namespace rvzconsole;
using rvztest::WaitFor;

namespace {

class LetterLinkTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        CRVZ1010MComm::SetTimeScale(0.05);
        link.SetPort(dev.Path());
    }
    void TearDown() override {
        CRVZ1010MComm::SetTimeScale(1.0);
        ScratchTest::TearDown();
    }
    std::string DataOf(char letter) {
        for (const auto& c : dev.Commands())
            if (c.letter == letter) return c.data;
        return {};
    }
    // The set of the 46-byte example frame: M1, 65/45/50 Hz, 250/0/220 V, 2 A, 500 W, on, 0-300 V.
    static Parameter Example() {
        Parameter p;
        p.m_iSettingsM = 0;
        p.m_fFrequenceUpper = 65;
        p.m_fFrequenceLow = 45;
        p.m_fOutputFrequence = 50;
        p.m_fVoltageUpper = 250;
        p.m_fVoltageLow = 0;
        p.m_fOutputVoltage = 220;
        p.m_fAlarmCurrent = 2;
        p.m_fAlarmPower = 500;
        p.m_bCurrentEn = 1;
        p.m_iRangeU = 1;
        p.m_fOuterIFactor = 12.34f;
        p.m_bOuterISample = true;
        return p;
    }
    sim::RvzSourceSim dev;
    CLetterLink link;
};

}  // namespace

TEST_F(LetterLinkTest, FramesGoOutByteForByteOnTheGivenPort) {
    ASSERT_EQ(link.SetParamD(Example()), 1);
    ASSERT_EQ(link.SendZValue(Example()), 1);
    const std::string d = DataOf('D');
    EXPECT_EQ(d, "0:0650:0450:0500:2500:0000:2200:2000:0500:1:1/");
    EXPECT_EQ(d.size(), 46u);
    EXPECT_EQ(DataOf('Z'), "1234:1:0/");
    EXPECT_EQ(dev.WrongParityBytes(), 0);  // the address under mark parity, the letters under space

    // The RVZ1020 takes its alarm current in five digits; four digits refuse it unsent.
    Parameter big = Example();
    big.m_iSettingsM = 2;
    big.m_fAlarmCurrent = 18.4f;
    dev.ClearCommands();
    EXPECT_EQ(link.SetParamT(big), 0);
    EXPECT_EQ(dev.Letters(), "");
    link.SetFiveDigits(true);
    ASSERT_EQ(link.SetParamD(big), 1);
    ASSERT_EQ(link.SetParamT(big), 1);
    EXPECT_EQ(DataOf('D'), "2:0650:0450:0500:2500:0000:2200:18400:0500:1:1/");
    EXPECT_EQ(DataOf('T'), "0500:2200:18400:0500:1/");

    dev.SetReading("220.5", "-0.01", "110.2", "0.985");
    LetterReading r;
    ASSERT_EQ(link.ReadValues(r), 1);
    EXPECT_FLOAT_EQ(r.voltage, 220.5f);
    EXPECT_FLOAT_EQ(r.current, 0.0f);  // negative reads as 0
    EXPECT_FLOAT_EQ(r.pf, 0.985f);
    ASSERT_EQ(link.StartOutput(), 1);
    EXPECT_TRUE(dev.OutputOn());
    ASSERT_EQ(link.Reset(), 1);
    EXPECT_FALSE(dev.OutputOn());
}

TEST_F(LetterLinkTest, AMissingPortOrAnUnansweredAddressFailsWithoutAMessage) {
    dev.fault = sim::RvzSourceSim::Fault::NoAddressReply;
    EXPECT_EQ(link.SetRemote(1), 0);
    link.SetPort("/dev/does-not-exist");
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_TRUE(m_messages.empty());
    // The source's own refusal is shown, in Chinese.
    link.SetPort(dev.Path());
    dev.fault = sim::RvzSourceSim::Fault::Refuse;
    dev.refuseCode = '2';
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(m_messages, std::vector<std::string>{"仪器已经处于启动输出状态！"});
}

TEST_F(LetterLinkTest, ACommandWaitsForTheLinkAndGivesUpAfterItsWait) {
    CRVZ1010MComm::SetTimeScale(1.0);
    dev.baud = 300;  // a reading takes about a second on the line
    LetterReading r;
    std::atomic<int> first{-1};
    std::thread reader([&] { first = link.ReadValues(r); });
    ASSERT_TRUE(WaitFor([&] { return dev.ProgramHasPortOpen(); }));
    EXPECT_EQ(link.SetRemote(1), 1);  // waited, then went ahead
    reader.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(dev.Letters(), "GM");

    link.SetBusyWait(100);
    std::thread slow([&] { first = link.ReadValues(r); });
    ASSERT_TRUE(WaitFor([&] { return dev.ProgramHasPortOpen(); }));
    EXPECT_EQ(link.SetRemote(0), 0);
    slow.join();
    EXPECT_EQ(dev.Letters(), "GMG");  // the one that gave up never reached the port
}
