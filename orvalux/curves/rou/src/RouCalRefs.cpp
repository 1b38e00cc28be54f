// Reference files of the reflectance/transmittance calibration.
#include "RouCalRefs.h"

#include <ctime>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "Reflectance.h"
#include "RouData.h"
#include "SpecEngine.h"

namespace {
// Turns a calibration scan into one of the engine's three reference blocks (zero, white, open
// beam) and has the engine write it to a file named after kind, mode and bin. Each writer first
// calls FillHead, which stamps the block and sizes its arrays to the record, and then fills in the
// points. PlanCalibration decides beforehand whether a zeroing scan, an all-zero reference or
// neither comes first. The writers change engine state, including its step, so they need the
// engine to themselves.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d,%H:%M", &tm);
    return buf;
}

// The block's name, time, range and step from the record; false when the
// record holds nothing to store.
bool FillHead(CSpecEngine& eng, RTReference& ref, const CRouData& rec) {
    // The negated comparison also turns away a step that is not a number.
    if (rec.m_arRatio.empty() || !(rec.m_fStep > 0.0f)) return false;
    ref.name = Now();
    ref.time = rec.m_fIntTime;
    ref.start = rec.m_fWL1;
    ref.end = rec.m_fWL2;
    eng.m_fStep = rec.m_fStep;
    // Zero filling matters: WriteZeroRef stores these arrays untouched when there is no real
    // zeroing.
    ref.signal.assign(rec.m_arRatio.size(), 0.0f);
    ref.value.assign(rec.m_arRatio.size(), 0.0f);
    return true;
}

float TableAt(const RTTable& t, float wl) {
    // The columns may differ in length, so only the points present in both are used.
    const size_t n = std::min(t.wl.size(), t.value.size());
    if (n == 0) return 0.0f;
    return Interpolate(t.wl.data(), t.value.data(), static_cast<int>(n), wl);
}

float WlAt(const CRouData& r, size_t i) { return r.m_fWL1 + static_cast<float>(i) * r.m_fStep; }
}  // namespace

std::string RTRefFile(RTRefKind kind, int mode, int bin) {
    // A zero reference starts with TR_DARK_ in mode 0 and TR_J_DARK_ in any other mode.
    const char* j = mode != 0 ? "J_" : "";
    std::string head = "Ref\\";
    switch (kind) {
        case RTRefKind::White: head += std::string("TR_") + j; break;
        case RTRefKind::Zero: head += std::string("TR_") + j + "DARK_"; break;
        case RTRefKind::OpenBeam: head += std::string("TT_") + j; break;
    }
    return head + CRTReferences::BaseName(bin);
}

RouCalPlan PlanCalibration(int kv90, int typeCal, int zeroCheck, int darkLoaded, int demo) {
    RouCalPlan p;
    if (typeCal != 0) return p;  // transmittance never zeroes
    // Zeroing is asked for when the caller wants it or when no dark reference is loaded yet; the
    // caller shows the prompt.
    if (kv90 == 1 && (zeroCheck || !darkLoaded)) {
        p.zeroFirst = 1;
        p.zeroPrompt = g_bEnglish ? "Please place the zeroing fitting!"
                       : darkLoaded ? "还未校零，请放置好校零装置!"
                                    : "请放置好校零装置!";
        return p;
    }
    if (kv90 == 0 || demo) p.writeEmptyZero = 1;
    return p;
}

int WriteZeroRef(CSpecEngine& eng, const CRouData& rec, int kv90, int demo) {
    RTReference& ref = eng.m_RefTRDark;
    if (!FillHead(eng, ref, rec)) return 0;
    // In the other cases the zeros from FillHead are written, so subtracting this reference
    // changes nothing.
    if (kv90 == 1 && !demo) {
        for (size_t i = 0; i < rec.m_arRatio.size(); ++i) {
            ref.signal[i] = rec.m_arRatio[i];
            ref.value[i] = std::min(1.0f, TableAt(eng.m_RrouDark, WlAt(rec, i)));
        }
    }
    return eng.WriteTRDarkRef(AppFile(RTRefFile(RTRefKind::Zero, eng.m_iMode, eng.m_iBin)));
}

int WriteWhiteRef(CSpecEngine& eng, const CRouData& rec) {
    RTReference& ref = eng.m_RefTR;
    if (!FillHead(eng, ref, rec)) return 0;
    for (size_t i = 0; i < rec.m_arRatio.size(); ++i) {
        ref.signal[i] = rec.m_arRatio[i];
        const float r = TableAt(eng.m_RrouSta, WlAt(rec, i));
        // A table value outside 0..1 is replaced by 1, not by the nearer limit: -0.1 becomes 1.
        ref.value[i] = (r > 1.0f || r < 0.0f) ? 1.0f : r;
    }
    return eng.WriteTRRef(AppFile(RTRefFile(RTRefKind::White, eng.m_iMode, eng.m_iBin)));
}

int WriteOpenBeamRef(CSpecEngine& eng, const CRouData& rec) {
    RTReference& ref = eng.m_RefTT;
    if (!FillHead(eng, ref, rec)) return 0;
    // Keeps the divisor below in the range above 0 up to 1; the corrected value stays in the
    // engine.
    if (!(eng.m_fTou > 0.0f) || eng.m_fTou > 1.0f) eng.m_fTou = 1.0f;
    // Scales the beam up to what it would be without the loss: 500 counts at m_fTou 0.5 are stored
    // as 1000.
    for (size_t i = 0; i < rec.m_arRatio.size(); ++i) ref.signal[i] = rec.m_arRatio[i] / eng.m_fTou;
    ref.value.clear();
    return eng.WriteTTRef(AppFile(RTRefFile(RTRefKind::OpenBeam, eng.m_iMode, eng.m_iBin)));
}
