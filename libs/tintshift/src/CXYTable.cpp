/*
 * Keeps the correction entries as parallel vectors, stores them in a tagged archive and shifts a
 * measured chromaticity by the offset of the nearest enabled entry. One index addresses the same
 * entry in each vector, so a change to the entries must touch them all. Loading builds a separate
 * table and moves it in only when all of it was read. Correction searches in x, y first, then
 * checks the limit and applies the offset in the coordinates that m_iMode selects.
 */
#include "CXYTable.h"

#include <unistd.h>

#include <cmath>

#include "platform/archive.h"
#include "platform/textfile.h"

// For x = 0.3, y = 0.3 the divisor is 6, giving u' = 0.2 and v' = 0.45. The divisor is not
// checked; with x and y between 0 and 1 it is at least 1.
void XyToUvPrime(float x, float y, float* u, float* v) {
    float d = -2.0f * x + 12.0f * y + 3.0f;
    *u = 4.0f * x / d;
    *v = 9.0f * y / d;
}

// Inverse of XyToUvPrime: 0.2 and 0.45 again give a divisor of 6 and lead back to 0.3 and 0.3.
void UvPrimeToXy(float u, float v, float* x, float* y) {
    float d = 6.0f * u - 16.0f * v + 12.0f;
    *x = 9.0f * u / d;
    *y = 4.0f * v / d;
}

// Appends without looking for duplicates and returns the new entry's index.
int CXYTable::Add(const std::string& name, float tx, float ty, float sx, float sy, float limit, int use) {
    m_strNames.push_back(name);
    m_fTestX.push_back(tx);
    m_fTestY.push_back(ty);
    m_fStaX.push_back(sx);
    m_fStaY.push_back(sy);
    m_fLimit.push_back(limit);
    m_iUse.push_back(use);
    return GetCount() - 1;
}

int CXYTable::Modify(int i, const std::string& name, float tx, float ty, float sx, float sy, float limit,
                     int use) {
    if (i < 0 || i >= GetCount()) return -1;
    m_strNames[i] = name;
    m_fTestX[i] = tx;
    m_fTestY[i] = ty;
    m_fStaX[i] = sx;
    m_fStaY[i] = sy;
    m_fLimit[i] = limit;
    m_iUse[i] = use;
    return i;
}

// Later entries move down by one, so a caller deleting several must start with the highest index.
int CXYTable::Delete(int i) {
    if (i < 0 || i >= GetCount()) return -1;
    m_strNames.erase(m_strNames.begin() + i);
    m_fTestX.erase(m_fTestX.begin() + i);
    m_fTestY.erase(m_fTestY.begin() + i);
    m_fStaX.erase(m_fStaX.begin() + i);
    m_fStaY.erase(m_fStaY.begin() + i);
    m_fLimit.erase(m_fLimit.begin() + i);
    m_iUse.erase(m_iUse.begin() + i);
    return i;
}

// With an index out of range the outputs are left unwritten.
int CXYTable::GetEntry(int i, std::string* name, float* tx, float* ty, float* sx, float* sy, float* limit,
                       int* use) const {
    if (i < 0 || i >= GetCount()) return -1;
    *name = m_strNames[i];
    *tx = m_fTestX[i];
    *ty = m_fTestY[i];
    *sx = m_fStaX[i];
    *sy = m_fStaY[i];
    *limit = m_fLimit[i];
    *use = m_iUse[i];
    return i;
}

// Empties the entries but keeps m_iMode.
void CXYTable::RemoveAll() {
    m_strNames.clear();
    m_fTestX.clear();
    m_fTestY.clear();
    m_fStaX.clear();
    m_fStaY.clear();
    m_fLimit.clear();
    m_iUse.clear();
}

// The order of the fields is the file format and must match the reader below. The mode comes last
// and belongs to the CXY_B tag.
void CXYTable::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString("CXY_B");
    ar.WriteInt32(GetCount());
    for (int i = 0; i < GetCount(); i++) {
        ar.WriteString(m_strNames[i]);
        ar.WriteFloat(m_fTestX[i]);
        ar.WriteFloat(m_fTestY[i]);
        ar.WriteFloat(m_fStaX[i]);
        ar.WriteFloat(m_fStaY[i]);
        ar.WriteFloat(m_fLimit[i]);
        ar.WriteInt32(m_iUse[i]);
    }
    ar.WriteInt32(m_iMode);
}

bool CXYTable::Serialize(platform::ArchiveReader& ar) {
    std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    bool b = tag == "CXY_B";
    if (!b && tag != "CXY_A") return false;
    // Each record takes at least 25 bytes (an empty remark), so a count larger
    // than the rest of the file allows is damage, not a table.
    constexpr int32_t kMinRecord = 1 + 5 * 4 + 4;
    // With 100 bytes left, for example, the limit is 4 records.
    int32_t n = ar.ReadCount(int32_t(std::min<size_t>(ar.Remaining() / kMinRecord, 0x7fffffff)));
    CXYTable t;
    for (int32_t i = 0; i < n && ar.Ok(); i++) {
        std::string name = ar.ReadString();
        float tx = ar.ReadFloat(), ty = ar.ReadFloat(), sx = ar.ReadFloat(), sy = ar.ReadFloat();
        float lim = ar.ReadFloat();
        int use = ar.ReadInt32();
        t.Add(name, tx, ty, sx, sy, lim, use);
    }
    // A CXY_A file carries no mode and is taken as x, y.
    t.m_iMode = b ? ar.ReadInt32() : 0;
    if (!ar.Ok()) return false;
    *this = std::move(t);
    return true;
}

int CXYTable::Load(const std::string& path, bool* refused) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(path)) {
        // Tells a file that exists but cannot be read from one that is missing.
        if (refused) *refused = ::access(path.c_str(), F_OK) == 0;
        return 0;
    }
    const bool taken = Serialize(ar);
    if (refused) *refused = !taken;
    return 1;
}

int CXYTable::Save(const std::string& path) const {
    platform::ArchiveWriter ar;
    Serialize(ar);
    return ar.SaveToFile(path) ? 1 : 0;
}

namespace {
// Rounds as printing with "%.4f" and reading the text back does.
float Round4(float v) {
    std::string s = platform::FormatC("%.4f", double(v));
    float r = v;
    platform::ScanC(s.c_str(), "%f", &r);
    return r;
}

// Share of the offset that a point receives at distance d from the test point
// when the reference A lies at distance a from it: full at the test point, none
// at A's distance. A test point on A's coordinate takes the point's own distance
// as the scale; at the test point itself that leaves 0/0, and the point is then
// the reference itself, so it receives the full offset.
float Weight(float a, float d) {
    if (a == 0.0f) a = d;
    if (a == 0.0f) return 1.0f;
    // With a = 0.1 and d = 0.05 the share is 0.5 squared, or 0.25.
    float w = (a - d) / a;
    return w * w;
}
}  // namespace

int CXYTable::Correct(float x, float y, float* xOut, float* yOut, int type) const {
    *xOut = x;
    *yOut = y;
    // The nearest entry is sought in x, y in both modes. The strict comparison keeps the earlier
    // of two equally near entries.
    int best = -1;
    float bestDist = 100.0f;
    for (int i = 0; i < GetCount(); i++) {
        if (!m_iUse[i]) continue;
        float dx = x - m_fTestX[i], dy = y - m_fTestY[i];
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    // With no entry to apply, the outputs already hold the input and this counts as success.
    if (best < 0) return 1;
    const float tx = m_fTestX[best], ty = m_fTestY[best];
    const float sx = m_fStaX[best], sy = m_fStaY[best], lim = m_fLimit[best];
    if (m_iMode == 0) {
        // The limit holds for each axis separately and includes its bound. The negated form also
        // refuses a NaN, which fails every comparison.
        if (!(std::fabs(x - tx) <= lim && std::fabs(y - ty) <= lim)) return 0;
        if (type == 1) {
            // Example: tx = 0.4, sx = 0.41 and x = 0.402 give a weight of (0.0456 / 0.0476)
            // squared, about 0.918. The shift is then about 0.0092 and the result 0.4112.
            float gx = Weight(std::fabs(tx - 0.4476f), std::fabs(x - tx)) * std::fabs(sx - tx);
            float gy = Weight(std::fabs(ty - 0.4074f), std::fabs(y - ty)) * std::fabs(sy - ty);
            *xOut = Round4(sx > tx ? x + gx : x - gx);
            *yOut = Round4(sy > ty ? y + gy : y - gy);
        } else {
            *xOut = sx - tx + x;
            *yOut = sy - ty + y;
        }
        return 1;
    }
    // Here the limit is compared in u', v' and the full offset is applied whatever the type is.
    if (m_iMode == 1) {
        float u, v, tu, tv, su, sv;
        XyToUvPrime(x, y, &u, &v);
        XyToUvPrime(tx, ty, &tu, &tv);
        if (!(std::fabs(u - tu) <= lim && std::fabs(v - tv) <= lim)) return 0;
        XyToUvPrime(sx, sy, &su, &sv);
        UvPrimeToXy(su - tu + u, sv - tv + v, xOut, yOut);
        return 1;
    }
    // Any other mode reports 0 and leaves the input in the outputs.
    return 0;
}
