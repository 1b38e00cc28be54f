// The measurement request server in the running program (demo mode): requests
// through the real socket, their replies byte for byte, the settings and the
// test they start, the run they would discard, and the server's end.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "EngineGlobals.h"
#include "PipeServer.h"
#include "RunFile.h"
#include "measpipe/MeasPipe.h"
#include "ui/UiThread.h"
#include "../rundoc/view_fixture.h"

using namespace std::chrono_literals;

namespace {

// Appends the zero byte that ends a text reply. It is built as a one-character string because
// appending the literal "\0" would add nothing.
std::string Z(const std::string& text) { return text + std::string(1, '\0'); }

// Full paths of the archives named "pipe_..." in the Files folder, empty if that folder does not
// exist. Directory order is unspecified, so they are sorted; the names carry date and time, which
// puts the oldest first.
std::vector<std::string> Archives(const std::string& app) {
    std::vector<std::string> found;
    if (!fs::exists(app + "Files")) return found;
    for (const auto& e : fs::directory_iterator(app + "Files"))
        if (e.path().filename().string().rfind("pipe_", 0) == 0) found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// Fixture that runs the server inside the program under test with its socket in a scratch folder.
// The program and the server's view of the document live on the test's own thread, so a test must
// pump events while a client on another thread waits for its reply.
class PipeServerTest : public RunViewTest {
protected:
    void SetUp() override {
        RunViewTest::SetUp();
        // Copied at once, because the setenv below may invalidate the pointer from getenv. An
        // empty optional means "was not set", which differs from set but empty when TearDown
        // restores it.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_oldRuntime = old ? std::optional<std::string>(old) : std::nullopt;
        fs::create_directories(m_dir + "run");
        setenv("XDG_RUNTIME_DIR", (m_dir + "run").c_str(), 1);
        // The hooks are static and outlive a server, so they are cleared here and again in
        // TearDown; otherwise one test's peer check or wait would act on the next.
        CPipeServer::TestHooks() = {};
        CPipeServer::TestHooks().ioTimeoutMs = 2000;
        // Records the wait a sample request asked for and gives it m_waitMs instead. A test can so
        // check for 180000 ms while really waiting only 50. The call comes on the server's thread,
        // hence the mutex.
        CPipeServer::TestHooks().waitMs = [this](long long ms) {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_waits.push_back(ms);
            return m_waitMs;
        };
        // Must come before the slot is cleared in the next line: the first call copies the
        // starter, and after the clearing it would keep an empty one for the rest of the process.
        Registered();
        // With an empty slot a sample request is measured on the demo engine; tests that need a
        // certain outcome put their own starter in.
        PipeTestStarterSlot() = nullptr;
    }
    // The single test the measuring code registered, taken before any test
    // replaced it.
    static PipeTestStarter& Registered() {
        // Initialised once per process, so later calls return the same starter whatever the slot
        // holds by then.
        static PipeTestStarter registered = PipeTestStarterSlot();
        return registered;
    }
    void TearDown() override {
        // The program goes first, and the server with it, since the server's thread may still call
        // the hook that uses this fixture's mutex and list.
        m_pApp.reset();
        PipeTestStarterSlot() = nullptr;
        CPipeServer::TestHooks() = {};
        if (m_oldRuntime)
            setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        RunViewTest::TearDown();
    }

    CPipeServer& Server() {
        CPipeServer* s = CPipeServer::Of(Frame());
        EXPECT_NE(s, nullptr);
        return *s;
    }

    // One request from another thread, while this (the user-interface) thread
    // goes on handling events.
    measpipe::MeasPipeReply Ask(const std::string& request, bool raw = false) {
        measpipe::MeasPipeCall call;
        call.raw = raw;
        call.replyTimeoutMs = 30000;
        // The lambda copies the request and the call settings, so the client thread does not
        // depend on this function's variables.
        auto reply = std::async(std::launch::async, [=] { return measpipe::MeasPipeRequest(request, call); });
        // wait_for(0s) only polls, so events go on being handled between checks. Blocking in get()
        // straight away would stop this thread from doing the work that the reply depends on.
        EXPECT_TRUE(Pump([&] { return reply.wait_for(0s) == std::future_status::ready; }, 30000));
        return reply.get();
    }

    // A test of the measuring code that stores `data` and ends as `kind`.
    static PipeTestStarter Scripted(PipeTestOutcome::Kind kind, CSpecData data = MakeResult(7)) {
        // The starter calls done before it returns, so the outcome is known at once. Its return
        // value says whether a test was started: false for Busy, true for the other kinds.
        return [kind, data](CVesmarView& view, PipeTestDone done) {
            PipeTestOutcome o{kind, data, kind == PipeTestOutcome::Failed ? "Test failed!" : ""};
            // Stored before done is called, so that the document already holds the result when the
            // request is answered.
            if (kind == PipeTestOutcome::Stored) view.StoreResult(data);
            done(o);
            return kind != PipeTestOutcome::Busy;
        };
    }

    // The waits that sample requests asked for, ms (the server's thread adds them).
    std::vector<long long> Waits() {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        return m_waits;
    }
    // Takes effect at the next sample request; a wait already handed out is not shortened.
    void SetWait(long long ms) {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_waitMs = ms;
    }

    std::optional<std::string> m_oldRuntime;

private:
    std::mutex m_waitMutex;
    std::vector<long long> m_waits;
    long long m_waitMs = 20000;  // the waits they get
};

TEST_F(PipeServerTest, SampleOnTheDemoEngineTakesTheRequestsSettings) {
    Start();
    EXPECT_EQ(Server().Path(), m_dir + "run/pipe/ORVA");
    struct stat st {};
    // lstat looks at the entry itself and would not follow a link. The mask 0777 drops the file
    // type bits, leaving read and write for the owner alone.
    ASSERT_EQ(lstat(Server().Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The first value switches automatic time off, the second is the integration time in ms, and
    // the last selects the calibration group, as the checks below and the 7 in the next request
    // show.
    measpipe::MeasPipeReply r = Ask("[Sample    ] 0 250.0 0 0 0");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.bytes, Z("[OK]"));
    EXPECT_EQ(Waits(), std::vector<long long>{10500});
    EXPECT_EQ(Doc().m_bAutoTime, 0);
    EXPECT_FLOAT_EQ(Doc().m_fSetIntTime, 250.0f);
    EXPECT_EQ(Doc().m_nAvg, 1);
    EXPECT_EQ(Doc().m_List.GetCount(), 1);
    // The stored result carries 250 ms too, so the setting reached the measurement and not just
    // the document.
    EXPECT_FLOAT_EQ(Doc().m_List.GetAt(0)->m_Data.m_fIntTime, 250.0f);
    EXPECT_EQ(g_SpecEngine.m_bUseListCal, 1);
    EXPECT_EQ(g_SpecEngine.m_iListCalSele, 0);
    // Both flags are already back at zero when the client has its reply, so the next request finds
    // the program idle.
    EXPECT_EQ(g_bPipeRequest.load(), 0);
    EXPECT_EQ(g_bTesting.load(), 0);

    // Automatic time: the document's time stays, the wait is the long one.
    r = Ask("[Sample    ] 1 0 0 0 7");
    EXPECT_EQ(r.bytes, Z("[OK]"));
    EXPECT_EQ(Waits().back(), 180000);
    EXPECT_EQ(Doc().m_bAutoTime, 1);
    EXPECT_FLOAT_EQ(Doc().m_fSetIntTime, 250.0f);
    EXPECT_EQ(g_SpecEngine.m_iListCalSele, 7);
    // The second sample is added to the same run; a short run is neither archived nor replaced.
    EXPECT_EQ(Doc().m_List.GetCount(), 2);

    // No values: those of the last request, group 0.
    r = Ask("[Sample    ]");
    EXPECT_EQ(r.bytes, Z("[OK]"));
    EXPECT_EQ(Waits().back(), 180000);
    // The group falls back from 7 to 0, while automatic time stays on, as the 180000 ms wait
    // shows.
    EXPECT_EQ(g_SpecEngine.m_iListCalSele, 0);
}

TEST_F(PipeServerTest, FailureAndTimeOutOfTheTest) {
    Start();
    PipeTestStarterSlot() = Scripted(PipeTestOutcome::Failed);
    EXPECT_EQ(Ask("[Sample    ] 0 250.0 0 0 0").bytes, Z("[Fail:1]"));
    PipeTestStarterSlot() = Scripted(PipeTestOutcome::NoResult);  // an overflow counts as done
    EXPECT_EQ(Ask("[Sample    ] 0 250.0 0 0 0").bytes, Z("[OK]"));

    // A test that never ends: "[TimeOut]" after the request's time, and its
    // late end is not taken for the next request's.
    PipeTestDone late;
    // Keeps the callback without calling it and reports a started test, so the request can end
    // only by its time running out.
    PipeTestStarterSlot() = [&late](CVesmarView&, PipeTestDone done) {
        late = done;
        return true;
    };
    SetWait(50);
    // The request asked for 10500 ms but the hook gave it 50, so the time-out comes quickly.
    EXPECT_EQ(Ask("[Sample    ] 0 250.0 0 0 0").bytes, Z("[TimeOut]"));
    EXPECT_EQ(Waits().back(), 10500);
    EXPECT_EQ(g_bPipeRequest.load(), 0);
    PipeTestDone first = late;
    PipeTestStarterSlot() = [&](CVesmarView&, PipeTestDone) {
        // Ends the first test while the second request is waiting. If that end were credited to
        // the second request, its reply would be "[Fail:1]" and not "[TimeOut]".
        first({PipeTestOutcome::Failed, {}, "late"});
        return true;
    };
    EXPECT_EQ(Ask("[Sample    ] 1 0 0 0 0").bytes, Z("[TimeOut]"));
    EXPECT_EQ(Waits().back(), 180000);
}

TEST_F(PipeServerTest, ReadDataLineOfTheCurrentResult) {
    Start();
    // The line is the same under any locale.
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // The locale belongs to the whole process, so a destructor puts it back even if an assertion
    // leaves the test early. Under the German one, plain printf formatting would write 0,3130.
    struct Restore {
        ~Restore() { setlocale(LC_ALL, "C"); }
    } restore;
    // With no result in the run the request still gets a full line, every value zero.
    EXPECT_EQ(Ask("[ReadData  ]").bytes,
              Z("x=0.0000,y=0.0000,CCT=0K,Lp=0.0nm,Ld=0.0nm,Pur=0.00%,Ph=0 Ra=0.0 T=0ms,Ip=0"));
    CSpecData d = MakeResult(3);
    d.m_fPur = 87.654f;
    d.m_fIntTime = 250.4f;
    // MakeResult(3) sets both m_fPh and m_fPhSpec to 103. Changing only this one shows which of
    // them the line reports: 1234.567 comes out as Ph=1234.6. The other figures follow the same
    // way: x is 0.3127 + 0.0003 = 0.3130, Ra is 80 + 3 * 0.5 = 81.5, and 250.4 ms is printed as
    // 250.
    d.m_fPhSpec = 1234.567f;
    View()->StoreResult(d);
    EXPECT_EQ(Ask("[ReadData  ]").bytes,
              Z("x=0.3130,y=0.3291,CCT=6503K,Lp=450.0nm,Ld=470.0nm,Pur=87.65%,Ph=1234.6 Ra=81.5 T=250ms,Ip=30000"));
}

TEST_F(PipeServerTest, RequestsReadOnlyInsideWhatCame) {
    Start();
    // The document does not change in this test, so this line, with its zero byte, is the expected
    // answer to each valid read below.
    const std::string line = Ask("[ReadData  ]").bytes;
    ASSERT_FALSE(line.empty());
    // The byte strings are sent raw, exactly as written. The limit is reached from both sides: 12
    // + 68 = 80 bytes are answered, 12 + 69 = 81 are not.
    struct Case {
        std::string sent;
        std::string reply;
    } cases[] = {
        {"[ReadData ]", ""},                                  // 11 characters: empty reply
        {"[ReadData  ]", line},                               // 12 bytes, no zero byte
        {"[ReadData  ]" + std::string(68, 'x'), line},       // 80 bytes, no zero byte
        {std::string("[ReadData  ]\0", 13), line},           // 13 bytes
        {"[Unknown   ]", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        measpipe::MeasPipeReply r = Ask(c.sent, true);
        // An empty reply still counts as a completed request, so Ok() is checked first; it tells
        // an ignored command from a dropped connection.
        ASSERT_TRUE(r.Ok()) << c.sent.size() << ": " << r.error;
        EXPECT_EQ(r.bytes, c.reply) << c.sent.size();
    }
    // Over 80 bytes: closed without a reply; the server goes on.
    EXPECT_EQ(Ask("[ClearAll  ]" + std::string(69, 'x'), true).error, ECONNRESET);
    EXPECT_EQ(Ask("[ReadData  ]").bytes, line);
}

TEST_F(PipeServerTest, LongRunIsArchivedBeforeANewOne) {
    Start();
    // With 101 results in the run, the next sample starts a new run instead of adding to this one.
    Open(WriteRun(101));
    // A modified document would normally ask to be saved when it is discarded; the check of
    // m_dialogsShown below relies on this flag.
    Doc().SetModifiedFlag(true);
    PipeTestStarterSlot() = Scripted(PipeTestOutcome::Stored);
    EXPECT_EQ(Ask("[Sample    ] 0 100.0 0 0 0").bytes, Z("[OK]"));
    EXPECT_EQ(Doc().m_List.GetCount(), 1);  // the new run holds the new result
    std::vector<std::string> saved = Archives(m_app);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(std::regex_match(fs::path(saved[0]).filename().string(), std::regex(R"(pipe_\d{8}_\d{6}\.orva)")));
    CSpecDataList list;
    // Loading the archive back shows that it is a complete run file with all 101 results, not
    // merely a file of the right name.
    ASSERT_EQ(LoadRunFile(saved[0], list), RunFileStatus::Ok);
    EXPECT_EQ(list.GetCount(), 101);
    EXPECT_EQ(m_dialogsShown, 0);  // no save prompt

    // Clear: archived under a new name (also within the same second), then new.
    View()->StoreResult(MakeResult(1));
    // A successful clear is answered with no bytes at all, not even a zero byte. The run it
    // discards holds two results: the sample's and the one stored just above.
    EXPECT_EQ(Ask("[ClearAll  ]").bytes, "");
    EXPECT_EQ(Doc().m_List.GetCount(), 0);
    saved = Archives(m_app);
    ASSERT_EQ(saved.size(), 2u);
    // Index 1 is the later archive, since Archives sorts by name.
    ASSERT_EQ(LoadRunFile(saved[1], list), RunFileStatus::Ok);
    EXPECT_EQ(list.GetCount(), 2);
    // An empty run has nothing to keep.
    EXPECT_EQ(Ask("[ClearAll  ]").bytes, "");
    EXPECT_EQ(Archives(m_app).size(), 2u);
}

TEST_F(PipeServerTest, RunThatCannotBeSavedIsKept) {
    Start();
    Open(WriteRun(101));
    // This starter would succeed, so "[Fail:2]" can come only from the archive that failed.
    PipeTestStarterSlot() = Scripted(PipeTestOutcome::Stored);
    // The archive cannot be written (a file stands where its folder would be).
    fs::remove_all(m_app + "Files");
    WriteFile(m_app + "Files", "not a folder");
    // An unchanged serial shows that the run was never replaced, which the count of 101 alone
    // would not prove.
    const int serial = Doc().GetRunSerial();
    EXPECT_EQ(Ask("[Sample    ] 0 100.0 0 0 0").bytes, Z("[Fail:2]"));
    EXPECT_EQ(Ask("[ClearAll  ]").bytes, Z("[Fail:2]"));
    EXPECT_EQ(Doc().m_List.GetCount(), 101);
    EXPECT_EQ(Doc().GetRunSerial(), serial);
    EXPECT_TRUE(Waits().empty());  // nothing was measured
}

TEST_F(PipeServerTest, RequestsDuringASeriesDoNotTouchTheRun) {
    Start();
    Open(WriteRun(3));
    // Stands in for a running series without starting one.
    g_bTesting = 1;
    PipeTestStarterSlot() = Scripted(PipeTestOutcome::Busy);
    SetWait(50);
    // The reply is the same empty one as for a real clear, so only the count of 3 below shows that
    // the run was left alone.
    EXPECT_EQ(Ask("[ClearAll  ]").bytes, "");
    // A Busy starter does not fail the request; it waits out its time, here 50 ms, and is answered
    // with "[TimeOut]".
    EXPECT_EQ(Ask("[Sample    ] 0 100.0 0 0 0").bytes, Z("[TimeOut]"));
    EXPECT_EQ(Doc().m_List.GetCount(), 3);
    EXPECT_TRUE(Archives(m_app).empty());
    // Put back by hand because the flag is global and would otherwise still be set when the
    // program closes.
    g_bTesting = 0;
}

TEST_F(PipeServerTest, RefusedPeerGetsNoReply) {
    // Set before Start() so that the first connection already meets it. A refused client sees a
    // reset connection, not an empty reply.
    CPipeServer::TestHooks().peerCheck = [](const measpipe::PeerCredentials&) { return false; };
    Start();
    EXPECT_EQ(Ask("[ReadData  ]").error, ECONNRESET);
}

TEST_F(PipeServerTest, ClosingWhileARequestWaitsEndsItsConnection) {
    Start();
    PipeTestStarterSlot() = [](CVesmarView&, PipeTestDone) { return true; };  // never ends
    measpipe::MeasPipeCall call;
    call.replyTimeoutMs = 30000;
    auto reply = std::async(std::launch::async, [=] { return measpipe::MeasPipeRequest("[Sample    ] 1 0 0 0 0", call); });
    // The recorded wait proves that the request has reached the server and is waiting; closing any
    // earlier would not test this case.
    ASSERT_TRUE(Pump([&] { return !Waits().empty(); }));
    const auto t0 = std::chrono::steady_clock::now();
    m_pApp.reset();
    // The request was given 20000 ms, so an end within 5 s means that closing breaks off the wait
    // instead of sitting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(reply.get().error, ECONNRESET);
}

TEST_F(PipeServerTest, RequestsWhileAWorkerStoresResults) {
    Start();
    // A test that measures on a thread of its own and stores on the
    // user-interface thread, as the series does.
    std::vector<std::thread> workers;
    // Returns at once with the flag set, so the request stays open until the worker's callback has
    // run through the event loop.
    PipeTestStarterSlot() = [&workers, this](CVesmarView& view, PipeTestDone done) {
        g_bTesting = 1;
        workers.emplace_back([&view, done, this] {
            std::this_thread::sleep_for(5ms);
            orva::RunOnUiThread(&Frame(), [&view, done] {
                // The order matters: the result is stored and the flag cleared before done answers
                // the client, whose next sample may follow immediately and must find no test
                // running.
                view.StoreResult(MakeResult(5));
                g_bTesting = 0;
                done({PipeTestOutcome::Stored, {}, {}});
            });
        });
        return true;
    };
    measpipe::MeasPipeCall call;
    call.replyTimeoutMs = 30000;
    // Five samples one after another, while a second client reads ten times. The two loops
    // overlap, so reads can arrive before, during and after a store.
    auto samples = std::async(std::launch::async, [=] {
        int ok = 0;
        for (int i = 0; i < 5; ++i) ok += measpipe::MeasPipeRequest("[Sample    ] 0 10.0 0 0 0", call).bytes == Z("[OK]");
        return ok;
    });
    auto reads = std::async(std::launch::async, [=] {
        int ok = 0;
        for (int i = 0; i < 10; ++i) ok += measpipe::MeasPipeRequest("[ReadData  ]", call).Ok();
        return ok;
    });
    ASSERT_TRUE(Pump([&] { return samples.wait_for(0s) == std::future_status::ready &&
                                  reads.wait_for(0s) == std::future_status::ready; },
                     30000));
    EXPECT_EQ(samples.get(), 5);
    EXPECT_EQ(reads.get(), 10);
    // Joining blocks this thread's event handling, so it comes only after all replies are in; by
    // then the work each worker handed to this thread has been done.
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(Doc().m_List.GetCount(), 5);
}

TEST_F(PipeServerTest, CommandLineClient) {
    Start();
    // Runs the client program through the shell on another thread and returns its exit code, or -1
    // if it did not exit normally. This thread pumps events meanwhile, since the client talks to
    // the server in this process.
    auto run = [this](const std::string& args) {
        auto rc = std::async(std::launch::async, [args] {
            return std::system((std::string(ORVA_PIPE_EXE) + " " + args + " > /dev/null 2>&1").c_str());
        });
        EXPECT_TRUE(Pump([&] { return rc.wait_for(0s) == std::future_status::ready; }, 30000));
        const int status = rc.get();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("sample 0 250.0 0 0 0"), 0);
    EXPECT_EQ(run("readdata"), 0);
    PipeTestStarterSlot() = Scripted(PipeTestOutcome::Failed);
    EXPECT_EQ(run("sample 0 250.0 0 0 0"), 1);
    // No server listens under this name, only under ORVA. The exit code 2 sets a missing server
    // apart from a failed test (1) and an unknown command (64).
    EXPECT_EQ(run("--name Other readdata"), 2);
    EXPECT_EQ(run("bogus"), 64);
}

TEST_F(PipeServerTest, SampleRunsTheOperatorsSingleTest) {
    ASSERT_TRUE(Registered()) << "the measuring code supplies the single test";
    Start();
    // SetUp emptied the slot, so the starter saved in Registered() is put back to run the real
    // single test.
    PipeTestStarterSlot() = Registered();
    const measpipe::MeasPipeReply r = Ask("[Sample    ] 0 250.0 0 0 0");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.bytes, Z("[OK]"));
    ASSERT_EQ(Doc().m_List.GetCount(), 1);
    EXPECT_FLOAT_EQ(Doc().m_List.GetAt(0)->m_Data.m_fIntTime, 250.0f);
    EXPECT_EQ(g_bPipeRequest.load(), 0);
    // The reply can arrive while the series is still finishing, so the flag is awaited for up to
    // 10 s rather than read once.
    EXPECT_TRUE(Pump([] { return g_bTesting.load() == 0; }, 10000)) << "the series ends after the test";
}
