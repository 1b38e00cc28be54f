// The main view's logic and threads against the framed source simulator and a
// letter link whose answers the test chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "RvzFrameSim.h"
#include "control_fixture.h"
#include "rvzconsole/ControlIds.h"
#include "rvzconsole/ViewSettings.h"
#include "testsupport/fixture.h"

using namespace rvzconsole;
using rvztest::WaitFor;
using Fault = sim::RvzFrameSim::Fault;

namespace {

constexpr int kNever = 600000;  // a poll or watch that does not come during the test

class ControlTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        link.SetPort(dev.Path(), 19200);
        link.SetTimeScale(0.05);
    }
    std::unique_ptr<CConsoleControl> Make(const char* model, ConsoleTiming t) {
        auto c = std::make_unique<CConsoleControl>(ApplyModelTable(model), link, &letter, ui, 50.0f, std::move(t));
        c->StartThreads();
        return c;
    }
    static ConsoleTiming Quiet() {  // commands only: no poll, no watch pass
        ConsoleTiming t = rvztest::FastTiming();
        t.pollMs = kNever;
        t.watchWaitMs = kNever;
        return t;
    }
    // Waits until every command queued so far has run.
    static void Drain(CConsoleControl& c) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        c.Queue([done] { *done = true; });
        ASSERT_TRUE(WaitFor([&] { return done->load(); }));
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        return m_messages;
    }
    void ClearMessages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        m_messages.clear();
    }
    // The stored defaults with an upper voltage limit that the 0-150 V range of
    // a framed source accepts.
    static Parameter Form() {
        Parameter p = ViewSettings::Defaults();
        p.m_iSettingsM = 2;
        p.m_fVoltageUpper = 150;
        return p;
    }

    sim::RvzFrameSim dev;
    CFramedLink link;
    rvztest::ScriptedLetterLink letter;
    rvztest::RecordingUi ui;
};

}  // namespace

TEST_F(ControlTest, FramedRemoteParametersStartAndReset) {
    auto c = Make("RVZ1030 V200(65)", Quiet());
    c->EnterRemote();
    Drain(*c);
    EXPECT_TRUE(dev.Remote());
    EXPECT_TRUE(ui.Disabled(ids::kEnterRemote));
    EXPECT_TRUE(ui.Enabled(ids::kExitRemote));
    EXPECT_TRUE(ui.Enabled(ids::kSettingsM));  // the source reported its output stopped

    // The first Set parameters reports nothing, later ones do.
    Parameter form = Form();
    c->SetParameters(form);
    Drain(*c);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(dev.LastData(0x21).size(), 38u);
    EXPECT_EQ(dev.LastData(0x21)[0], 2);  // slot M3
    c->SetParameters(form);
    Drain(*c);
    EXPECT_EQ(Messages(), std::vector<std::string>{"设置成功！"});

    // A form that breaks a limit sends nothing and names its control.
    form.m_fOutputFrequence = 61;
    c->SetParameters(form);
    Drain(*c);
    EXPECT_EQ(Messages().back(), "输出频率应在保护范围内!");
    EXPECT_EQ(ui.focus, ids::kOutputFrequence);
    EXPECT_EQ(dev.Count(0x21), 2);

    // A refused set reports once; the next one after it is silent again.
    form = Form();
    dev.fault = Fault::Refuse;
    c->SetParameters(form);
    c->SetParameters(form);
    Drain(*c);
    EXPECT_EQ(Messages().back(), "设置失败！");
    EXPECT_EQ(Messages().size(), 3u);
    dev.fault = Fault::None;

    // Start: status, the whole set, then output on in the form's slot.
    dev.ClearRequests();
    c->StartOutput(form);
    Drain(*c);
    ASSERT_TRUE(c->OutputOn());
    const auto frames = dev.Requests();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][4], 0x12);
    EXPECT_EQ(frames[1][4], 0x21);
    EXPECT_EQ(dev.LastData(0x14), (std::vector<uint8_t>{0x00, 0x02}));
    EXPECT_TRUE(ui.Disabled(ids::kStartOutput));
    EXPECT_TRUE(ui.Disabled(ids::kOuterUSample));

    // While it runs only the running values go out.
    form.m_fOutputVoltage = 100;
    c->SetParameters(form);
    Drain(*c);
    ASSERT_EQ(dev.LastData(0x2B).size(), 17u);
    EXPECT_EQ(dev.LastData(0x2B)[16], 0);

    c->Reset(form);
    Drain(*c);
    EXPECT_FALSE(c->OutputOn());
    EXPECT_EQ(dev.LastData(0x14), (std::vector<uint8_t>{0x01, 0x02}));
    EXPECT_TRUE(ui.Enabled(ids::kStartOutput));

    c->ExitRemote();
    Drain(*c);
    EXPECT_FALSE(dev.Remote());
    EXPECT_TRUE(ui.Enabled(ids::kEnterRemote));
    EXPECT_TRUE(ui.Disabled(ids::kSetParameters));
}

TEST_F(ControlTest, FramedStartOnARunningSourceAndAFailedReset) {
    auto c = Make("RVZ1060 V200(400)", Quiet());
    dev.SetOutputOn(true);
    c->StartOutput(Form());
    Drain(*c);
    EXPECT_EQ(Messages(), std::vector<std::string>{"仪器已经处于运行状态"});
    EXPECT_TRUE(c->OutputOn());
    EXPECT_EQ(dev.Count(0x21), 0);
    EXPECT_EQ(dev.Count(0x14), 0);

    // A refused reset keeps the output on; the buttons follow the status.
    dev.fault = Fault::Refuse;
    c->Reset(Form());
    Drain(*c);
    EXPECT_EQ(Messages().back(), "复位失败！");
    EXPECT_TRUE(c->OutputOn());
    EXPECT_TRUE(ui.Disabled(ids::kStartOutput));  // the source still reports its output running
}

TEST_F(ControlTest, ASlotIsReadIntoTheFormButTheExternalCurrentStays) {
    auto c = Make("RVZ1030 V200(65)", Quiet());
    std::array<uint8_t, 37> block{};
    auto put = [&block](int at, float v) {
        auto b = sim::RvzFrameSim::FloatBytes(v);
        std::copy(b.begin(), b.end(), block.begin() + at);
    };
    put(0, 240);
    put(8, 110);
    put(20, 60);
    put(24, 3.5f);
    block[32] = 1;
    block[33] = 0;  // sampled outside
    block[36] = 1;
    dev.SetSlot(1, block);
    Parameter form = Form();
    form.m_iSettingsM = 1;
    form.m_bOuterISample = true;
    form.m_fOuterIFactor = 3;
    c->SlotChange(form);
    Drain(*c);
    ASSERT_EQ(ui.slotsShown, 1);
    EXPECT_EQ(ui.slot.m_fVoltageUpper, 240.0f);
    EXPECT_EQ(ui.slot.m_fOutputVoltage, 110.0f);
    EXPECT_EQ(ui.slot.m_fAlarmCurrent, 3.5f);
    EXPECT_TRUE(ui.slot.m_bOuterUSample);
    EXPECT_EQ(ui.slot.m_iRangeU, 1);
    EXPECT_TRUE(ui.slot.m_bOuterISample);
    EXPECT_EQ(ui.slot.m_fOuterIFactor, 3.0f);

    dev.fault = Fault::ShortData;
    c->SlotChange(form);
    Drain(*c);
    EXPECT_EQ(Messages(), std::vector<std::string>{"更新失败"});
    EXPECT_EQ(ui.slotsShown, 1);
}

TEST_F(ControlTest, ThePollShowsTheFramedMeasurementAndZerosWhenStopped) {
    ConsoleTiming t = Quiet();
    t.pollMs = 20;
    auto c = Make("RVZ1030 V200(65)", t);
    dev.SetMeasurement({229.96f, 1.23456f, 0.98765f, 49.99f, 1234.56f, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return ui.Shown(kVoltage) == 0.0; }));
    dev.SetOutputOn(true);
    c->StartOutput(Form());  // the source already runs
    ASSERT_TRUE(WaitFor([&] { return std::fabs(ui.Shown(kCurrent) - 1.234) < 1e-9; }));
    EXPECT_NEAR(ui.Shown(kFrequency), 49.99f + 0.015, 1e-9);
    EXPECT_NEAR(ui.Shown(kVoltage), 229.9, 1e-9);
    // A failed measurement leaves the displays as they were.
    dev.fault = Fault::LongData;
    dev.SetMeasurement({1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a pass already under way ends
    const int before = ui.Refreshes();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ui.Refreshes(), before);
    EXPECT_NEAR(ui.Shown(kCurrent), 1.234, 1e-9);
    dev.fault = Fault::None;
    c->Reset(Form());
    ASSERT_TRUE(WaitFor([&] { return ui.Shown(kPower) == 0.0 && ui.Shown(kFrequency) == 0.0; }));
}

TEST_F(ControlTest, SixFailedKeepAlivesInARowDeclareTheSourceLost) {
    ConsoleTiming t = rvztest::FastTiming();
    t.pollMs = kNever;
    auto c = Make("RVZ1030 V200(65)", t);
    dev.fault = Fault::Silent;
    ASSERT_TRUE(WaitFor([&] { return !Messages().empty(); }, 5000));
    EXPECT_EQ(Messages()[0], "已经与仪器断开连接！");
    EXPECT_GE(dev.Count(0x22), 6);
    EXPECT_TRUE(ui.Enabled(ids::kEnterRemote));
    EXPECT_TRUE(ui.Disabled(ids::kSettingsM));
    // Answered keep-alives start the count again.
    dev.fault = Fault::None;
    ClearMessages();
    const int sent = dev.Count(0x22);
    ASSERT_TRUE(WaitFor([&] { return dev.Count(0x22) > sent + 3; }));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ControlTest, BurnInTogglesWhenAPhaseIsOver) {
    std::atomic<int64_t> clock{1000};
    ConsoleTiming t = Quiet();
    t.watchWaitMs = 1;
    t.now = [&clock] { return clock.load(); };
    CConsoleControl c(ApplyModelTable("RVZ1010M"), link, &letter, ui, 50, t);
    c.SetBurnIn(true);
    clock = 1020;
    ASSERT_TRUE(c.WatchPass());
    EXPECT_EQ(c.BurnInSeconds(), 20);
    EXPECT_TRUE(ui.toggles.empty());
    clock = 1100;  // switched on long after the start: 100 s, 40 past the minute
    ASSERT_TRUE(c.WatchPass());
    EXPECT_EQ(c.BurnInSeconds(), 40);
    EXPECT_EQ(ui.toggles, std::vector<bool>{false});  // output off: start it
    clock = 1125;
    ASSERT_TRUE(c.WatchPass());
    EXPECT_EQ(c.BurnInSeconds(), 25);
    EXPECT_EQ(ui.toggles.size(), 1u);
    EXPECT_TRUE(dev.Requests().empty());  // a letter model sends no keep-alive
}

TEST_F(ControlTest, AtExitOnlyTheCurrentKindsSourceLeavesRemoteControl) {
    {
        auto framed = Make("RVZ1030 V200(65)", Quiet());
        framed->EnterRemote();
        Drain(*framed);
        ASSERT_TRUE(dev.Remote());
        framed->RequestStop(true);
        framed->SetParameters(Form());  // too late: not sent
        ASSERT_TRUE(WaitFor([&] { return ui.ended.load(); }));
        framed->JoinThreads();
        EXPECT_FALSE(dev.Remote());
        EXPECT_EQ(dev.Count(0x21), 0);
        EXPECT_EQ(letter.Letters(), "");
    }
    dev.ClearRequests();
    ui.ended = false;
    auto letterKind = Make("RVZ1005", Quiet());
    letterKind->RequestStop(true);
    ASSERT_TRUE(WaitFor([&] { return ui.ended.load(); }));
    letterKind->JoinThreads();
    EXPECT_EQ(letter.Letters(), "E");
    EXPECT_TRUE(dev.Requests().empty());
}

TEST_F(ControlTest, AnExchangeWaitsForTheLinkAndGivesUpWhenItStaysBusy) {
    link.SetTimeScale(1.0);  // the source's own 1 s reply time-out
    dev.replyDelayMs = 300;
    std::array<uint8_t, 2> state{};
    std::atomic<int> first{-1};
    std::thread holder([&] { first = FramedReadStatus(state, link); });
    ASSERT_TRUE(WaitFor([&] { return dev.ProgramHasPortOpen(); }));
    std::array<uint8_t, 2> mine{};
    EXPECT_EQ(FramedReadStatus(mine, link), 1);  // waited, then went ahead
    holder.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(dev.Count(0x12), 2);

    link.SetBusyWait(100);
    dev.replyDelayMs = 600;
    std::thread slow([&] { first = FramedReadStatus(state, link); });
    ASSERT_TRUE(WaitFor([&] { return dev.ProgramHasPortOpen(); }));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(FramedReadStatus(mine, link), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    slow.join();
    EXPECT_EQ(dev.Count(0x12), 3);  // the one that gave up never reached the port
}

TEST_F(ControlTest, LetterFullKindSetsStartsAndSkipsAReadingAfterAFrequencyChange) {
    ConsoleTiming t = Quiet();
    t.pollMs = 20;
    t.frequencyChangeMs = 1000;
    auto c = Make("RVZ1020", t);
    Parameter form = Form();
    form.m_fAlarmCurrent = 18.4f;  // within the RVZ1020's table
    c->SetParameters(form);
    c->SetParameters(form);
    Drain(*c);
    EXPECT_EQ(letter.Letters(), "DZDZ");
    EXPECT_EQ(Messages(), std::vector<std::string>{"设置参数成功！"});

    // A failed 'D' is reported, sends no 'Z' and does not stop a start.
    letter.SetFailing("D");
    c->SetParameters(form);
    c->StartOutput(form);
    Drain(*c);
    EXPECT_EQ(Messages().back(), "设置参数失败！");
    EXPECT_EQ(letter.Commands(), "DZDZDDS");
    EXPECT_TRUE(c->OutputOn());
    EXPECT_EQ(ui.Shown(kFrequency), 50.0);
    EXPECT_TRUE(ui.Disabled(ids::kOuterISample));
    ASSERT_TRUE(WaitFor([&] { return ui.Shown(kCurrent) == 12.5; }));

    // A new frequency while running: 'T', and the next reading is skipped.
    form.m_fOutputFrequence = 55;
    c->SetParameters(form);
    Drain(*c);
    EXPECT_EQ(letter.Last().m_fOutputFrequence, 55.0f);
    EXPECT_EQ(ui.Shown(kFrequency), 55.0);
    letter.SetReading({221, 7.0f, 900, 0.8f, '0'});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ui.Shown(kCurrent), 12.5);
    ASSERT_TRUE(WaitFor([&] { return ui.Shown(kCurrent) == 7.0; }));

    // 'T' that fails twice is reported.
    letter.SetFailing("T");
    c->SetParameters(form);
    Drain(*c);
    EXPECT_EQ(Messages().back(), "设置参数失败！");
    EXPECT_NE(letter.Commands().find("TT"), std::string::npos);
}

TEST_F(ControlTest, LetterReducedKindSendsNoParametersButStartsAndResets) {
    auto c = Make("RVZ1010", Quiet());
    Parameter wild = Form();
    wild.m_fFrequenceLow = 1000;  // nothing is checked for this kind either
    c->SetParameters(wild);
    c->StartOutput(wild);
    c->Reset(wild);
    Drain(*c);
    letter.SetFailing("R");
    c->Reset(wild);
    Drain(*c);
    EXPECT_EQ(letter.Letters(), "SRR");
    EXPECT_EQ(Messages(), std::vector<std::string>{"复位失败！"});
    EXPECT_FALSE(c->OutputOn());
}
