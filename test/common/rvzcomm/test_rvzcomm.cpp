// The reading side of the RVZ / GVK letter link against the source simulator.
#include <gtest/gtest.h>

#include <clocale>

#include "RvzSourceSim.h"
#include "platform/message.h"
#include "rvzcomm/RVZ1010MComm.h"

namespace {

using sim::RvzSourceSim;

class RvzComm : public ::testing::Test {
protected:
    void SetUp() override {
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        CRVZ1010MComm::SetTimeScale(0.02);
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return platform::kIdOk;
        });
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        platform::SetMessageSink({});
        CRVZ1010MComm::SetTimeScale(1.0);
        CRVZ1010MComm::s_bEnglish = 0;
    }
    std::vector<std::string> messages;
};

TEST_F(RvzComm, TrimZerosTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"},         {"0000", "0"},   {"005.20", "5.20"}, {"000.50", "0.50"},
        {".5", "0"},       {"120.0", "120.0"}, {"-0.10", "-0.10"}, {"0", "0"},
    };
    for (auto [in, out] : cases) {
        std::string s = in;
        CRVZ1010MComm::TrimZeros(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST_F(RvzComm, ConstructionDefaults) {
    CRVZ1010MComm link;
    EXPECT_EQ(link.m_strPort, "COM1");
    EXPECT_EQ(link.m_strAddress, "27");
    EXPECT_EQ(link.m_nBaud, 2400);
    EXPECT_EQ(link.m_bSimulate, 0);
}

TEST_F(RvzComm, ReadValuesParsesTheFieldsAfterTheirSeparators) {
    RvzSourceSim dev;
    dev.SetReading("220.5", "0.250", "055.1", "-0.10", '3');
    CRVZ1010MComm link;
    link.m_strPort = dev.Path();
    ASSERT_EQ(link.ReadValues(), 1);
    EXPECT_FLOAT_EQ(link.m_fVoltage, 220.5f);
    EXPECT_FLOAT_EQ(link.m_fCurrent, 0.25f);
    EXPECT_FLOAT_EQ(link.m_fPower, 55.1f);
    EXPECT_EQ(link.m_fPF, 0.0f);
    EXPECT_EQ(link.m_strCurrent, "0.250");
    EXPECT_EQ(link.m_strPower, "55.1");
    EXPECT_EQ(link.m_strPF, "-0.10");
    EXPECT_EQ(link.m_cAlarmCode, '3');
    auto log = dev.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].byte, 27);
    EXPECT_EQ(log[0].parity, sim::Parity::Mark);
    EXPECT_EQ(log[1].byte, 'G');
    EXPECT_EQ(log[1].parity, sim::Parity::Space);
    EXPECT_FALSE(dev.ProgramHasPortOpen());

    for (auto f : {RvzSourceSim::Fault::ShortReading, RvzSourceSim::Fault::WrongAck, RvzSourceSim::Fault::Silent}) {
        dev.fault = f;
        EXPECT_EQ(link.ReadValues(), 0);
        EXPECT_FALSE(dev.ProgramHasPortOpen());
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(RvzComm, SetRemoteSuccessRefusalAndMessages) {
    RvzSourceSim dev;
    CRVZ1010MComm link;
    link.m_strPort = dev.Path();
    EXPECT_EQ(link.SetRemote(1), 1);
    EXPECT_EQ(link.SetRemote(0), 1);
    EXPECT_EQ(dev.RemoteCommands(), 1);
    EXPECT_EQ(dev.LocalCommands(), 1);

    dev.fault = RvzSourceSim::Fault::Refuse;
    dev.refuseCode = '1';
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(link.m_bDeviceError, 1);
    dev.refuseCode = 0x7A;
    EXPECT_EQ(link.SetRemote(1), 0);
    // 'E' without its code: nothing could be shown, so the caller is not told it was.
    dev.fault = RvzSourceSim::Fault::RefuseNoCode;
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(link.m_bDeviceError, 0);
    dev.fault = RvzSourceSim::Fault::NoAddressReply;
    EXPECT_EQ(link.SetRemote(1), 0);
    CRVZ1010MComm::s_bEnglish = 1;
    EXPECT_EQ(link.SetRemote(1), 0);
    link.m_strPort = "/nonexistent/port";
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"仪器处于参数设定状态，请先退出！", "Error Code = 0x7A",
                                                  "与仪器地址握手失败！", "Can not read address!",
                                                  "Can not open serial port!"}));
    EXPECT_FALSE(dev.ProgramHasPortOpen());
}

}  // namespace
