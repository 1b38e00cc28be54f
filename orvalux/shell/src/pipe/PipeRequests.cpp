// The user-interface thread's side of the measurement requests: the settings
// of a sample request, its test, the archive of a run that a request would
// discard, and the result line.
#include <sys/stat.h>

#include <ctime>

#include "AppGlobals.h"
#include "EngineGlobals.h"
#include "FrameExtensions.h"
#include "MainFrame.h"
#include "PipeServer.h"
#include "RunFile.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "VesmarDoc.h"
#include "VesmarView.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "ui/UiThread.h"

namespace {

constexpr int kCmdFileNew = 57600;
// A sample request on a run of more than this many results starts a new run.
constexpr int kMaxRunForSample = 100;
// The failure code of a request that would have discarded a run it could
// not save (the test's own failure is 1).
constexpr int kFailRunNotSaved = 2;

// The server starts with the main window and lives as long as it does.
const FrameHookRegistration kStartServer(FrameStage::StartupDone, [](CMainFrame& frame) {
    if (!CPipeServer::Of(frame)) new CPipeServer(frame);
});

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

PipeTestStarter& PipeTestStarterSlot() {
    static PipeTestStarter starter;
    return starter;
}

PipeTestRegistration::PipeTestRegistration(PipeTestStarter starter) { PipeTestStarterSlot() = std::move(starter); }

std::string PipeResultLine(const CSpecData& d) {
    return platform::FormatC("x=%.4f,y=%.4f,CCT=%.0fK,Lp=%.1fnm,Ld=%.1fnm,Pur=%.2f%%,Ph=%.5g Ra=%.1f T=%.0fms,Ip=%.0f",
                             d.m_fx, d.m_fy, d.m_fCCT, d.m_fPeakWL, d.m_fDomWL, d.m_fPur, d.m_fPhSpec, d.m_fRa,
                             d.m_fIntTime, d.m_fPeakAD);
}

std::string PipeArchiveName(const std::tm& t) {
    return platform::FormatC("Files\\pipe_%04d%02d%02d_%02d%02d%02d.orva", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                             t.tm_hour, t.tm_min, t.tm_sec);
}

bool CPipeServer::ArchiveRun(std::string& reply) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string base = AppFile(PipeArchiveName(local));
    // A new name each time: a second archive within the same second gets a
    // number.
    std::string path = base;
    const std::string stem = base.substr(0, base.size() - 5);  // without ".orva"
    for (int n = 2; Exists(path); ++n) path = stem + "_" + std::to_string(n) + ".orva";
    platform::MakeParentDirs(path);
    if (SaveRunFile(path, m_frame.Document().m_List)) return true;
    const std::string name = path.substr(g_strAppPath.size() <= path.size() ? g_strAppPath.size() : 0);
    PostStatusText(g_bEnglish ? "The results could not be saved to " + name + "; they are kept."
                              : "结果无法保存到 " + name + "，未清除。",
                   1, OrvaRGB(255, 0, 0));
    reply = "[Fail:" + std::to_string(kFailRunNotSaved) + "]" + std::string(1, '\0');
    return false;
}

std::string CPipeServer::ArchiveAndClear() {
    // A series adds to the run: it is not cleared under it.
    if (g_bTesting) return {};
    CVesmarDoc& doc = m_frame.Document();
    std::string reply;
    if (doc.m_List.GetCount() > 0 && !ArchiveRun(reply)) return reply;
    doc.SetModifiedFlag(false);
    m_frame.SendCommand(kCmdFileNew);
    return {};
}

void CPipeServer::ApplyPipeSettings(const measpipe::SampleArgs& args) {
    CVesmarDoc& doc = m_frame.Document();
    doc.m_bAutoTime = args.autoTime;
    if (args.autoTime == 0) doc.m_fSetIntTime = args.intTimeMs;
    doc.m_nAvg = 1;
    for (int item = 0; item < 3; ++item) m_frame.UpdateIntegrationBar(item);
}

CPipeServer::SampleStart CPipeServer::StartSample(const measpipe::SampleArgs& args, unsigned serial) {
    SampleStart start;
    CVesmarDoc& doc = m_frame.Document();
    // A long run is archived, then a new one started; a run that cannot be
    // saved stays, and nothing is measured.
    if (doc.m_List.GetCount() > kMaxRunForSample && !g_bTesting) {
        if (!ArchiveRun(start.reply)) {
            start.refused = true;
            return start;
        }
        doc.SetModifiedFlag(false);
        m_frame.SendCommand(kCmdFileNew);
    }
    // The request's calibration group stays chosen after it.
    g_SpecEngine.m_bUseListCal = 1;
    g_SpecEngine.m_iListCalSele = args.group;
    ApplyPipeSettings(args);
    g_bPipeRequest = 1;
    CVesmarView* view = CVesmarView::Of(m_frame);
    if (!view) return start;  // no test: the request times out
    // The test may end after this server has gone: its end then reaches no one.
    std::shared_ptr<DoneGate> gate = m_gate;
    PipeTestDone done = [gate, serial](const PipeTestOutcome& outcome) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->server) gate->server->TestDone(serial, outcome);
    };
    if (PipeTestStarter& starter = PipeTestStarterSlot())
        starter(*view, std::move(done));
    else
        StartOwnTest(*view, std::move(done));
    return start;
}

bool CPipeServer::StartOwnTest(CVesmarView& view, PipeTestDone done) {
    if (g_bTesting) {
        done({PipeTestOutcome::Busy, {}, {}});
        return false;
    }
    if (m_ownTest.joinable()) m_ownTest.join();  // the last one has handed its result over
    CVesmarDoc& doc = m_frame.Document();
    const float time = doc.m_fSetIntTime;
    const int autoTime = doc.m_bAutoTime;
    g_bTesting = 1;
    m_bOwnTestActive = true;
    m_ownTest = std::thread([this, &view, time, autoTime, done = std::move(done)] {
        PipeTestOutcome outcome;
        float t = time;
        float peak = 0;
        int ok = autoTime != 0 ? g_SpecEngine.AutoIntTime(&t, 0, 0, t) : 1;
        if (ok == 1) ok = g_SpecEngine.Measure(t, 1, 0, &peak, 0, 0, 0);
        if (ok == 1) {
            g_SpecEngine.CalcSpectrum(1, &outcome.data, 0);
            outcome.data.m_fIntTime = t;
            outcome.kind = PipeTestOutcome::Stored;
        } else {
            outcome.text = g_bEnglish ? "Test failed!" : "测试失败!";
        }
        orva::RunOnUiThread(this, [this, &view, outcome, done] {
            if (outcome.kind == PipeTestOutcome::Stored) view.StoreResult(outcome.data);
            m_bOwnTestActive = false;
            g_bTesting = 0;
            done(outcome);
        });
    });
    return true;
}
