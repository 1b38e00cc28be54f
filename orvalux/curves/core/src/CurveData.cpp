/*
 * Collects, stores, reloads and formats the points of both curve tests, and works out the ranges
 * and labels of their axes. AddPoint extends every column by one value; list rows, exports and the
 * file writer then index all columns by the length of the current column alone, so equal lengths
 * are the rule they rest on. When a file is loaded, LoadInto takes the tag and the texts, the
 * record's reading Serialize takes the rest, and the reader's state is judged at the end before
 * the target is replaced.
 */
#include "curves/CurveData.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "platform/archive.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace {

// Both records use this one section, so texts saved by one test are also the ones the other test
// loads.
const char* const kInfoSection = "CurrVsL_Test Info";

// The result is a reference and, with string literals, can refer to a temporary made for the call.
// Copy or use it within the same expression; do not keep the reference.
const std::string& Lang(const std::string& zh, const std::string& en) { return platform::Pick(g_bEnglish, zh, en); }

// Reads n points of `cols` floats each, interleaved point by point, into the
// columns; the count was already checked against the bytes left.
void ReadPoints(platform::ArchiveReader& ar, uint32_t n, std::vector<std::vector<float>*> cols) {
    std::vector<float> all;
    // When the read fails the columns keep their size and the reader carries the failure to the
    // caller.
    if (!ar.ReadFloatArray(all, size_t(n) * cols.size())) return;
    for (auto* c : cols) c->resize(n);
    // Value c of point k lies at k x columns + c: with 9 columns, the voltage (c = 1) of point 2
    // is at index 19.
    for (size_t k = 0; k < n; ++k)
        for (size_t c = 0; c < cols.size(); ++c) (*cols[c])[k] = all[k * cols.size() + c];
}

// The point count of a file: it must fit in the bytes that are left.
uint32_t ReadPointCount(platform::ArchiveReader& ar, size_t bytesPerPoint) {
    const uint32_t n = ar.ReadUInt32();
    // Dividing the bytes left, instead of multiplying the count, cannot overflow on a huge count.
    // With 36 bytes a point and 100 bytes left, 2 points fit and a count of 3 fails the reader.
    // The check comes before anything is allocated for the points.
    if (ar.Ok() && n > ar.Remaining() / bytesPerPoint) ar.Fail();
    return ar.Ok() ? n : 0;
}

// The first column gives the count and the others are indexed without a check, so none may be
// shorter. The order of the columns is the file format: it must match the list given to
// ReadPoints, or values land in the wrong columns.
void WritePoints(platform::ArchiveWriter& ar, const std::vector<const std::vector<float>*>& cols) {
    const size_t n = cols.front()->size();
    ar.WriteUInt32(static_cast<uint32_t>(n));
    for (size_t k = 0; k < n; ++k)
        for (auto* c : cols) ar.WriteFloat((*c)[k]);
}

int ExportLines(const std::string& path, const std::string& header, int count,
                const std::function<std::string(int)>& row) {
    // A file that cannot be opened and one whose Commit fails end in the same message and a result
    // of 0. The row callback gets indexes from 0 to count - 1.
    platform::TextFileWriter f(path);
    if (f.IsOpen()) {
        f.Write(header + "\n");
        for (int k = 0; k < count; ++k) f.Write(row(k) + "\n");
        if (f.Commit()) return 1;
    }
    platform::ShowMessage(Lang("保存文件失败!", "Save File Fail!"), platform::MsgButtons::Ok, platform::MsgIcon::Info);
    return 0;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    // The tab goes before every part but the first, so a line has no trailing tab.
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "\t" : "") + parts[i];
    return s;
}

std::string F4(float v) { return FormatC("%.4f", v); }

// Rounds a quotient to whole steps, forgiving the float noise of values such
// as 0.45 (stored as 0.4499999...).
double FloorSteps(double q) { return std::floor(q + 1e-4); }
// The same tolerance the other way: 0.1 held as a float is slightly above 0.1, and in steps of
// 0.01 it would round up to 11 instead of 10.
double CeilSteps(double q) { return std::ceil(q - 1e-4); }

}  // namespace

// ---------------------------------------------------------------- shared parts

void CCurveRecordBase::LoadTestInfo() {
    // Replaces seven of the texts and leaves m_strDate as it is. The keys and the section must
    // stay the same as in SaveTestInfo.
    const platform::Profile p = OpenAppProfile();
    m_strModel = p.GetString(kInfoSection, "Model", "LIGHT");
    m_strNumber = p.GetString(kInfoSection, "Number", "N-00000");
    m_strMaker = p.GetString(kInfoSection, "Factory", "OSTRELIN");
    m_strTemperature = p.GetString(kInfoSection, "T", "25.3");
    m_strHumidity = p.GetString(kInfoSection, "H", "65.0");
    m_strTester = p.GetString(kInfoSection, "Tester", "TORVEK");
    m_strRemark = p.GetString(kInfoSection, "Remark", "---");
}

void CCurveRecordBase::SaveTestInfo() const {
    platform::Profile p = OpenAppProfile();
    p.WriteString(kInfoSection, "Model", m_strModel);
    p.WriteString(kInfoSection, "Number", m_strNumber);
    p.WriteString(kInfoSection, "Factory", m_strMaker);
    p.WriteString(kInfoSection, "T", m_strTemperature);
    p.WriteString(kInfoSection, "H", m_strHumidity);
    p.WriteString(kInfoSection, "Tester", m_strTester);
    p.WriteString(kInfoSection, "Remark", m_strRemark);
}

// The texts carry no names in the file; only their position tells them apart. This order and the
// one in ReadTexts must change together, and a change makes existing files read wrongly.
void CCurveRecordBase::WriteTexts(platform::ArchiveWriter& ar) const {
    for (const std::string* s : {&m_strDate, &m_strMaker, &m_strHumidity, &m_strModel, &m_strNumber, &m_strRemark,
                                 &m_strTemperature, &m_strTester})
        ar.WriteString(*s);
}

void CCurveRecordBase::ReadTexts(platform::ArchiveReader& ar) {
    for (std::string* s : {&m_strDate, &m_strMaker, &m_strHumidity, &m_strModel, &m_strNumber, &m_strRemark,
                           &m_strTemperature, &m_strTester})
        *s = ar.ReadString();
}

// NotOpened and Loaded show nothing. For a wrong tag the text found in the file is added to the
// message.
void CCurveRecordBase::ShowRefusal(CurveLoad why, const std::string& tagRead) {
    if (why == CurveLoad::WrongTag)
        platform::ShowMessage(Lang("打开文件类型错误!\n", "Can not open this file!\n") + tagRead,
                              platform::MsgButtons::Ok, platform::MsgIcon::Error);
    else if (why == CurveLoad::Damaged)
        platform::ShowMessage(Lang("文件不完整或已损坏,未打开!", "The file is incomplete or damaged and was not opened!"),
                              platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

// Defined in this source file, so only code here can instantiate it; Load of each record does so
// with its own tag and body.
template <class Record, class Body>
CurveLoad CCurveRecordBase::LoadInto(Record& target, const std::string& path, const char* tag, Body body) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(path)) return CurveLoad::NotOpened;
    const std::string tagRead = ar.ReadString();
    // A file too short to give a tag counts as the wrong kind, not as damaged.
    if (!ar.Ok() || tagRead != tag) {
        ShowRefusal(CurveLoad::WrongTag, tagRead);
        return CurveLoad::WrongTag;
    }
    // Everything is read into a scratch record, so the early returns leave the target untouched.
    // The texts come before the body because they precede the numbers in the file.
    Record scratch;
    scratch.ReadTexts(ar);
    body(scratch, ar);
    // One test is enough for the texts and the body, since a failed count also ends up in the
    // reader's state.
    if (!ar.Ok()) {
        ShowRefusal(CurveLoad::Damaged, tagRead);
        return CurveLoad::Damaged;
    }
    target = std::move(scratch);
    return CurveLoad::Loaded;
}

// ---------------------------------------------------------------- current versus light

void CCurrVsLData::Clear() {
    // Swapping with an empty vector also gives up the storage, which clear() would keep.
    for (auto* c : {&m_arCurrent, &m_arVoltage, &m_arLum, &m_arX, &m_arY, &m_arU, &m_arV, &m_arCCT, &m_arIp})
        std::vector<float>().swap(*c);
}

// Pushes exactly one value to each of the nine columns. A new column has to be added here too, as
// well as in Clear, both Serialize methods and kColumns.
int CCurrVsLData::AddPoint(float current, float voltage, float lum, float x, float y, float u, float v, float cct,
                           float ip) {
    m_arCurrent.push_back(current), m_arVoltage.push_back(voltage), m_arLum.push_back(lum);
    m_arX.push_back(x), m_arY.push_back(y), m_arU.push_back(u), m_arV.push_back(v);
    m_arCCT.push_back(cct), m_arIp.push_back(ip);
    return 1;
}

namespace {
// The columns both records plot under the same type numbers.
template <class Record>
const std::vector<float>* SharedColumn(const Record& r, int type) {
    // The pointer leads to the record's own column, not to a copy, so it must not outlive the
    // record.
    switch (type) {
        case curvetype::kX: return &r.m_arX;
        case curvetype::kY: return &r.m_arY;
        case curvetype::kU: return &r.m_arU;
        case curvetype::kV: return &r.m_arV;
        case curvetype::kCCT: return &r.m_arCCT;
        case curvetype::kVoltage: return &r.m_arVoltage;
        default: return nullptr;
    }
}
}  // namespace

// The sweep's current serves as its horizontal axis and is not offered as a curve: kCurrent gives
// nullptr here, as does kPower.
const std::vector<float>* CCurrVsLData::Column(int type) const {
    return type == curvetype::kPhotometric ? &m_arLum : SharedColumn(*this, type);
}

std::vector<std::string> CCurrVsLData::ListColumns() {
    return {Lang("序号", "SN."), Lang("电流(mA)", "Current(mA)"), Lang("电压(V)", "Voltage(V)"),
            Lang("亮度(cd/m2)", "L(cd/m2)"), "x", "y", "u'", "v'", "CCT(K)", "Ip"};
}

// Rows are numbered from 1 in the list, so index 0 shows as 0001. The order of the cells must
// follow ListColumns.
std::vector<std::string> CCurrVsLData::ListRow(int k) const {
    if (k < 0 || k >= GetCount()) return {};
    return {FormatC(" %04d", k + 1), FormatSignificant(m_arCurrent[k], 4), FormatSignificant(m_arVoltage[k], 4),
            FormatSignificant(m_arLum[k], 4), F4(m_arX[k]), F4(m_arY[k]), F4(m_arU[k]), F4(m_arV[k]),
            FormatC("%7.0f", m_arCCT[k]), FormatC("%7.0f", m_arIp[k])};
}

int CCurrVsLData::ExportText(const std::string& path) const {
    return ExportLines(path, "Number\tCurrent(mA)\tVoltage(V)\tLuminance(cd/m2)\tx\ty\tu'\tv'\tCCT(K)", GetCount(),
                       [this](int k) {
                           // The exported number is the index itself, counted from 0. Ip is in the
                           // list and in the result file but not in this table.
                           return Join({FormatC("%3d", k), FormatSignificant(m_arCurrent[k], 5),
                                        FormatSignificant(m_arVoltage[k], 5), FormatSignificant(m_arLum[k], 5),
                                        F4(m_arX[k]), F4(m_arY[k]), F4(m_arU[k]), F4(m_arV[k]),
                                        FormatC("%.0f", m_arCCT[k])});
                       });
}

// Writes the whole file: tag, texts, count, points. The reading overload starts only at the count,
// because LoadInto has taken the tag and the texts before it.
void CCurrVsLData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    WriteTexts(ar);
    WritePoints(ar, {&m_arCurrent, &m_arVoltage, &m_arLum, &m_arX, &m_arY, &m_arU, &m_arV, &m_arCCT, &m_arIp});
}

void CCurrVsLData::Serialize(platform::ArchiveReader& ar) {
    Clear();
    // Nine floats of 4 bytes make 36 bytes a point. A failed count comes back as 0.
    const uint32_t n = ReadPointCount(ar, 4 * kColumns);
    ReadPoints(ar, n, {&m_arCurrent, &m_arVoltage, &m_arLum, &m_arX, &m_arY, &m_arU, &m_arV, &m_arCCT, &m_arIp});
    if (!ar.Ok()) Clear();
}

// Unlike ExportText, a failure shows no message here; the caller has only the 0.
int CCurrVsLData::SaveFile(const std::string& path) const {
    platform::ArchiveWriter ar;
    Serialize(ar);
    return ar.SaveToFile(path) ? 1 : 0;
}

CurveLoad CCurrVsLData::Load(const std::string& path) {
    return LoadInto(*this, path, kTag, [](CCurrVsLData& r, platform::ArchiveReader& ar) { r.Serialize(ar); });
}

// A refused file also gives 1, after its message. A caller that must know whether the record
// changed needs Load.
int CCurrVsLData::LoadFile(const std::string& path) { return Load(path) == CurveLoad::NotOpened ? 0 : 1; }

// ---------------------------------------------------------------- current versus time

void CCurrVsTData::Clear() {
    for (auto* c : {&m_arCurrent, &m_arVoltage, &m_arPower, &m_arFlux, &m_arX, &m_arY, &m_arU, &m_arV, &m_arCCT,
                    &m_arIp})
        std::vector<float>().swap(*c);
    // The run settings are reset together with the columns, so anyone who sets them has to do so
    // after Clear.
    m_fTotalHours = 1.0f;
    m_fTimeStep = 10.0f;
}

int CCurrVsTData::AddPoint(float current, float voltage, float power, float flux, float x, float y, float u,
                           float v, float cct, float ip) {
    m_arCurrent.push_back(current), m_arVoltage.push_back(voltage), m_arPower.push_back(power);
    m_arFlux.push_back(flux), m_arX.push_back(x), m_arY.push_back(y), m_arU.push_back(u), m_arV.push_back(v);
    m_arCCT.push_back(cct), m_arIp.push_back(ip);
    return 1;
}

const std::vector<float>* CCurrVsTData::Column(int type) const {
    switch (type) {
        case curvetype::kPhotometric: return &m_arFlux;
        case curvetype::kCurrent: return &m_arCurrent;
        case curvetype::kPower: return &m_arPower;
        default: return SharedColumn(*this, type);
    }
}

std::string CCurrVsTData::TimeText(int index) const {
    // Hours and minutes are cut to whole numbers and the seconds are what remains. Point 400 at a
    // 10 s step is 4000 s: 1 hour, int(66.67 - 60) = 6 minutes, 40 seconds, shown as 01h06m40s.
    const double t = double(index) * m_fTimeStep;
    const int h = int(t / 3600);
    const int m = int(t / 60 - 60.0 * h);
    const double s = t - 3600.0 * h - 60.0 * m;
    return FormatC("%02dh", h) + FormatC("%02dm", m) + FormatC("%02.0fs", s);
}

std::vector<std::string> CCurrVsTData::ListColumns() {
    return {Lang("序号", "SN."),          Lang("时间", "Time"),         Lang("电流(A)", "Current(A)"),
            Lang("电压(V)", "Voltage(V)"), Lang("功率(W)", "Power(W)"),   Lang("光通量(lm)", "Flux(lm)"),
            "x", "y", "u'", "v'", "CCT(K)", "Ip"};
}

std::vector<std::string> CCurrVsTData::ListRow(int k) const {
    if (k < 0 || k >= GetCount()) return {};
    return {FormatC(" %04d", k + 1),
            TimeText(k),
            FormatSignificant(m_arCurrent[k], 4),
            FormatSignificant(m_arVoltage[k], 4),
            FormatSignificant(m_arPower[k], 4),
            FormatSignificant(m_arFlux[k], 4),
            F4(m_arX[k]), F4(m_arY[k]), F4(m_arU[k]), F4(m_arV[k]),
            FormatC("%7.0f", m_arCCT[k]), FormatC("%7.0f", m_arIp[k])};
}

int CCurrVsTData::ExportText(const std::string& path) const {
    return ExportLines(path, "Number\tTime\tCurrent(A)\tVoltage(V)\tPower(W)\tFlux(lm)\tx\ty\tu'\tv'\tCCT(K)",
                       GetCount(), [this](int k) {
                           return Join({FormatC("%3d", k), TimeText(k), FormatSignificant(m_arCurrent[k], 5),
                                        FormatSignificant(m_arVoltage[k], 5), FormatSignificant(m_arPower[k], 5),
                                        FormatSignificant(m_arFlux[k], 5), F4(m_arX[k]), F4(m_arY[k]),
                                        F4(m_arU[k]), F4(m_arV[k]), FormatC("%.0f", m_arCCT[k])});
                       });
}

void CCurrVsTData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    WriteTexts(ar);
    ar.WriteFloat(m_fTotalHours);
    ar.WriteFloat(m_fTimeStep);
    WritePoints(ar, {&m_arCurrent, &m_arVoltage, &m_arPower, &m_arFlux, &m_arX, &m_arY, &m_arU, &m_arV, &m_arCCT,
                     &m_arIp});
}

void CCurrVsTData::Serialize(platform::ArchiveReader& ar) {
    // Clear comes before the two floats are read, since it would put them back to 1 h and 10 s.
    // Their order matches the writer.
    Clear();
    m_fTotalHours = ar.ReadFloat();
    m_fTimeStep = ar.ReadFloat();
    // Ten columns here, so 40 bytes a point.
    const uint32_t n = ReadPointCount(ar, 4 * kColumns);
    ReadPoints(ar, n, {&m_arCurrent, &m_arVoltage, &m_arPower, &m_arFlux, &m_arX, &m_arY, &m_arU, &m_arV,
                       &m_arCCT, &m_arIp});
    if (!ar.Ok()) Clear();
}

int CCurrVsTData::SaveFile(const std::string& path) const {
    platform::ArchiveWriter ar;
    Serialize(ar);
    return ar.SaveToFile(path) ? 1 : 0;
}

CurveLoad CCurrVsTData::Load(const std::string& path) {
    return LoadInto(*this, path, kTag, [](CCurrVsTData& r, platform::ArchiveReader& ar) { r.Serialize(ar); });
}

int CCurrVsTData::LoadFile(const std::string& path) { return Load(path) == CurveLoad::NotOpened ? 0 : 1; }

// ---------------------------------------------------------------- labels and axes

namespace {
std::string SharedLabel(int type) {
    switch (type) {
        case curvetype::kX: return "x";
        case curvetype::kY: return "y";
        case curvetype::kU: return "u'";
        case curvetype::kV: return "v'";
        case curvetype::kCCT: return "CCT(K)";
        case curvetype::kVoltage: return Lang("电压(V)", "Voltage(V)");
        default: return "???";
    }
}
}  // namespace

std::string CurrVsLCurveLabel(int type) {
    return type == curvetype::kPhotometric ? Lang("亮度(cd/m2)", "L(cd/m2)") : SharedLabel(type);
}

std::string CurrVsTCurveLabel(int type) {
    switch (type) {
        case curvetype::kPhotometric: return Lang("光通量(lm)", "Flux(lm)");
        case curvetype::kCurrent: return Lang("电流(A)", "Current(A)");
        case curvetype::kPower: return Lang("功率(W)", "Power(W)");
        default: return SharedLabel(type);
    }
}

void CurveValueRange(const std::vector<float>& values, double* lower, double* upper) {
    if (values.empty()) {
        *lower = 0, *upper = 1;
        return;
    }
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    const double big = *mx, small = *mn;
    // The largest value picks the step: 0.01 up to 1, 1 up to 10, 10 up to 100, then 100. Values
    // from 12 to 47 take step 10 and give 10 to 50.
    const double step = big <= 1 ? 0.01 : big <= 10 ? 1 : big <= 100 ? 10 : 100;
    double lo = FloorSteps(small / step) * step;
    double hi = CeilSteps(big / step) * step;
    // Negative ends are cut to 0 and an upper end of 0 becomes 1. The negated comparisons also
    // catch NaN.
    if (!(lo > 0)) lo = 0;
    if (!(hi > 0)) hi = 1;
    // Equal ends can only be positive here, so doubling opens the range: a column of nothing but
    // 20 gives 20 to 40.
    if (hi == lo) hi = 2 * lo;
    *lower = lo, *upper = hi;
}

void CurveCurrentRange(const std::vector<float>& currents, double* lower, double* upper) {
    if (currents.empty()) {
        *lower = 0, *upper = 50;
        return;
    }
    // The first current, rounded down to tens, sets the lower end.
    double lo = std::floor(currents.front() * 0.1) * 10;
    if (!(lo > 0)) lo = 0;
    const double big = *std::max_element(currents.begin(), currents.end());
    // The small deduction keeps a maximum that lies on a ten from gaining another ten through
    // float noise: 20 to 50 mA gives a span of 30 and an axis of 20 to 50. A single point at 20
    // gives a span of 0, which becomes 10.
    double span = std::ceil((big - lo - 1e-6) * 0.1) * 10;
    if (!(span > 0)) span = 10;
    *lower = lo, *upper = lo + span;
}

// From one hour the labels are hours, above one minute they are minutes, otherwise seconds. Half
// an hour has factor 60, so label 1 is 0.5 x 60 / 5 = 6.0 and label 5 is 30.0.
TimeAxis CurveTimeAxis(float totalHours) {
    if (totalHours >= 1) return {"Time (h)", "时间T (h)", "%.1f", 1.0};
    if (totalHours * 60 > 1) return {"Time (m)", "时间T (m)", "%.1f", 60.0};
    return {"Time (s)", "时间T (s)", "%.0f", 3600.0};
}

double CurveTimeFraction(int index, float timeStep, float totalHours) {
    if (!(totalHours > 0)) return 0.0;  // a run without a length puts its points at the start
    // Point 90 at a 10 s step in a 1 h run lies at 900 / 3600 = 0.25. The result is not limited to
    // 1, so a point past the total time falls beyond the plot width.
    return double(index) * timeStep / (double(totalHours) * 3600.0);
}
