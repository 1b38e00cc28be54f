// The ORVA-1200 client of Orvalux's measurement request socket.
#include "talvex/PipeClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "measpipe/MeasPipe.h"
#include "platform/archive.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

// This text opens every stored CColorData, and the reader refuses a record that starts with
// anything else, so changing it makes existing records unreadable.
constexpr const char* kColorTag = "ColorData__A";
// Beyond Orvalux's own wait for its test: the time to connect, hand over the
// request and answer.
constexpr int kVerdictMarginMs = 10000;
// A result line is formatted at once.
constexpr int kReadDataWaitMs = 10000;

// One request whose wait the caller's stop check may end. The call runs on a
// helper thread that owns copies of all it uses, so a stopped wait returns at
// once and the call ends by itself within its own time-outs.
measpipe::MeasPipeReply Call(const std::string& request, const measpipe::MeasPipeCall& call,
                             const std::function<bool()>& stop, bool* stopped) {
    *stopped = false;
    // With no stop check the request runs on the caller's own thread and blocks until it is
    // answered or times out.
    if (!stop) return measpipe::MeasPipeRequest(request, call);
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        measpipe::MeasPipeReply reply;
    };
    // Both sides share ownership, because after a stopped wait the helper thread still writes its
    // late reply here when the caller has long returned.
    auto state = std::make_shared<State>();
    std::thread([state, request, call] {
        measpipe::MeasPipeReply r = measpipe::MeasPipeRequest(request, call);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->reply = std::move(r);
        state->done = true;
        state->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->mutex);
    // The stop check runs on the caller's thread, about every 100 ms and only while no reply is
    // in, so a reply that has arrived wins over a stop. It runs with the mutex held and should be
    // quick.
    while (!state->cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return state->done; })) {
        if (stop()) {
            *stopped = true;
            measpipe::MeasPipeReply r;
            r.error = ECANCELED;
            return r;
        }
    }
    return state->reply;
}

}  // namespace

void XyToUv(float x, float y, float* u, float* v) {
    // For x = y = 1/3 the divisor is 6.333, giving u = 0.2105 and v = 0.4737.
    const float d = -2.0f * x + 12.0f * y + 3.0f;
    *u = 4.0f * x / d;
    *v = 9.0f * y / d;
}

// The order here must match the reading overload: tag, valid flag, eleven floats, then two arrays,
// each as a count and its raw floats. m_fPh and m_fSpare are not stored.
void CColorData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kColorTag);
    ar.WriteInt32(m_bValid);
    for (float f : {m_fx, m_fy, m_fu, m_fv, m_fCCT, m_fLp, m_fLd, m_fPur, m_fRa, m_fT, m_fIp}) ar.WriteFloat(f);
    for (const std::vector<float>* a : {&m_arData1, &m_arData2}) {
        ar.WriteInt32(int32_t(a->size()));
        ar.WriteBytes(a->data(), a->size() * sizeof(float));
    }
}

bool CColorData::Serialize(platform::ArchiveReader& ar) {
    if (ar.ReadString() != kColorTag || !ar.Ok()) return false;
    // Reading fills a temporary, so a refused or cut-off record leaves this object as it was.
    CColorData r;
    r.m_bValid = ar.ReadInt32();
    for (float* f : {&r.m_fx, &r.m_fy, &r.m_fu, &r.m_fv, &r.m_fCCT, &r.m_fLp, &r.m_fLd, &r.m_fPur, &r.m_fRa, &r.m_fT,
                     &r.m_fIp})
        *f = ar.ReadFloat();
    for (std::vector<float>* a : {&r.m_arData1, &r.m_arData2}) {
        // The limit is the number of whole floats still in the archive, so 10 remaining bytes
        // allow a count of 2 at most.
        const int32_t n = ar.ReadCount(int32_t(std::min<size_t>(ar.Remaining() / sizeof(float), INT32_MAX)));
        if (!ar.Ok() || !ar.ReadFloatArray(*a, size_t(n))) return false;
    }
    if (!ar.Ok()) return false;
    // These two are not in the archive, so their present values are carried over before the whole
    // object is replaced.
    r.m_fPh = m_fPh;
    r.m_fSpare = m_fSpare;
    *this = std::move(r);
    return true;
}

CPipeClient::CPipeClient() : m_strPipeName(measpipe::kPipeName) {}
CPipeClient::~CPipeClient() = default;

std::string CPipeClient::RequestText() const {
    // Mode 1, time 100 and parameter 3 give the tag followed by "1 100.0 0 3 0".
    return platform::FormatC("%s %d %.1f %d %d %d", measpipe::kTagSample, m_nMode, double(m_fIntTime), 0, m_nParam, 0);
}

// In mode 0 a time of 100.0 ms gives 2 * 100 + 10000, plus the margin of 10000, so 20200 ms. Any
// other mode waits a fixed 190000 ms.
int CPipeClient::VerdictWaitMs() const {
    long long wait = 180000;
    if (m_nMode == 0) {
        // Orvalux reads the time back from its one decimal and waits twice it.
        float sent = 0.0f;
        platform::ScanC(platform::FormatC("%.1f", double(m_fIntTime)).c_str(), "%f", &sent);
        // The fraction is cut off, so 12.7 counts as 12. Zero, negative, NaN or huge times count
        // as 0, which keeps the cast within range.
        const long long ms = sent > 0.0f && sent < 1e9f ? static_cast<long long>(sent) : 0;
        wait = 2 * ms + 10000;
    }
    wait += kVerdictMarginMs;
    return wait > INT32_MAX ? INT32_MAX : int(wait);
}

// Takes a reading in two requests: the first triggers the measurement and waits for its verdict,
// the second fetches the result line. Every failure returns 0 with the result untouched, and a
// stopped wait shows no message. A return of 1 does not mean that all ten values came, so callers
// check FieldsParsed, as SampleOrva1200 does.
int CPipeClient::Sample(CColorData* result, int) {
    m_nFields = 0;
    measpipe::MeasPipeCall call;
    call.name = m_strPipeName;
    const std::string where = measpipe::PipePath(m_strPipeName);
    call.replyTimeoutMs = VerdictWaitMs();
    bool stopped = false;
    measpipe::MeasPipeReply reply = Call(RequestText(), call, m_stop, &stopped);
    if (stopped) return 0;
    if (!reply.Ok()) {
        if (m_bShowErrors)
            platform::ShowMessage(platform::FormatC(
                g_bEnglish ? "ORVA-1200 Comm %s Fail!\n\nclient: CallNamedPipe failed, GetLastError = %d\n\nPlease run "
                             "Orvalux for ORVA-1200"
                           : "ORVA-1200 通讯失败 %s失败!\n\nclient: CallNamedPipe failed, GetLastError = "
                             "%d\n\n请确保开启Orvalux for ORVA-1200的应用软件！",
                where.c_str(), reply.error));
        return 0;
    }
    // Only "[OK]" with its zero byte is a measurement taken.
    if (reply.bytes != std::string(measpipe::kReplyOk, sizeof measpipe::kReplyOk)) {
        if (m_bShowErrors)
            platform::ShowMessage(std::string(g_bEnglish ? " Sample fail ORVA-1200!\n" : " 采样失败!\n") +
                                  reply.Text());
        return 0;
    }
    // The measurement is already finished, so the same call goes out again with the short wait.
    call.replyTimeoutMs = kReadDataWaitMs;
    reply = Call(measpipe::kTagReadData, call, m_stop, &stopped);
    if (stopped) return 0;
    if (!reply.Ok()) {
        if (m_bShowErrors)
            platform::ShowMessage(platform::FormatC(
                g_bEnglish ? "Comm pipe Fail![%s]\n\nclient: CallNamedPipe failed, GetLastError = %d\n"
                           : "通讯pipe失败![%s]\n\nclient: CallNamedPipe failed, GetLastError = %d\n",
                where.c_str(), reply.error));
        return 0;
    }
    float v[10] = {result->m_fx, result->m_fy,  result->m_fCCT, result->m_fLp, result->m_fLd,
                   result->m_fPur, result->m_fPh, result->m_fRa, result->m_fT, result->m_fIp};
    const int n = platform::ScanC(reply.Text().c_str(),
                                  "x=%f,y=%f,CCT=%fK,Lp=%fnm,Ld=%fnm,Pur=%f%%,Ph=%f Ra=%f T=%fms,Ip=%f", &v[0], &v[1],
                                  &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    // An empty text can scan as a negative count, which is stored as 0 fields.
    m_nFields = n < 0 ? 0 : n;
    float* fields[10] = {&result->m_fx, &result->m_fy,  &result->m_fCCT, &result->m_fLp, &result->m_fLd,
                         &result->m_fPur, &result->m_fPh, &result->m_fRa, &result->m_fT, &result->m_fIp};
    // Scanning stops at the first mismatch, so the parsed values are the leading ones and later
    // fields keep what they held.
    for (int i = 0; i < m_nFields; ++i) *fields[i] = v[i];
    result->m_bValid = 1;
    // The result line carries no u and v, so they are derived from x and y.
    XyToUv(result->m_fx, result->m_fy, &result->m_fu, &result->m_fv);
    return 1;
}

}  // namespace talvex
