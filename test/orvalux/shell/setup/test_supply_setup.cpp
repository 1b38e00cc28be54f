// The supply page's range check and its Set, Lamp on and Lamp off commands for
// each supply model against the simulators on pseudo-terminals, and the
// fixture controller's commands with their retries on the stand-in library.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <future>
#include <thread>

#include "AppGlobals.h"
#include "GVKSupply.h"
#include "LedTempCtrl.h"
#include "RvzSourceSim.h"
#include "Serial.h"
#include "SpecDevices.h"
#include "StationSims.h"
#include "SupplySetup.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "rvz/Rvz.h"
#include "mx100_standin.h"
#include "testsupport/fixture.h"

namespace {

using Fault = sim::RvzSourceSim::Fault;

// Polls every 5 ms, so the default of 1000 ms gives up to 200 rounds. The last call of `pred`
// counts a condition that came true during the final sleep. `pred` runs many times and must not
// change what it tests.
template <class Pred>
bool WaitFor(Pred pred, int ms = 1000) {
    for (int i = 0; i < ms / 5 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
}

// A GVK source played by the test: remote operation is granted, the reset
// letter is answered by itself instead of its complement. The letters it got.
std::string PlayRefusedReset(sim::PtyDevice& dev) {
    std::string letters;
    // The first round acknowledges the letter properly and the second echoes it. 'M' (0x4D) is
    // answered with 0xB2, but 'R' (0x52) comes back as 0x52, which the driver must take as a
    // refusal.
    for (bool wrong : {false, true}) {
        // A negative value means that no byte came within three seconds. The loop then ends with
        // the letters so far, so the caller's comparison fails instead of the test hanging.
        const int address = dev.ReadByte(3000);
        if (address < 0) break;
        dev.WriteByte(static_cast<uint8_t>(~address));
        const int letter = dev.ReadByte(3000);
        if (letter < 0) break;
        letters += static_cast<char>(letter);
        dev.WriteByte(static_cast<uint8_t>(wrong ? letter : ~letter));
    }
    return letters;
}

// Map ties a COM name to a simulator's terminal, Supply builds the page's values, and Said turns a
// command's outcome into one list of texts. The tests compare that list and then what the
// simulator received.
class SupplySetupTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // German writes a decimal comma. Where this locale is installed, a frame formatted with
        // the C locale's rules would carry 110,0 instead of 110.0 and fail the frame checks. If it
        // is missing, setlocale changes nothing.
        setlocale(LC_ALL, "de_DE.UTF-8");
        g_bEnglish = 1;
        Serial::SetPortsProfile(m_dir + "ports.ini");
        // Device pauses return at once and the source driver's time scale drops to 0.05, so the
        // failure paths don't hold up the run. Both settings are global, and TearDown puts them
        // back.
        SetDeviceSleep([](int) {});
        CRVZ1010MComm::SetTimeScale(0.05);
    }
    void TearDown() override {
        Serial::SetPortsProfile("");
        SetDeviceSleep(nullptr);
        CRVZ1010MComm::SetTimeScale(1.0);
        setlocale(LC_ALL, "C");
        ScratchTest::TearDown();
    }
    void Map(const std::string& com, const std::string& path) {
        // This is the file that SetUp gave to Serial. Mapping the same name again replaces its
        // path, which lets a test move a port to a new simulator.
        platform::Profile(m_dir + "ports.ini").WriteString("Ports", com, path);
    }
    SetupPowerValues Supply(int model, const std::string& port) {
        SetupPowerValues v;
        v.souType = model;
        v.souComm = port;
        return v;
    }
    // The reply's text after the drivers' own messages, in order.
    std::vector<std::string> Said(const SetupReply& r) {
        // The command has already run as the argument, so its driver messages are waiting here.
        // Clearing them afterwards keeps each call's list its own, and an empty list means that
        // nothing was said at all.
        std::vector<std::string> all = Messages();
        if (!r.text.empty()) all.push_back(r.text);
        ClearMessages();
        return all;
    }
    using Texts = std::vector<std::string>;
};

}  // namespace

TEST_F(SupplySetupTest, SetValuesOutOfRangeAreReplacedWithTheirMessage) {
    // A null `en` marks values that must pass. `hertz` goes into setCurr, which holds the
    // frequency in these cases, while setVol2 and setCurr2 hold the DC values.
    struct Case {
        int model, range;
        float volts, hertz, dcVolts, dcAmps;
        const char* en;
        const char* zh;
        float SetupPowerValues::*field;
        float replaced;
    };
    // Some rows break two limits to fix the order of the checks. HLX at -1 V and 400 Hz reports
    // only the voltage, and ZJ at 60 V and 12 A reports only the current. The limits depend on the
    // model: 400 Hz fails for HLX (45-65) but passes for GVK (40-450).
    const Case cases[] = {
        {kSupplyGvk, 0, 220, 50, 0, 0, "Voltage set error!0-150V!", "电压设置错误!0-150V!", &SetupPowerValues::setVol, 110},
        {kSupplyHlx, 1, 310, 50, 0, 0, "Voltage set error!0-300V!", "电压设置错误!0-300V!", &SetupPowerValues::setVol, 220},
        {kSupplyHlx, 1, -1, 400, 0, 0, "Voltage set error!0-300V!", "电压设置错误!0-300V!", &SetupPowerValues::setVol, 220},
        {kSupplyHlx, 1, 220, 400, 0, 0, "Frequence set error!45-65Hz!", "频率设置错误!45-65Hz", &SetupPowerValues::setCurr, 50},
        {kSupplyGvk, 1, 220, 400, 0, 0, nullptr, nullptr, nullptr, 0},
        {kSupplyGvk, 1, 220, 30, 0, 0, "Frequence set error!40-450Hz!", "频率设置错误40-450Hz!", &SetupPowerValues::setCurr, 50},
        {kSupplyZj, 1, 0, 0, 60, 12, "ZJ5010 current set error!0-10A!", "ZJ5010电流设置错误!范围0-10A!",
         &SetupPowerValues::setCurr2, 0},
        {kSupplyZj, 1, 0, 0, 60, 2, "ZJ5010 voltage set error!0-50V!", "ZJ5010电压设置错误!范围0-50V!",
         &SetupPowerValues::setVol2, 0},
        {kSupplyKeithley, 1, 999, 999, 500, 5000, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        for (int english : {0, 1}) {
            SetupPowerValues v = Supply(c.model, "COM1");
            v.setType = c.range;
            v.setVol = c.volts;
            v.setCurr = c.hertz;
            v.setVol2 = c.dcVolts;
            v.setCurr2 = c.dcAmps;
            const SetupPowerValues before = v;
            const std::string message = CheckSupplyValues(v, english);
            // Rows that pass have no field pointer, so they must leave the loop before the checks
            // that use it.
            if (!c.en) {
                EXPECT_EQ(message, "") << c.model;
                EXPECT_FLOAT_EQ(v.setCurr, before.setCurr);
                continue;
            }
            EXPECT_EQ(message, english ? c.en : c.zh);
            EXPECT_FLOAT_EQ(v.*(c.field), c.replaced) << c.en;
            // Only the first failing value is replaced.
            SetupPowerValues rest = v;
            // Puts the original value back into the replaced field, so the sums differ if another
            // field was changed as well. In the first row 110 goes back to 220, and both sums are
            // 270.
            rest.*(c.field) = before.*(c.field);
            EXPECT_EQ(rest.setVol + rest.setCurr + rest.setVol2 + rest.setCurr2,
                      before.setVol + before.setCurr + before.setVol2 + before.setCurr2);
        }
    }
}

TEST_F(SupplySetupTest, HlxSetLampOnAndOffWithTheirMessages) {
    sim::HlxSim hlx;
    Map("COM3", hlx.Path());
    SetupPowerValues v = Supply(kSupplyHlx, "COM3");
    v.setType = 0;
    v.setVol = 110;
    v.setCurr = 60;
    EXPECT_EQ(Said(SupplySet(v, 1)), Texts{"Communication OK!"});
    EXPECT_EQ(Said(SupplyLampOn(v, 1)), Texts{"OK"});
    EXPECT_TRUE(hlx.outputOn());
    EXPECT_EQ(Said(SupplyLampOff(v, 0)), Texts{"OK"});
    // Voltage and frequency keep their decimal points under the German locale. Lamp on and off
    // send only their own short frames and don't repeat the setting.
    EXPECT_EQ(hlx.Frames(), (Texts{"S:0:110.0:0:60.00/", "O/", "F/"}));

    // A refused setting: the driver's message (messages on), then the page's.
    hlx.answer = sim::Answer::Wrong;
    // The comparison covers order as well as text, so the page's message must come after the
    // driver's.
    EXPECT_EQ(Said(SupplySet(v, 1)), (Texts{"HLX: Setting Error or Outputing...!", "Communication Fail!"}));
    g_bEnglish = 0;  // the drivers speak the program's language
    EXPECT_EQ(Said(SupplySet(v, 0)), (Texts{"HLX电源控制: 设置失败,可能是设置参数有误,或正在输出!", "通讯失败!"}));
    // Lamp on and off run without the driver's messages and show only success.
    EXPECT_EQ(Said(SupplyLampOn(v, 1)), Texts{});
    EXPECT_EQ(Said(SupplyLampOff(v, 1)), Texts{});
}

TEST_F(SupplySetupTest, ZjSetLampOnAndOffWithTheirMessages) {
    sim::ZjSim zj;
    Map("COM4", zj.Path());
    SetupPowerValues v = Supply(kSupplyZj, "COM4");
    v.setType2 = 1;
    v.setVol2 = 12.5f;
    v.setCurr2 = 0.35f;
    EXPECT_EQ(Said(SupplySet(v, 1)), Texts{"Communication OK!"});
    EXPECT_EQ(Said(SupplyLampOn(v, 1)), Texts{});
    EXPECT_EQ(Said(SupplyLampOff(v, 1)), Texts{"OK"});
    // Lamp on sends the whole setting again, which is why the first frame appears twice: 12.5 V as
    // 12.500 and 0.35 A as 0.3500. Lamp off is the reset letter.
    EXPECT_EQ(zj.Frames(), (Texts{":12.500:0.3500/", ":12.500:0.3500/", "R"}));
    EXPECT_EQ(zj.resets, 1);

    zj.setReply = sim::ZjSim::SetReply::Fail;
    EXPECT_EQ(Said(SupplySet(v, 0)), Texts{"通讯失败!"});
    // Lamp on lets the driver tell its own failure.
    EXPECT_EQ(Said(SupplyLampOn(v, 1)), Texts{"ZJ: Set Error,please set again!"});
    // A reset that cannot be sent is no "OK".
    EXPECT_EQ(Said(SupplyLampOff(Supply(kSupplyZj, "PORT9"), 1)), Texts{});
}

TEST_F(SupplySetupTest, KeithleySetLampOnAndOffWithTheirMessages) {
    sim::K2420Sim k;
    Map("COM5", k.Path());
    SetupPowerValues v = Supply(kSupplyKeithley, "COM5");
    v.setType2 = 1;
    v.setVol2 = 3.6f;
    v.setCurr2 = 350;  // mA
    EXPECT_EQ(Said(SupplySet(v, 1)), Texts{"Communication OK!"});
    EXPECT_EQ(Said(SupplyLampOn(v, 1)), Texts{});
    EXPECT_TRUE(k.outputOn());
    EXPECT_EQ(Said(SupplyLampOff(v, 1)), Texts{"OK"});
    EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); })) << "bytes without an answer arrive a moment later";
    const Texts lines = k.Lines();
    // Guards the fixed indexes below, the highest of which is 4.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], ":SOUR:FUNC CURR");
    // The page's value is in mA and the command's in A, so 350 goes out as 3.500000e-01.
    EXPECT_EQ(lines[4], ":SOUR:CURR:LEV 3.500000e-01");

    // A port that does not open: the driver's message, then the page's.
    Map("COM9", m_dir + "no-such-port");
    EXPECT_EQ(Said(SupplySet(Supply(kSupplyKeithley, "COM9"), 1)), (Texts{"Open Serial Port!", "Communication Fail!"}));
}

TEST_F(SupplySetupTest, GvkSetLampOnAndOffThroughTheOneDriverObject) {
    sim::RvzSourceSim gvk;
    Map("COM6", gvk.Path());
    SetupPowerValues v = Supply(kSupplyGvk, "COM6");
    v.setType = 0;
    v.setVol = 110;
    v.setCurr = 400;

    EXPECT_EQ(Said(SupplySet(v, 1)), Texts{"Communication OK!"});
    EXPECT_EQ(g_GVKSupply.m_strPort, "COM6");
    // The simulator works apart from the driver, so its record is read only once it has gone idle.
    ASSERT_TRUE(gvk.WaitIdle());
    // M asks for remote operation, R resets and D carries the parameters. That order makes D the
    // entry at index 2, which is compared below.
    EXPECT_EQ(gvk.Letters(), "MRD");
    // The test chose only the 110 V and 400 Hz. The limits and alarm values must be filled in on
    // the way, and the upper voltage is 300 although the page's check stops at 150 for this range.
    // Comparing the encoded bytes covers the whole record.
    rvz::Params sent;
    sent.freqLow = 40;
    sent.freqUpper = 450;
    sent.freqOut = 400;
    sent.voltLow = 0;
    sent.voltUpper = 300;
    sent.voltOut = 110;
    sent.alarmCurrent = 4.6f;
    sent.alarmPower = 1010;
    sent.currentEn = 1;
    sent.rangeU = 0;
    EXPECT_EQ(gvk.Commands()[2].data, rvz::EncodeParamD(sent));
    // Drops the letters of the Set command, so the next check sees only those of the two lamp
    // commands.
    gvk.ClearCommands();

    EXPECT_EQ(Said(SupplyLampOn(v, 1)), Texts{"OK"});
    EXPECT_TRUE(gvk.OutputOn());
    EXPECT_EQ(Said(SupplyLampOff(v, 1)), Texts{"OK"});
    ASSERT_TRUE(gvk.WaitIdle());
    // Each lamp command begins with its own M and R. Lamp on then ends with S, and lamp off with
    // E, which gives up remote operation.
    EXPECT_EQ(gvk.Letters(), "MRSMRE");
    EXPECT_FALSE(gvk.OutputOn());
    EXPECT_FALSE(gvk.Remote());
}

TEST_F(SupplySetupTest, GvkFailuresSayWhatTheSourceOrThePageKnows) {
    sim::RvzSourceSim gvk;
    Map("COM6", gvk.Path());
    const SetupPowerValues v = Supply(kSupplyGvk, "COM6");

    // Remote operation refused: the driver's line message, nothing more.
    gvk.fault = Fault::NoAddressReply;
    // The three commands share one signature, so a single loop can run them. Each stops at its
    // first step, and the page adds no text of its own.
    for (auto command : {SupplySet, SupplyLampOn, SupplyLampOff})
        EXPECT_EQ(Said(command(v, 1)), Texts{"Can not read address!"});

    // The parameters refused with a code: the driver shows the code's message only.
    gvk.fault = Fault::Refuse;
    // Limits the fault to the parameter letter. M and R still succeed, so the failure comes from
    // the step under test. The setting stays in force for the next fault too.
    gvk.refuseOnly = 'D';
    const Texts refused = Said(SupplySet(v, 1));
    ASSERT_EQ(refused.size(), 1u);
    // The code's own text is left open. It only has to differ from the page's general message,
    // which belongs to a refusal without a code.
    EXPECT_NE(refused[0], "Set parameters fail![PC_SetParameter]!");

    // The parameters not answered: the page's message.
    gvk.fault = Fault::RefuseNoCode;
    EXPECT_EQ(Said(SupplySet(v, 1)), Texts{"Set parameters fail![PC_SetParameter]!"});
    EXPECT_EQ(Said(SupplySet(v, 0)), Texts{"设置参数失败[PC_SetParameter]!"});
}

TEST_F(SupplySetupTest, GvkLampOffTellsAFailedReset) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        sim::PtyDevice gvk;
        Map("COM6", gvk.Path());
        // Lamp off blocks while it waits for the source's answers, so it runs on a second thread
        // and this one plays the source.
        auto off = std::async(std::launch::async, [&] { return SupplyLampOff(Supply(kSupplyGvk, "COM6"), english); });
        EXPECT_EQ(PlayRefusedReset(gvk), "MR");
        // get() waits for the command to end before Said reads the messages, so none can arrive
        // after the list is taken.
        EXPECT_EQ(Said(off.get()), Texts{english ? "Reset fail![PC_Output_Stop]!" : "复位控制失败[PC_Output_Stop]!"});
        EXPECT_LT(gvk.ReadByte(200), 0) << "remote operation is left only after a reset";
    }
}

// ---- the fixture controller on the stand-in library

namespace {

class FixtureSetupTest : public SupplySetupTest {
protected:
    void SetUp() override {
        SupplySetupTest::SetUp();
        ASSERT_TRUE(sim.lib) << dlerror();
        platform::SetProgramDir(MX100_DIR);
        sim.Reset();
    }
    void TearDown() override {
        CMX100LEDTMP_Factory::ReleaseInstance();
        SupplySetupTest::TearDown();
    }
    MX100StandIn sim;
};

}  // namespace

TEST_F(FixtureSetupTest, ControlOnOpensThePortSetsThePointAndSwitchesOn) {
    EXPECT_EQ(Said(FixtureControlOn(0, "COM12", 35.5f, 1)), Texts{});
    // The port number comes from the name, so COM12 gives 12, and the set point travels in
    // hundredths, so 35.5 becomes 3550. Model 0 runs at 19200 baud and model 1 at 115200. Each log
    // check covers only the calls since the one before.
    EXPECT_EQ(sim.Log(), "9(0,0) 10(12,19200) 11 1(3550) 12 11 4(1) 12");
    float t = 0;
    EXPECT_EQ(Said(FixtureReadTemp(1, "COM3", &t, 1)), Texts{});
    EXPECT_EQ(sim.Log(), "9(0,0) 10(3,115200) 11 6 12");
    EXPECT_FLOAT_EQ(t, 35.5f);
    EXPECT_EQ(Said(FixtureControlOff(0, "COM12", 1)), Texts{});
    EXPECT_EQ(sim.Log(), "9(0,0) 10(12,19200) 11 4(0) 12");
}

TEST_F(FixtureSetupTest, EachCommandTriesAsOftenAsItMayThenSaysCommFail) {
    // `failing` is the number of the library call made to fail, and `log` is the full sequence
    // expected with all its retries.
    struct Case {
        int failing;
        std::function<SetupReply(int english)> command;
        std::string log;
    };
    float t = 0;
    // Setting the point is tried twice, and its failure ends the command before call 4. Switching
    // on, switching off and reading are tried three times. A retry repeats its own step only: when
    // call 4 fails, the point isn't set again and the port isn't opened again.
    const Case cases[] = {
        {1, [](int en) { return FixtureControlOn(0, "COM5", 30, en); },
         "9(0,0) 10(5,19200) 11 1(3000) 12 11 1(3000) 12"},
        {4, [](int en) { return FixtureControlOn(0, "COM5", 30, en); },
         "9(0,0) 10(5,19200) 11 1(3000) 12 11 4(1) 12 11 4(1) 12 11 4(1) 12"},
        {7, [](int en) { return FixtureControlOff(1, "COM5", en); },
         "9(0,0) 10(5,115200) 11 7(0) 12 11 7(0) 12 11 7(0) 12"},
        {3, [&t](int en) { return FixtureReadTemp(0, "COM5", &t, en); },
         "9(0,0) 10(5,19200) 11 2 3 12 11 2 3 12 11 2 3 12"},
    };
    for (const Case& c : cases) {
        // Clears the fault and the log of the round before, so that each round meets only its own
        // failure.
        sim.Reset();
        sim.Fail(c.failing, 1);
        EXPECT_EQ(Said(c.command(1)), Texts{"Comm. Fail!"}) << c.log;
        EXPECT_EQ(sim.Log(), c.log);
        sim.Reset();
        sim.Fail(c.failing, 1);
        EXPECT_EQ(Said(c.command(0)), Texts{"通讯失败!"});
    }
}
