// The ORVA-1200 client against a small stand-in for Orvalux on the real
// measurement request socket: the request bytes, the verdicts that fail, the
// result line, a missing server, the bounded wait and the stop, the colour
// record's archive form, and the photometer's use of the client.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "measpipe/MeasPipe.h"
#include "measpipe/MeasPipeListener.h"
#include "photometer_fixture.h"
#include "platform/archive.h"

using namespace talvex;
using Steady = std::chrono::steady_clock;

namespace {

// The explicit length keeps the zero byte after the four characters. The client accepts the
// verdict only with it.
const std::string kOk("[OK]", 5);
// Ten fields, separated by commas except for the spaces before Ra and T. The closing zero byte is
// added by hand because the string concatenation drops the literal's own.
const std::string kLine =
    std::string("x=0.3333,y=0.3333,CCT=5455K,Lp=555.0nm,Ld=570.2nm,Pur=12.34%,Ph=1234.5 Ra=85.2 T=100ms,Ip=45000") +
    '\0';

// Orvalux as far as the client sees it: one request per connection, the
// reply a function of the request's text. A reply may be held back until the
// test releases it.
class FakeOrvalux {
public:
    // Replace this only while no request is under way: tests assign it without the mutex, and Loop
    // copies it just before replying.
    std::function<std::string(const std::string&)> answer;

    explicit FakeOrvalux(const std::string& path) {
        std::string error;
        m_ok = m_listener.Open(path, error);
        // Started in the body rather than the initializer list, because Loop uses the mutex and
        // the condition variable, which are declared after m_thread.
        m_thread = std::thread([this] { Loop(); });
    }
    // The order matters. Release frees a Loop that is waiting on a held reply, Stop ends its
    // Accept, and only then can the join return.
    ~FakeOrvalux() {
        Release();
        m_listener.Stop();
        m_thread.join();
    }
    bool Ok() const { return m_ok; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_requests;
    }
    void Hold() {
        std::lock_guard<std::mutex> l(m_mutex);
        m_hold = true;
    }
    void Release() {
        std::lock_guard<std::mutex> l(m_mutex);
        m_hold = false;
        m_cv.notify_all();
    }

private:
    // Serves one connection at a time. A request that cannot be read is dropped without being
    // recorded or answered.
    void Loop() {
        while (auto c = m_listener.Accept()) {
            measpipe::RequestBuffer b;
            if (c->ReadRequest(b, 5000) != measpipe::MeasPipeConnection::Read::Ok) continue;
            // The raw message keeps its zero padding for the byte checks, while the answer
            // function gets only the text before it.
            const std::string raw(b.bytes.data(), b.length);
            std::function<std::string(const std::string&)> a;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                // Recorded before the wait, so a held request already shows in Requests. The wait
                // gives up the mutex, which lets Release and Requests run meanwhile.
                m_requests.push_back(raw);
                m_cv.wait(l, [this] { return !m_hold; });
                a = answer;
            }
            c->Reply(a ? a(std::string(b.Text())) : std::string(), 5000);
        }
    }
    measpipe::MeasPipeListener m_listener;
    bool m_ok = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_hold = false;
    std::vector<std::string> m_requests;
};

class PipeClientTest : public PhotometerTest {
protected:
    std::unique_ptr<FakeOrvalux> orvalux;
    void SetUp() override {
        PhotometerTest::SetUp();
        // Points the socket path at the test's own directory. It must be set before PipePath is
        // called for the server or by a client.
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        // The server stops while its directory and the variable still exist.
        orvalux.reset();
        unsetenv("XDG_RUNTIME_DIR");
        PhotometerTest::TearDown();
    }
    // The sample request is matched by its beginning because settings follow it, the result
    // request by its whole text. Anything else gets an empty reply. A failed assertion leaves only
    // this helper, not the calling test.
    void Serve(std::string sampleReply, std::string line = kLine) {
        orvalux = std::make_unique<FakeOrvalux>(measpipe::PipePath());
        ASSERT_TRUE(orvalux->Ok());
        orvalux->answer = [sampleReply, line](const std::string& text) {
            return text.rfind("[Sample    ]", 0) == 0 ? sampleReply : text == "[ReadData  ]" ? line : std::string();
        };
    }
};

}  // namespace

TEST_F(PipeClientTest, SampleThenResultLineIntoAllTenFields) {
    Serve(kOk);
    CPipeClient client;
    // The second number is the integration time and the fourth the averaging count, as the
    // photometer test below shows with 250.0 and 3.
    EXPECT_EQ(client.RequestText(), "[Sample    ] 1 10.0 0 1 0");
    CColorData d;
    ASSERT_EQ(client.Sample(&d, 0), 1);
    EXPECT_EQ(d.m_bValid, 1);
    EXPECT_EQ(client.FieldsParsed(), 10);
    EXPECT_FLOAT_EQ(d.m_fx, 0.3333f);
    EXPECT_FLOAT_EQ(d.m_fy, 0.3333f);
    EXPECT_FLOAT_EQ(d.m_fCCT, 5455);
    EXPECT_FLOAT_EQ(d.m_fLp, 555.0f);
    EXPECT_FLOAT_EQ(d.m_fLd, 570.2f);
    EXPECT_FLOAT_EQ(d.m_fPur, 12.34f);
    EXPECT_FLOAT_EQ(d.m_fPh, 1234.5f);
    EXPECT_FLOAT_EQ(d.m_fRa, 85.2f);
    EXPECT_FLOAT_EQ(d.m_fT, 100);
    EXPECT_FLOAT_EQ(d.m_fIp, 45000);
    // The line carries no u and v, so they are computed from x and y. With both at 0.3333 the
    // divisor -2x + 12y + 3 is 6.333, so u = 4x / 6.333 = 0.2105 and v = 9y / 6.333 = 0.4737.
    EXPECT_NEAR(d.m_fu, 0.2105, 5e-5);
    EXPECT_NEAR(d.m_fv, 0.4737, 5e-5);
    const auto req = orvalux->Requests();
    ASSERT_EQ(req.size(), 2u);
    std::string first("[Sample    ] 1 10.0 0 1 0");
    // The text has 25 characters, so 55 zero bytes follow it.
    first.resize(80, '\0');
    EXPECT_EQ(req[0], first);  // one message of 80 bytes
    // Twelve characters and the zero byte that ends them.
    EXPECT_EQ(req[1].substr(0, 13), std::string("[ReadData  ]", 13));
    EXPECT_TRUE(m_messages.empty());

    // A line without its last field keeps the old value of that field.
    orvalux->answer = [](const std::string& text) {
        return text == "[ReadData  ]" ? std::string("x=0.4,y=0.4,CCT=3000K,Lp=600.0nm,Ld=580.0nm,Pur=50.00%,Ph=99 Ra=70.0 "
                                                    "T=20ms") + '\0'
                                      : kOk;
    };
    // The same record is passed again on purpose: the sample succeeds with nine fields, and Ip
    // still holds the 45000 of the first line.
    ASSERT_EQ(client.Sample(&d, 0), 1);
    EXPECT_EQ(client.FieldsParsed(), 9);
    EXPECT_FLOAT_EQ(d.m_fPh, 99);
    EXPECT_FLOAT_EQ(d.m_fIp, 45000);
}

TEST_F(PipeClientTest, VerdictsOtherThanOkFailWithTheirText) {
    const struct {
        std::string reply;
        const char* shown;
    } cases[] = {
        {"[OK]", " Sample fail ORVA-1200!\n[OK]"},  // without its zero byte
        {std::string("[Fail:3]") + '\0', " Sample fail ORVA-1200!\n[Fail:3]"},
        {std::string("[TimeOut]") + '\0', " Sample fail ORVA-1200!\n[TimeOut]"},
        {std::string("[OK ") + '\0', " Sample fail ORVA-1200!\n[OK "},  // five bytes, but no verdict
        {"", " Sample fail ORVA-1200!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The old server must be gone before Serve makes the next one, because the new one is
        // constructed on the same path before the pointer lets go of the old.
        orvalux.reset();
        Serve(c.reply);
        ClearMessages();
        CPipeClient client;
        CColorData d;
        EXPECT_EQ(client.Sample(&d, 0), 0);
        EXPECT_EQ(d.m_bValid, 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.shown});
        EXPECT_EQ(orvalux->Requests().size(), 1u);  // no result line asked for
        // With errors switched off the sample still fails, but the message count stays at 1.
        client.SetShowErrors(0);
        EXPECT_EQ(client.Sample(&d, 0), 0);
        EXPECT_EQ(Messages().size(), 1u);
    }
    // The server of the last case is still running, so this sample gets the empty reply and shows
    // the Chinese text with nothing after the line break.
    g_bEnglish = 0;
    ClearMessages();
    CPipeClient client;
    CColorData d;
    EXPECT_EQ(client.Sample(&d, 0), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{" 采样失败!\n"});
}

TEST_F(PipeClientTest, NoServerFailsOnceWithTheSystemError) {
    CPipeClient client;
    CColorData d;
    const auto t0 = Steady::now();
    EXPECT_EQ(client.Sample(&d, 0), 0);
    // Either wait checked in the next test is at least 20 seconds, so finishing within five shows
    // that a missing server is not waited for.
    EXPECT_LT(Steady::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(Messages(), std::vector<std::string>{"ORVA-1200 Comm " + measpipe::PipePath() +
                                                   " Fail!\n\nclient: CallNamedPipe failed, GetLastError = 2\n\n"
                                                   "Please run Orvalux for ORVA-1200"});
}

TEST_F(PipeClientTest, TheWaitIsBoundedAndEndsOnStop) {
    CPipeClient client;
    client.SetMode(1);
    EXPECT_EQ(client.VerdictWaitMs(), 180000 + 10000);
    client.SetMode(0);
    client.SetIntTime(250.0f);
    // 2 x 250 + 20000 = 20500 ms. In mode 1 the integration time plays no part and the wait is
    // 190000 ms.
    EXPECT_EQ(client.VerdictWaitMs(), 2 * 250 + 10000 + 10000);
    client.SetIntTime(99.96f);  // sent as 100.0
    // The wait follows the rounded time in the request, not the stored 99.96, which gives 20200
    // ms.
    EXPECT_EQ(client.VerdictWaitMs(), 2 * 100 + 10000 + 10000);

    Serve(kOk);
    // Held before the sample, so the request arrives but no verdict comes back. Only the stop can
    // end the wait early.
    orvalux->Hold();
    std::atomic<bool> stop{false};
    client.SetStopCheck([&] { return stop.load(); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    CColorData d;
    const auto t0 = Steady::now();
    EXPECT_EQ(client.Sample(&d, 0), 0);
    // The stop comes after 200 ms and the full wait would be 20200 ms, so three seconds leaves
    // room for a slow machine and still proves the point.
    EXPECT_LT(Steady::now() - t0, std::chrono::seconds(3));
    // The stopper writes to stop by reference, so it has to end before that variable goes out of
    // scope.
    stopper.join();
    EXPECT_TRUE(m_messages.empty());  // the user's stop is no failure to tell
    orvalux->Release();
}

TEST_F(PipeClientTest, ColorRecordArchiveForm) {
    CColorData d;
    d.m_bValid = 1;
    d.m_fx = 0.31f, d.m_fy = 0.32f, d.m_fu = 0.2f, d.m_fv = 0.45f, d.m_fCCT = 6500, d.m_fLp = 450, d.m_fLd = 480;
    d.m_fPur = 5, d.m_fRa = 90, d.m_fPh = 777, d.m_fT = 20, d.m_fIp = 40000;
    platform::ArchiveWriter w;
    d.Serialize(w);
    std::vector<uint8_t> bytes = w.Data();
    // Tag, valid, eleven floats, two empty arrays.
    ASSERT_EQ(bytes.size(), 1 + 12 + 4 + 11 * 4 + 2 * 4u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 13), "ColorData__A");
    CColorData back;
    // A value other than the 777 written, so that the check below can tell a kept field from a
    // restored one.
    back.m_fPh = 5;
    platform::ArchiveReader r(bytes);
    ASSERT_TRUE(back.Serialize(r));
    EXPECT_EQ(back.m_fIp, 40000);
    EXPECT_EQ(back.m_fT, 20);
    EXPECT_EQ(back.m_fPh, 5);  // not stored

    std::vector<uint8_t> wrong = bytes;
    // Byte 12 is the last character of the tag, the 'A'.
    wrong[12] = 'B';
    CColorData untouched;
    platform::ArchiveReader r2(wrong);
    EXPECT_FALSE(untouched.Serialize(r2));
    EXPECT_EQ(untouched.m_fIp, 0);
    std::vector<uint8_t> absurd = bytes;
    // Eight bytes from the end is the first byte of the first array's count.
    absurd[absurd.size() - 8] = 0xFF;  // a count beyond the archive
    platform::ArchiveReader r3(absurd);
    EXPECT_FALSE(untouched.Serialize(r3));
    // The floats come before the counts in the archive, yet Ip is still 0: a record that fails
    // late must not be left partly filled.
    EXPECT_EQ(untouched.m_fIp, 0);
}

TEST_F(PipeClientTest, PhotometerAsksWithItsSettingsAndTellsOncePerRun) {
    ph->m_strLmType = "ORVA-1200";
    ph->m_nIntType = 1;
    ph->m_fIntTime = 250.0f;
    ph->m_nAvgNum = 3;
    g_bFirstSample = 1;
    float flux = -1, t = -1;
    // No Orvalux: told at the first sample of the run only.
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    // The flag is cleared even though the sample failed. That is what keeps the second failure
    // silent.
    EXPECT_EQ(g_bFirstSample, 0);
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(Messages().size(), 1u);

    Serve(kOk);
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_FLOAT_EQ(flux, 1234.5f);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(orvalux->Requests()[0].substr(0, 26), std::string("[Sample    ] 0 250.0 0 3 0", 26));
    // A result line without its photometric value is no reading.
    orvalux->answer = [](const std::string& text) {
        return text == "[ReadData  ]" ? std::string("x=0.4,y=0.4,CCT=3000K") + '\0' : kOk;
    };
    // Reset so that a write would show. The 1234.5 of the previous sample must not come back as a
    // reading when the new line lacks the value.
    flux = -1;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(flux, -1);
}
