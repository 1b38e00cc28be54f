/*
 * Reads a ZELB result from its archive and converts it for the report. Load opens the file and
 * Serialize reads the fields strictly in stored order, with the version tag deciding which late
 * fields to expect. The archive has no field names here, so a read left out or moved shifts
 * everything after it. ZelbReportValues then copies the numbers and puts the spectrum on the
 * report's grid.
 */
#include "formattool/ZelbResult.h"

#include <algorithm>
#include <cmath>

#include <AppGlobals.h>
#include <platform/archive.h>
#include <platform/message.h>
#include <platform/path.h>

// The position in this table is the version number, so the order must agree with the Version
// enumeration.
const char* const CZelbResult::kVersionTags[kVersionCount] = {
    "ZEL-50B_TYPE_N",   "ZEL-50B_TYPE_O",   "ZEL-50B_TYPE_P",   "ZEL-50B_TYPE_Q",
    "ZEL-50B_TYPE_603", "ZEL-50B_TYPE_606", "ZEL-50B_TYPE_607", "ZEL-50B_TYPE_608"};

namespace {
// Serialize compares these by size, as in "later than kP", so a newer version belongs at the end.
enum Version { kN, kO, kP, kQ, k603, k606, k607, k608 };

// The number of stored spectrum values, -1 for a grid that gives none.
int PointCount(float step, float start, float end) {
    // From 380 to 780 a step of 5 gives 401 values, stored 1 nm apart, and a step of 2 gives 201.
    // A step of 0 makes the quotient infinite or not a number, which the next line refuses.
    const float span = step == 1.0f || step == 5.0f ? end - start : (end - start) / step;
    if (!std::isfinite(span) || span < -0.5f || span > 1e8f) return -1;
    return int(std::lround(span)) + 1;
}

// Reads ints, then floats, then strings. Fields stored in another order need separate calls.
void Skip(platform::ArchiveReader& ar, int ints, int floats = 0, int strings = 0) {
    for (int i = 0; i < ints; ++i) ar.ReadInt32();
    for (int i = 0; i < floats; ++i) ar.ReadFloat();
    for (int i = 0; i < strings; ++i) ar.ReadString();
}
}  // namespace

ZelbStatus CZelbResult::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return ZelbStatus::Damaged;
    const auto* found = std::find(std::begin(kVersionTags), std::end(kVersionTags), tag);
    if (found == std::end(kVersionTags)) {
        platform::ShowMessage2(g_bEnglish, "不能打开这种文件格式,可能可以用其它的版本软件打开!\n" + tag,
                               "Can not open this type file!", platform::MsgButtons::Ok, platform::MsgIcon::Info);
        return ZelbStatus::WrongTag;
    }
    // Read into a fresh record: nothing of an earlier file survives in this one.
    CZelbResult r;
    const int version = int(found - std::begin(kVersionTags));
    r.m_iVersion = version;
    r.m_iKind = ar.ReadInt32();
    if (!ar.Ok()) return ZelbStatus::Damaged;
    if (r.m_iKind < 1 || r.m_iKind > 3) return ZelbStatus::UnknownKind;
    Skip(ar, 1);
    r.m_fStep = ar.ReadFloat();
    r.m_fStart = ar.ReadFloat();
    r.m_fEnd = ar.ReadFloat();
    const int count = PointCount(r.m_fStep, r.m_fStart, r.m_fEnd);
    // A damaged header could ask for a huge table, so the count is held against the 4 bytes a
    // value takes in what is left. Dividing the remainder avoids an overflow that multiplying the
    // count could bring.
    if (!ar.Ok() || count < 1 || size_t(count) > ar.Remaining() / 4) return ZelbStatus::Damaged;
    r.m_arSpectrum.resize(size_t(count));
    for (float& s : r.m_arSpectrum) s = ar.ReadFloat();

    r.m_fx = ar.ReadFloat();
    r.m_fy = ar.ReadFloat();
    Skip(ar, 0, 2);  // the stored u', v' give way to the ones of x, y
    // The CIE 1976 formulas. For x = y = 1/3 the denominator is 6.3333, which gives u' = 0.2105
    // and v' = 0.4737.
    const float den = 12.0f * r.m_fy - 2.0f * r.m_fx + 3.0f;
    r.m_fu = den == 0.0f ? 0.0f : 4.0f * r.m_fx / den;
    r.m_fv = den == 0.0f ? 0.0f : 9.0f * r.m_fy / den;
    // The order of this list is the order in the file.
    for (float* f : {&r.m_fTc, &r.m_fDom, &r.m_fPur, &r.m_fPeak, &r.m_fHW, &r.m_fRed, &r.m_fRa}) *f = ar.ReadFloat();
    for (float& ri : r.m_fRi) ri = ar.ReadFloat();
    Skip(ar, 0, 1);
    r.m_fPh = ar.ReadFloat();
    r.m_fEta = ar.ReadFloat();
    const int electric = ar.ReadInt32();
    for (float* f : {&r.m_fU, &r.m_fI, &r.m_fP, &r.m_fPF}) *f = ar.ReadFloat();
    // With any value but 1, four more floats follow the electrical ones and have to be read past.
    if (electric != 1) Skip(ar, 0, 4);
    Skip(ar, 3, 1);
    r.m_fSphereTemp = ar.ReadFloat();
    Skip(ar, 0, 2);
    Skip(ar, 3);
    r.m_strLampType = ar.ReadString();
    Skip(ar, 0, 0, 3);
    Skip(ar, 1);
    r.m_strDate = ar.ReadString();
    if (version > kN) Skip(ar, 0, 0, 1);
    Skip(ar, 1);
    r.m_fRad = ar.ReadFloat();
    Skip(ar, 0, 1);
    r.m_fScale = ar.ReadFloat();
    if (version > kO) Skip(ar, 0, 0, 1);
    // Earlier versions leave the initial 0, which the report then prints.
    if (version > kP) r.m_fduv = ar.ReadFloat();
    if (version > kQ) Skip(ar, 2);
    if (version > k603) {
        // Two ints of 4 bytes for each spectrum point; the check spares a long loop of reads on a
        // short file.
        if (size_t(count) > ar.Remaining() / 8) return ZelbStatus::Damaged;
        Skip(ar, 2 * count);
    }
    if (version > k606) Skip(ar, 0, 2);
    if (version > k607) r.m_iLampNumber = ar.ReadInt32();
    // One check covers the reads since the spectrum, and it comes before the record is taken over,
    // so a short file leaves this object unchanged.
    if (!ar.Ok()) return ZelbStatus::Damaged;
    *this = std::move(r);
    return ZelbStatus::Ok;
}

ZelbStatus CZelbResult::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return ZelbStatus::CannotOpen;
    return Serialize(ar);
}

ReportValues ZelbReportValues(const CZelbResult& r) {
    ReportValues v;
    v.fSphereTemp = BelievedSphereTemp(r.m_fSphereTemp);
    v.strDate = r.m_strDate;
    v.strLampType = r.m_strLampType;
    v.iLampNumber = r.m_iLampNumber;
    v.fU = r.m_fU, v.fI = r.m_fI, v.fP = r.m_fP, v.fPF = r.m_fPF;
    v.fPhi = r.m_fPh, v.fEta = r.m_fEta, v.fRad = r.m_fRad;
    v.fx = r.m_fx, v.fy = r.m_fy, v.fu = r.m_fu, v.fv = r.m_fv, v.fduv = r.m_fduv;
    // The record has no counterpart for fGreen and fBlue, so both stay 0 in the report.
    v.fTc = r.m_fTc, v.fPur = r.m_fPur, v.fRed = r.m_fRed;
    v.fDom = r.m_fDom, v.fPeak = r.m_fPeak, v.fHW = r.m_fHW, v.fRa = r.m_fRa;
    std::copy(std::begin(r.m_fRi), std::end(r.m_fRi), v.fRi);

    // Values 1 nm apart on whole wavelengths that cover 380..780 nm are taken as
    // they stand; any other grid is placed by its wavelengths.
    const int n = int(r.m_arSpectrum.size());
    const float spacing = r.Spacing();
    // Together these conditions keep the copy below inside the table: its last index is 780 minus
    // the start, which is at most n - 1.
    const bool direct = spacing == 1.0f && r.m_fStart == std::floor(r.m_fStart) && r.m_fStart <= 380.0f &&
                        r.m_fStart + float(n - 1) >= 780.0f;
    if (direct) {
        // A spectrum that starts at 350 is read from index 30 on.
        const int first = 380 - int(r.m_fStart);
        for (int i = 0; i < kReportPoints; ++i) v.colour[size_t(i)] = r.m_arSpectrum[size_t(first + i)];
    } else {
        ResampleVisible(r.m_fStart, spacing, r.m_arSpectrum.data(), n, v.colour);
    }
    // The scale goes into the rows only; the colour index works on the relative values.
    for (int i = 0; i < kReportPoints; ++i) v.rows[size_t(i)] = v.colour[size_t(i)] * r.m_fScale;
    return v;
}

std::string ZelbReportName(const std::string& exportFolder, const std::string& sourceFolder, const std::string& path) {
    // Spaces are kept, and no number is added because a file holds a single result.
    return exportFolder + ReportStem(path, sourceFolder, false) + ".txt";
}
