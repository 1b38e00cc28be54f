// The LUMO2000Z photometer routine against its simulator.
#include "Lumo2000zSim.h"
#include "PlkTestUtil.h"

namespace {

using sim::Lumo2000zSim;
using PlkLumo = PlkSimTest;

// The comma locale is in force during the read, so the device's "123.45" must be parsed with a
// point regardless of locale.
TEST_F(PlkLumo, ReadsTheValueInTheExpectedState) {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    Lumo2000zSim sim(1, "123.45");
    ProgressRecorder rec;
    float value = -1;
    EXPECT_EQ(plk_INS_LUMO2000Z(sim.Path(), 1, &value, 1, &rec.progress, 0), 1);
    // Reset before the ASSERT below, which on failure would leave the test without reaching a
    // later reset.
    std::setlocale(LC_ALL, "C");
    EXPECT_FLOAT_EQ(value, 123.45f);
    EXPECT_TRUE(messages.empty());
    // Progress: the command byte out, then the nine-byte reply in.
    ASSERT_GE(rec.posted.size(), 3u);
    // Sending one byte posts two messages, its position 0 and the closing 0, so index 2 is the
    // range of the reply.
    EXPECT_EQ(rec.posted[2], (PostedMessage{3024, 0, 9}));
    EXPECT_EQ(rec.posted.back(), (PostedMessage{3025, 0, 0}));
    EXPECT_FALSE(sim.ProgramHasPortOpen());
}

// When the device is in another state, the message names the state that was asked for. State 5 is
// outside the known ones and has its own text.
TEST_F(PlkLumo, FailureTable) {
    struct C {
        int deviceState;
        int askedState;
        bool wrongCode;
        int replyLength;
        const char* message;
    };
    const C cases[] = {
        {1, 0, false, 9, "不处于光通量测量状态!"}, {0, 1, false, 9, "不处于光照度测量状态!"},
        {0, 2, false, 9, "不处于光亮度测量状态!"}, {0, 3, false, 9, "不处于光电流测量状态!"},
        {1, 5, false, 9, "选择测量状态错误!"},     {1, 1, true, 9, "收到的码不正确!"},
        {1, 1, false, 7, "没有读取到指定个数字节!"},
    };
    for (const auto& c : cases) {
        Lumo2000zSim sim(c.deviceState, "123.45");
        QuickTimeOuts(c.replyLength < 9);  // a short reply is waited for to the end
        sim.wrongCode = c.wrongCode;
        sim.replyLength = c.replyLength;
        messages.clear();
        float value = -1;
        EXPECT_EQ(plk_INS_LUMO2000Z(sim.Path(), c.askedState, &value, 1, nullptr, 0), 0) << c.message;
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(value, -1) << "written only on success";
        // One command byte went out even for the unknown state 5, so the state is judged after the
        // exchange and a failure is not retried.
        EXPECT_EQ(sim.Bytes(), std::vector<uint8_t>{0xC8}) << c.message;
        messages.clear();
        EXPECT_EQ(plk_INS_LUMO2000Z(sim.Path(), c.askedState, &value, 0, nullptr, 0), 0);
        EXPECT_TRUE(messages.empty()) << "messages only when asked for";
        // With the last argument 1, the different causes share a single English text.
        EXPECT_EQ(plk_INS_LUMO2000Z(sim.Path(), c.askedState, &value, 1, nullptr, 1), 0);
        EXPECT_EQ(messages, std::vector<std::string>{"Communication Fail!"});
    }
    messages.clear();
    float value = 0;
    EXPECT_EQ(plk_INS_LUMO2000Z((dir / "none").string(), 0, &value, 1, nullptr, 0), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"打开串口失败!"});
}

}  // namespace
