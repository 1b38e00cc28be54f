// The RVZ / GVK letter link against the source simulator: the bytes of every
// letter, the source's error answers and the messages they bring.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <functional>

#include "RvzSourceSim.h"
#include "platform/message.h"
#include "rvzcomm/RVZ1010MComm.h"

namespace {

using sim::RvzSourceSim;
using Fault = RvzSourceSim::Fault;

class RvzComm : public ::testing::Test {
protected:
    void SetUp() override {
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        CRVZ1010MComm::SetTimeScale(0.1);
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return platform::kIdOk;
        });
        link.m_strPort = dev.Path();
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        platform::SetMessageSink({});
        CRVZ1010MComm::SetTimeScale(1.0);
        CRVZ1010MComm::s_bEnglish = 0;
    }
    // The one command the source received, after checking that it came
    // under space parity right after the address under mark parity, and that
    // the port was closed again.
    RvzSourceSim::Command Only() {
        EXPECT_TRUE(dev.WaitIdle());
        auto cmds = dev.Commands();
        EXPECT_EQ(cmds.size(), 1u);
        auto log = dev.Log();
        EXPECT_GE(log.size(), 2u);
        if (log.size() >= 2) {
            EXPECT_EQ(log[0].byte, 27);
            EXPECT_EQ(log[0].parity, sim::Parity::Mark);
            for (size_t k = 1; k < log.size(); ++k) EXPECT_EQ(log[k].parity, sim::Parity::Space) << k;
        }
        EXPECT_FALSE(dev.ProgramHasPortOpen());
        dev.ClearCommands();
        dev.ClearLog();
        return cmds.empty() ? RvzSourceSim::Command{} : cmds[0];
    }
    RvzSourceSim dev;
    CRVZ1010MComm link;
    std::vector<std::string> messages;
};

TEST_F(RvzComm, ConstructionDefaults) {
    CRVZ1010MComm fresh;
    EXPECT_EQ(fresh.m_strPort, "COM1");
    EXPECT_EQ(fresh.m_strAddress, "27");
    EXPECT_EQ(fresh.m_nBaud, 2400);
    EXPECT_EQ(fresh.m_bSimulate, 0);
    EXPECT_EQ(fresh.m_iSettingsM, 1);
    EXPECT_EQ(fresh.m_fOuterIFactor, 0.0f);
}

// Every letter with the bytes it carries, as the source receives them.
TEST_F(RvzComm, TranscriptOfEveryLetter) {
    link.m_fOuterIFactor = 12.34f;
    link.m_bVoltageEn = 1;
    std::string cal;
    const float k[2] = {1.0f, 0.5f};
    struct Case {
        std::function<int()> op;
        char letter;
        std::string data;
    };
    const Case cases[] = {
        {[&] { return link.SetParamD(); }, 'D', "0:0650:0450:0500:2500:0000:2200:2000:0500:1:1/"},
        {[&] { return link.SetParamT(); }, 'T', "0500:2200:2000:0500:1/"},
        {[&] { return link.StartOutput(); }, 'S', ""},
        {[&] { return link.Reset(); }, 'R', ""},
        {[&] { return link.ReadValues(); }, 'G', ""},
        {[&] { return link.SetRemote(1); }, 'M', ""},
        {[&] { return link.SetRemote(0); }, 'E', ""},
        {[&] { return link.SendZValue(); }, 'Z', "1234:0:1/"},
        {[&] { return link.WriteCoefficients(1, k, 2); }, 'P', std::string("\x00\x00\x80\x3F\x00\x00\x00\x3F", 8)},
        {[&] { return link.WriteCoefficients(0, k, 1); }, 'O', std::string("\x00\x00\x80\x3F", 4)},
        {[&] { return link.EnterVoltageCal(); }, 'A', ""},
        {[&] { return link.ExitVoltageCal(); }, 'B', ""},
        {[&] { return link.EnterCurrentCal(); }, 'J', ""},
        {[&] { return link.ExitCurrentCal(); }, 'F', ""},
        {[&] { return link.SelectCalRange(0, 2); }, 'C', std::string(1, '\x02')},
        {[&] { return link.SelectCalRange(1, 0); }, 'H', std::string(1, '\x00')},
        {[&] { return link.SendCalValue(0, cal = "220"); }, 'U', "220.00/"},
        {[&] { return link.SendCalValue(1, cal = "5"); }, 'I', "05.000/"},
        {[&] { return link.SendCalValue(2, cal = "500"); }, 'X', "500.00/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(), 1) << c.letter;
        const auto cmd = Only();
        EXPECT_EQ(cmd.letter, c.letter);
        EXPECT_EQ(cmd.data, c.data) << c.letter;
    }
    EXPECT_EQ(cal, "500.000");  // the caller sees the reformatted text
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(link.m_strVoltage, "220.5");
    EXPECT_FLOAT_EQ(link.m_fPF, 0.925f);
}

// The source's error answers: the message at once, in the interface
// language, and the device-error flag where the caller must not add its own.
TEST_F(RvzComm, ErrorAnswersAndTheirMessages) {
    struct Case {
        Fault fault;
        uint8_t code;
        std::function<int()> op;
        int deviceError;
        const char* message;
    };
    const float k[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {Fault::Refuse, '1', [&] { return link.SetParamD(); }, 1, "仪器处于参数设定状态，请先退出！"},
        {Fault::RefuseFrame, '3', [&] { return link.SetParamD(); }, 0, "仪器出错，请检查！"},
        {Fault::RefuseFrame, '3', [&] { return link.SetParamT(); }, 0, "仪器出错，请检查！"},
        {Fault::Refuse, '2', [&] { return link.StartOutput(); }, 1, "仪器已经处于启动输出状态！"},
        {Fault::Refuse, '1', [&] { return link.SendZValue(); }, 1, "仪器处于参数设定状态，请先退出！"},
        {Fault::RefuseFrame, 0x41, [&] { return link.SendZValue(); }, 0, "Error Code = 0x41"},
        {Fault::Refuse, 0x7A, [&] { return link.SetRemote(1); }, 1, "Error Code = 0x7A"},
        // The upload leaves the flag as the remote command set it.
        {Fault::Refuse, '3', [&] { return link.WriteCoefficients(1, k, 9); }, 1, "仪器出错，请检查！"},
        {Fault::Refuse, '0', [&] { return link.SetRemote(0); }, 1, nullptr},  // code '0' shows nothing
    };
    for (const Case& c : cases) {
        dev.fault = c.fault;
        dev.refuseCode = c.code;
        messages.clear();
        EXPECT_EQ(c.op(), 0);
        EXPECT_EQ(link.HasDeviceError(), c.deviceError);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        const auto cmd = Only();
        // A refused upload sends no coefficient.
        if (cmd.letter == 'P') {
            EXPECT_EQ(cmd.data, "");
        }
    }
    // The English texts, and the next successful command clears the flag.
    CRVZ1010MComm::s_bEnglish = 1;
    dev.fault = Fault::Refuse;
    dev.refuseCode = '2';
    messages.clear();
    EXPECT_EQ(link.StartOutput(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Instrument is outputing already!"});
    dev.fault = Fault::None;
    EXPECT_EQ(link.StartOutput(), 1);
    EXPECT_EQ(link.HasDeviceError(), 0);
}

// Failures that the caller reports: port, handshake, silence, wrong answers.
// Only the remote command and the coefficient upload speak for themselves.
TEST_F(RvzComm, LineFailures) {
    const float k[1] = {1};
    dev.fault = Fault::NoAddressReply;
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(link.WriteCoefficients(0, k, 1), 0);
    EXPECT_EQ(link.Reset(), 0);
    EXPECT_EQ(link.ReadValues(), 0);
    CRVZ1010MComm::s_bEnglish = 1;
    EXPECT_EQ(link.SetRemote(1), 0);
    link.m_strPort = "/nonexistent/port";
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(link.SetParamD(), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"与仪器地址握手失败！", "与仪器地址握手失败！",
                                                  "Can not read address!", "Can not open serial port!"}));
    link.m_strPort = dev.Path();
    messages.clear();

    // 'E' without its code: nothing could be shown, so the caller is not told it was.
    dev.fault = Fault::RefuseNoCode;
    EXPECT_EQ(link.SetRemote(1), 0);
    EXPECT_EQ(link.m_bDeviceError, 0);
    dev.fault = Fault::Silent;
    for (auto op : {&CRVZ1010MComm::Reset, &CRVZ1010MComm::StartOutput, &CRVZ1010MComm::SetParamD}) EXPECT_EQ((link.*op)(), 0);
    dev.fault = Fault::WrongAck;
    for (auto op : {&CRVZ1010MComm::Reset, &CRVZ1010MComm::ReadValues, &CRVZ1010MComm::SetParamT,
                    &CRVZ1010MComm::EnterVoltageCal})
        EXPECT_EQ((link.*op)(), 0);
    // 'M' takes any answer but 'E', a garbage byte included.
    EXPECT_EQ(link.SetRemote(1), 1);
    dev.fault = Fault::ShortReading;
    EXPECT_EQ(link.ReadValues(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dev.ProgramHasPortOpen());
}

// A value that does not fit its field is refused before the port is touched.
TEST_F(RvzComm, ValuesThatDoNotFitNeverReachTheLine) {
    link.m_fOutputVoltage = 1000.0f;
    EXPECT_EQ(link.SetParamD(), 0);
    EXPECT_EQ(link.SetParamT(), 0);
    link.m_fOutputVoltage = 220.0f;
    link.m_fOuterIFactor = 100.0f;
    EXPECT_EQ(link.SendZValue(), 0);
    std::string v = "1234567";
    EXPECT_EQ(link.SendCalValue(0, v), 0);
    EXPECT_EQ(link.SelectCalRange(0, 3), 0);
    EXPECT_TRUE(dev.Log().empty());
    EXPECT_TRUE(messages.empty());
}

// 'C'/'H' and 'U'/'I'/'X' take the complement of any letter of their group;
// the seven bytes after a standard value may not come at all.
TEST(RvzCommGroups, CalibrationAnswersOfTheWholeGroup) {
    CRVZ1010MComm::SetTimeScale(0.1);
    std::atomic<uint8_t> answer{0};
    bool addressed = false;
    sim::LambdaDevice dev([&](sim::LambdaDevice& d, uint8_t b, sim::Parity p) {
        // A byte of the exchange before may still be read under the next
        // one's mark parity: only the address is answered.
        if (p == sim::Parity::Mark) {
            addressed = b == 27;
            const uint8_t r = static_cast<uint8_t>(~b);
            if (addressed) d.Write(&r, 1);
        } else if (addressed) {
            addressed = false;
            const uint8_t a = answer;
            d.Write(&a, 1);
        }
    });
    CRVZ1010MComm link;
    link.m_strPort = dev.Path();
    answer = rvz::Ack('H');
    EXPECT_EQ(link.SelectCalRange(0, 1), 1);
    answer = rvz::Ack('X');
    std::string v = "12";
    EXPECT_EQ(link.SendCalValue(0, v), 1);
    EXPECT_EQ(v, "012.00");
    answer = rvz::Ack('C');
    EXPECT_EQ(link.SendCalValue(1, v), 0);
    CRVZ1010MComm::SetTimeScale(1.0);
}

TEST(RvzCommText, AlarmTextsAndSimulation) {
    CRVZ1010MComm link;
    const std::pair<char, const char*> zh[] = {{'0', ""},
                                               {'1', "系统过热报警[代号:1]!"},
                                               {'5', "电压输出超出设定值一定范围报警[代号:5]!"},
                                               {'\x9a', "错误代号: 0x9A"}};
    for (auto [code, text] : zh) {
        link.m_cAlarmCode = code;
        EXPECT_EQ(link.ShowAlarm(), text);
    }
    CRVZ1010MComm::s_bEnglish = 1;
    link.m_cAlarmCode = '2';
    EXPECT_EQ(link.ShowAlarm(), "Short circuit alarm![ID:2]!");
    link.m_cAlarmCode = 'z';
    EXPECT_EQ(link.ShowAlarm(), "Error Code: 0x7A");
    CRVZ1010MComm::s_bEnglish = 0;

    // Simulation: no port; the reading follows the output voltage.
    CRVZ1010MComm::SetTimeScale(0.02);
    link.m_strPort = "/nonexistent/port";
    link.SetSimulation(1);
    EXPECT_EQ(link.SetParamD(), 1);
    ASSERT_EQ(link.ReadValues(), 1);
    EXPECT_EQ(link.m_fVoltage, 220.0f);
    EXPECT_GE(link.m_fCurrent, 1.3f);
    EXPECT_LE(link.m_fCurrent, 1.6f);
    EXPECT_FLOAT_EQ(link.m_fPower, link.m_fVoltage * link.m_fCurrent * link.m_fPF);
    EXPECT_EQ(link.ShowAlarm(), "系统过热报警[代号:1]!");
    CRVZ1010MComm::SetTimeScale(1.0);
}

}  // namespace
