// The server's thread: one client at a time, one request and one reply each.
#include "PipeServer.h"

#include <chrono>

#include "AppGlobals.h"
#include "MainFrame.h"
#include "VesmarDoc.h"
#include "measpipe/MeasPipe.h"
#include "platform/profile.h"
#include "ui/UiThread.h"

namespace {
constexpr int kTestFailed = 1;  // the one failure code of the test
}  // namespace

CPipeServer::Hooks& CPipeServer::TestHooks() {
    static Hooks hooks;
    return hooks;
}

CPipeServer::CPipeServer(CMainFrame& frame) : QObject(&frame), m_frame(frame), m_hooks(TestHooks()) {
    setObjectName(QStringLiteral("CPipeServer"));
    orva::PrepareUiThread();
    g_bPipeRequest = 0;
    m_gate->server = this;
    m_path = m_hooks.path.empty() ? measpipe::PipePath(measpipe::PipeNameFromProfile(OpenAppProfile())) : m_hooks.path;
    if (m_hooks.peerCheck) m_listener.SetPeerCheck(m_hooks.peerCheck);
    std::string error;
    if (!m_listener.Open(m_path, error)) {
        // As a second server of the same name would: this one does not serve.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strError = error;
        return;
    }
    m_thread = std::thread([this] { Serve(); });
}

CPipeServer::~CPipeServer() {
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->server = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        if (m_pClient) m_pClient->Shutdown();
    }
    m_cv.notify_all();
    m_listener.Stop();
    if (m_thread.joinable()) m_thread.join();
    if (m_ownTest.joinable()) m_ownTest.join();
    // The own test's result went nowhere: the series flag is free again.
    if (m_bOwnTestActive) g_bTesting = 0;
    g_bPipeRequest = 0;
}

CPipeServer* CPipeServer::Of(CMainFrame& frame) { return frame.findChild<CPipeServer*>(QString(), Qt::FindDirectChildrenOnly); }

std::string CPipeServer::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strError;
}

void CPipeServer::Serve() {
    while (std::unique_ptr<measpipe::MeasPipeConnection> client = m_listener.Accept()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop) return;
            m_pClient = client.get();
        }
        measpipe::RequestBuffer request;
        // A request that does not come whole (too long, late, the client gone)
        // is dropped without a reply; the next client is served.
        if (client->ReadRequest(request, m_hooks.ioTimeoutMs) == measpipe::MeasPipeConnection::Read::Ok) {
            const std::string reply = Dispatch(request.Text());
            client->Reply(reply, m_hooks.ioTimeoutMs);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pClient = nullptr;
        if (m_bStop) return;
    }
}

std::string CPipeServer::Dispatch(std::string_view request) {
    switch (measpipe::ClassifyRequest(request)) {
        case measpipe::RequestKind::Sample: return Sample(request);
        case measpipe::RequestKind::ReadData: return ReadData();
        case measpipe::RequestKind::ClearAll: return ClearAll();
        case measpipe::RequestKind::Other: break;
    }
    return {};
}

template <class T>
bool CPipeServer::OnUi(std::function<T()> fn, T& answer) {
    // The answer travels through a shared slot: a call that runs after the
    // server stopped waiting finds it still there.
    struct Slot {
        bool done = false;
        T value{};
    };
    auto slot = std::make_shared<Slot>();
    orva::RunOnUiThread(this, [this, slot, fn = std::move(fn)] {
        T value = fn();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot->value = std::move(value);
            slot->done = true;
        }
        m_cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [&] { return slot->done || m_bStop; });
    if (!slot->done) return false;
    answer = std::move(slot->value);
    return true;
}

std::string CPipeServer::Sample(std::string_view request) {
    m_args = measpipe::ParseSampleArgs(request, m_args);
    const measpipe::SampleArgs args = m_args;
    unsigned serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        serial = ++m_nTestSerial;
        m_bTestDone = false;
        m_nTestResult = 0;
    }
    SampleStart start;
    if (!OnUi<SampleStart>([this, args, serial] { return StartSample(args, serial); }, start)) return {};
    if (start.refused) return start.reply;

    // A test that did not start (a series runs) is waited for like one that
    // did, and so ends in time-out.
    long long ms = measpipe::SampleWaitMs(args);
    if (m_hooks.waitMs) ms = m_hooks.waitMs(ms);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool ended = m_cv.wait_until(lock, until, [&] { return m_bTestDone || m_bStop; }) && m_bTestDone;
    // A test that ends after its time is no longer this request's.
    ++m_nTestSerial;
    const int result = m_nTestResult;
    lock.unlock();
    g_bPipeRequest = 0;
    std::string reply;
    if (!ended)
        reply = measpipe::kReplyTimeOut;
    else if (result != 0)
        reply = "[Fail:" + std::to_string(result) + "]";
    else
        reply = measpipe::kReplyOk;
    return reply + '\0';
}

void CPipeServer::TestDone(unsigned serial, const PipeTestOutcome& outcome) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A test that never started is waited for until its time is up.
        if (serial != m_nTestSerial || outcome.kind == PipeTestOutcome::Busy) return;
        m_bTestDone = true;
        m_nTestResult = outcome.kind == PipeTestOutcome::Stored || outcome.kind == PipeTestOutcome::NoResult ? 0
                                                                                                           : kTestFailed;
    }
    m_cv.notify_all();
}

std::string CPipeServer::ReadData() {
    std::string line;
    if (!OnUi<std::string>([this] { return PipeResultLine(m_frame.Document().m_CurItem.m_Data); }, line)) return {};
    return line + '\0';
}

std::string CPipeServer::ClearAll() {
    std::string reply;
    if (!OnUi<std::string>([this] { return ArchiveAndClear(); }, reply)) return {};
    return reply;
}
