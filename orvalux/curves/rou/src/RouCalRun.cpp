// The calibration run of the reflectance/transmittance references.
#include "RouCalRun.h"

#include <chrono>
#include <memory>
#include <thread>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "RouCalRefs.h"
#include "SpecEngine.h"
#include "platform/message.h"

namespace {
// Runs a calibration on the scanner's worker thread: an optional zeroing step, the automatic
// integration time, then repeated scans until a stop or a failure. Start packs settings, record
// and callbacks into one shared state and hands the scanner a loop function; the first call of
// that function only prepares, and each later call makes one scan and reports it. The white and
// open beam references are not written here, only the zero reference. The callbacks are called
// from the worker, and engine work goes through the scanner's lock so that calls do not overlap.
constexpr uint32_t kRed = 0x0000FF, kMagenta = 0xFF00FF;  // RGB(255,0,0), RGB(255,0,255)

void SaveFailed() {
    platform::ShowMessage2(g_bEnglish, "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Info);
}

// What the worker keeps between the calls of its loop.
struct RunState {
    // Start works on its own copies, so later changes to the caller's settings or record do not
    // reach the run.
    RouCalSettings s;
    CRouData record;
    RouCalEvents events;
    bool prepared = false;
    int scanned = 0;
    // Reported only when the loop fails; a requested stop is reported as Stopped.
    RouCalEnd end = RouCalEnd::ScanFailed;
    int useHLK = -1;
};

int AutoTime(CRouScanner& scanner, float* time) {
    // The time serves as output and, by its value at the call, as the last argument, so it must be
    // set beforehand.
    return scanner.WithEngine([time](CSpecEngine& e) { return e.AutoIntTime(time, e.m_iAutoLimit, 0, *time); });
}
}  // namespace

int RouCalScan(CRouScanner& scanner, const RouCalSettings& s, int darkFirst, CRouData& record, RouScanResult* r) {
    // Mode 2 is refused before the engine takes any dark or sample scan.
    if (scanner.WithEngine([](CSpecEngine& e) { return e.m_iMode; }) == 2) {
        platform::ShowMessage2(g_bEnglish, "请选择快速测试模式或精确测试模式!", "Please select speediness or Precision!");
        return 0;
    }
    if (darkFirst) scanner.Zero(s.intTime, s.aveN);
    RouScanSettings scan;
    scan.intTime = s.intTime;
    scan.aveN = s.aveN;
    scan.shape = 0;
    // References are built from the corrected counts, not from a ratio against older references.
    scan.withFactor = 0;
    *r = scanner.ScanOnce(scan, record);
    return r->ok;
}

bool CRouCalRun::Start(const RouCalSettings& settings, const CRouData& record, RouCalEvents events) {
    if (Busy()) return false;
    // Shared by the lambdas below, so the state outlives this call. The scanner and engine are
    // held by reference and must outlive the worker.
    auto st = std::make_shared<RunState>();
    st->s = settings;
    st->record = record;
    st->events = std::move(events);
    CRouScanner& scanner = m_scanner;
    CSpecEngine& eng = m_eng;

    // Engine and record must carry the same step, so both are set together; callers hold the
    // engine lock.
    const auto fineStep = [&eng, st] {
        eng.m_fStep = 0.1f;
        st->record.m_fStep = 0.1f;
    };
    const auto show = [st](const RouScanResult& r) {
        if (st->events.scan) st->events.scan(st->record, r);
    };
    // Zeroing, the all-zero reference, and the automatic time; false ends the run.
    const auto prepare = [&scanner, &eng, st, fineStep, show] {
        const RouCalPlan plan = PlanCalibration(st->s.kv90, st->s.typeCal, st->s.zeroCheck, st->s.darkLoaded, st->s.demo);
        if (plan.zeroFirst) {
            platform::ShowMessage(plan.zeroPrompt, platform::MsgButtons::Ok, platform::MsgIcon::Info);
            scanner.WithEngine([&](CSpecEngine&) { fineStep(); });
            RouScanResult r;
            // The time is found with the zeroing fitting in place and then used for the dark and
            // the scan. It is searched again below for the standard.
            if (!AutoTime(scanner, &st->s.intTime) || !RouCalScan(scanner, st->s, 1, st->record, &r)) {
                PostStatusText(g_bEnglish ? "Fail[Spectrum]!" : "光谱仪校零失败!", 1, kRed);
                BeepFor(1000);
                st->end = RouCalEnd::ZeroFailed;
                return false;
            }
            show(r);
            // A failed save is shown, but the run goes on with the reference held in memory.
            if (!scanner.WithEngine([&](CSpecEngine& e) { return WriteZeroRef(e, st->record, st->s.kv90, st->s.demo); }))
                SaveFailed();
            platform::ShowMessage2(g_bEnglish, "校零成功，请取下校零装置，换上标准板!",
                                   "Replace zeroing fitting by standard white plate!");
        } else if (plan.writeEmptyZero) {
            // The values are all zero: a record without a curve yet stands in
            // with the instrument's range at 0.1 nm.
            CRouData zero = st->record;
            if (zero.m_arRatio.empty()) {
                zero.Reset(eng.m_fWL1, eng.m_fWL2);
                zero.m_fStep = 0.1f;
                zero.m_fIntTime = st->s.intTime;
                // From 380 to 780 nm this gives 4001 points, both ends included.
                zero.m_arRatio.assign(static_cast<size_t>((zero.m_fWL2 - zero.m_fWL1) / 0.1f + 1.5f), 0.0f);
            }
            if (!scanner.WithEngine([&](CSpecEngine& e) { return WriteZeroRef(e, zero, st->s.kv90, st->s.demo); }))
                SaveFailed();
        }
        st->scanned = 0;
        PostStatusText(g_bEnglish ? "Auto Time..." : "自动积分...", 1, kMagenta);
        // Writing the empty zero may have set the engine to the record's own step, so 0.1 nm is
        // set again.
        scanner.WithEngine([&](CSpecEngine&) { fineStep(); });
        // Read before the timing, so that success and failure are both judged by the bin the run
        // began with.
        const int bin = scanner.WithEngine([](CSpecEngine& e) { return e.m_iBin; });
        if (!AutoTime(scanner, &st->s.intTime)) {
            if (bin == 0 && g_bOverAtMinTime) st->useHLK = 1;
            PostStatusText(g_bEnglish ? "Fail[Spectrum]!" : "光谱仪自动积分失败!", 1, kRed);
            st->end = RouCalEnd::AutoTimeFailed;
            return false;
        }
        PostStatusText("", 0, 0);
        if (bin == 0) g_bOverAtMinTime = 0;
        // The second argument is 0 for bin 0 and -1 otherwise.
        if (st->events.intTime) st->events.intTime(st->s.intTime, bin == 0 ? 0 : -1);
        return true;
    };

    return m_scanner.StartLoop(
        [&scanner, st, prepare, show]() -> bool {
            // Marked before preparing, so preparation runs once; scanning starts with the next
            // call of the loop.
            if (!st->prepared) {
                st->prepared = true;
                return prepare();
            }
            RouScanResult r;
            // The dark scan is taken only before the first scan; later scans reuse it.
            if (!RouCalScan(scanner, st->s, !st->scanned, st->record, &r)) {
                st->end = RouCalEnd::ScanFailed;
                return false;
            }
            st->scanned = 1;
            show(r);
            // Sleeping in 10 ms slices lets a stop cut the pause short; 25 ms becomes three
            // slices.
            for (int waited = 0; waited < st->s.pauseMs && !scanner.Stopping(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        },
        [st](int failed) {
            if (st->events.end) st->events.end(failed ? st->end : RouCalEnd::Stopped, failed ? st->useHLK : -1);
        });
}
