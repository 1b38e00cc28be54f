// The main dialog's exchanges on the source simulator: the start sequence
// with its pause before 'S' and the reading period, parameters with and
// without 'Z', the requests the reading loop carries out, and the messages.
#include <gtest/gtest.h>

#include <thread>

#include "rvzterm/TermSession.h"
#include "term_test.h"

using namespace rvzterm;

namespace {

TermForm GoodForm(const std::string& port) {
    TermForm f;
    f.port = port;
    f.freqUpper = 100, f.freqLow = 45, f.freqOut = 50;
    f.voltUpper = 250, f.voltLow = 2, f.voltOut = 220;
    f.alarmCurrent = 4.5f, f.alarmPower = 1000;
    return f;
}

class SessionTest : public term_test::TermTest {
protected:
    // Runs the reading loop until `until` returns true (or 5 s), then stops it.
    void ReadUntil(TermSession& s, ReadRequests& rq, const ReadCallbacks& cb, const std::function<bool()>& until) {
        std::atomic<bool> stop{false};
        std::thread t([&] { s.ReadLoop(rq, cb, stop); });
        for (int i = 0; i < 1000 && !until(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
        t.join();
    }
};

// 'M', 'R', then the parameters ('M', 'D', 'Z'), 500 ms, 'S'; the reading
// loop then sends 'M' and a 'G' every 200 ms.
TEST_F(SessionTest, StartSequenceAndReadingPeriod) {
    TermSession s(link, RvzTermVariant());
    const auto r = s.Start(GoodForm(dev.Path()));
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.sent);
    ASSERT_EQ(dev.Letters(), "MRMDZS");
    const auto c = dev.Commands();
    EXPECT_EQ(c[3].data, "0:1000:0450:0500:2500:0020:2200:4500:1000:1:1/");
    EXPECT_EQ(c[4].data, "5000:0:0/");
    EXPECT_GE(Gap(c[4], c[5]), 495);
    EXPECT_LT(Gap(c[4], c[5]), 550);
    EXPECT_TRUE(dev.OutputOn());
    EXPECT_TRUE(m_messages.empty());

    dev.ClearCommands();
    ReadRequests rq;
    std::vector<ReadingView> views;
    std::mutex m;
    ReadCallbacks cb;
    cb.reading = [&](ReadingView v) {
        std::lock_guard<std::mutex> l(m);
        views.push_back(v);
    };
    ReadUntil(s, rq, cb, [&] { return dev.Readings() >= 4; });
    const auto g = dev.Commands();
    ASSERT_GE(g.size(), 5u);
    EXPECT_EQ(g[0].letter, 'M');
    for (size_t k = 2; k < g.size(); ++k) {
        EXPECT_EQ(g[k].letter, 'G');
        EXPECT_GE(Gap(g[k - 1], g[k]), 195);  // 200 ms, as the simulator notes arrivals
        EXPECT_LT(Gap(g[k - 1], g[k]), 250);
    }
    std::lock_guard<std::mutex> l(m);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views[0].voltage, "220.5");
    EXPECT_EQ(views[0].current, "0.250");
    EXPECT_EQ(views[0].alarm, "");
}

// 'Z' goes with 'D' only on the RVZ1010M; 'T' while the output runs.
TEST_F(SessionTest, ParametersWithAndWithoutZ) {
    CRVZ1010MComm::SetTimeScale(0.05);
    const TermForm f = GoodForm(dev.Path());
    TermSession rvz(link, RvzTermVariant());
    EXPECT_EQ(rvz.SendParameters(f, false), 1);
    EXPECT_EQ(rvz.SendParameters(f, true), 1);
    link.m_bOtherModel = 1;
    EXPECT_EQ(rvz.SendParameters(f, false), 1);
    link.m_bOtherModel = 0;
    CRVZ1010MComm gvkLink;
    TermSession gvk(gvkLink, GvkTermVariant());
    EXPECT_EQ(gvk.SendParameters(f, false), 1);
    EXPECT_EQ(gvk.SendParameters(f, true), 1);
    EXPECT_EQ(dev.Letters(), "MDZMTMDMDMT");
    EXPECT_EQ(dev.Commands()[4].data, "0500:2200:4500:1000:1/");
    EXPECT_EQ(gvkLink.m_fOuterIFactor, 0.0f) << "GVK_Term has no external current factor";
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SessionTest, FailuresAndTheirMessages) {
    CRVZ1010MComm::SetTimeScale(0.05);
    TermSession s(link, RvzTermVariant());
    TermForm f = GoodForm(dev.Path());

    // The source's own error is its only message.
    dev.fault = sim::RvzSourceSim::Fault::Refuse;
    dev.refuseOnly = 'S';
    dev.refuseCode = '2';
    EXPECT_FALSE(s.Start(f).started);
    EXPECT_EQ(m_messages, std::vector<std::string>{"仪器已经处于启动输出状态！"});

    // Other failures of 'S' have the dialog's message, in Chinese whatever the language.
    SetTermLanguage(1);
    m_messages.clear();
    dev.fault = sim::RvzSourceSim::Fault::RefuseNoCode;
    EXPECT_FALSE(s.Start(f).started);
    EXPECT_EQ(m_messages, std::vector<std::string>{"输出控制失败[PC_Output_Start]!"});

    // A refused frame: the source's message only; a silent one: the dialog's.
    m_messages.clear();
    dev.fault = sim::RvzSourceSim::Fault::RefuseFrame;
    dev.refuseOnly = 'D';
    dev.refuseCode = '3';
    EXPECT_EQ(s.SendParameters(f, false), 0);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Instrument is error,please check!", "Set parameters fail![PC_SetParameter]!"}));

    // Values the frames cannot carry: refused before anything is sent.
    m_messages.clear();
    dev.fault = sim::RvzSourceSim::Fault::None;
    dev.ClearCommands();
    f.voltOut = 1000;
    EXPECT_EQ(s.SendParameters(f, false), 0);
    EXPECT_FALSE(s.Start(f).started);
    f = GoodForm(dev.Path());
    f.outerFactor = 100;
    EXPECT_EQ(s.SendParameters(f, false), 0);
    EXPECT_EQ(dev.Letters(), "");
    EXPECT_EQ(m_messages, std::vector<std::string>(3, "Set parameters fail![PC_SetParameter]!"));

    // Reset: 'M' then 'R'; a wrong answer to 'R' has its message.
    m_messages.clear();
    EXPECT_TRUE(s.Reset());
    EXPECT_EQ(dev.Letters(), "MR");
    dev.fault = sim::RvzSourceSim::Fault::WrongAck;
    EXPECT_FALSE(s.Reset());
    EXPECT_EQ(m_messages, std::vector<std::string>{"Reset fail![PC_Output_Stop]!"});
    dev.fault = sim::RvzSourceSim::Fault::None;
    dev.ClearCommands();
    s.ExitRemote();
    EXPECT_EQ(dev.Letters(), "E");
}

// Requests handed to the running loop: the parameters go out with 'T' at the
// next reading, a reset ends the loop; "---" for a reading of 99999.
TEST_F(SessionTest, ReadingLoopCarriesOutRequests) {
    TermSession s(link, RvzTermVariant());
    dev.SetReading("99999", "0.250", "55.12", "0.925", '4');
    ReadRequests rq;
    std::atomic<int> sent{0}, resets{0};
    std::vector<ReadingView> views;
    std::mutex m;
    ReadCallbacks cb{[&](ReadingView v) {
                         std::lock_guard<std::mutex> l(m);
                         views.push_back(v);
                     },
                     [&](TermForm, bool ok) { sent += ok; }, [&] { ++resets; }};
    TermForm f = GoodForm(dev.Path());
    f.voltOut = 110;
    rq.RequestSend(f, true);
    std::atomic<bool> stop{false};
    std::thread t([&] { s.ReadLoop(rq, cb, stop); });
    for (int i = 0; i < 400 && dev.Readings() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rq.RequestReset();
    t.join();  // the reset ends the loop
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(resets, 1);
    const std::string letters = dev.Letters();
    EXPECT_EQ(letters.substr(0, 4), "MMTG");
    EXPECT_EQ(letters.back(), 'R');
    EXPECT_EQ(dev.Commands()[2].data, "0500:1100:4500:1000:1/");
    std::lock_guard<std::mutex> l(m);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views[0].voltage, "---");
    EXPECT_EQ(views[0].alarm, "电流输出超出设定值报警[代号:4]!");

    // GVK_Term shows what came; a failed reading ends the loop with its message.
    CRVZ1010MComm gvkLink;
    gvkLink.m_strPort = dev.Path();
    TermSession gvk(gvkLink, GvkTermVariant());
    std::string shown;
    ReadRequests rq2;
    stop = false;
    ReadCallbacks show;
    show.reading = [&](ReadingView v) { shown = v.voltage; };
    std::thread t2([&] { gvk.ReadLoop(rq2, show, stop); });
    for (int i = 0; i < 400 && dev.Readings() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    CRVZ1010MComm::SetTimeScale(0.05);
    dev.fault = sim::RvzSourceSim::Fault::ShortReading;
    t2.join();
    EXPECT_EQ(shown, "99999");
    EXPECT_EQ(m_messages, std::vector<std::string>{"读取参数失败[PC_GetParameter]!"});
}

}  // namespace
