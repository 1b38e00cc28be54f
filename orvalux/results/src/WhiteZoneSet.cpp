/*
 * Names the zone that a coordinate pair falls in, works out the axis range for drawing the zones,
 * and stores the set in archives. Classify rounds the point and asks PointInZone about one polygon
 * after another; that runs the crossing test once on the point and, if it fails, once more on a
 * shifted one. The set's archive form is a tag followed by the zones, each with its own tag, name
 * and corners.
 */
#include "WhiteZoneSet.h"

#include "ObjectArchive.h"
#include "GradingGlobals.h"

#include <platform/appdir.h>
#include <platform/archive.h>
#include <platform/message.h>
#include <platform/path.h>
#include <platform/textfile.h>

#include <algorithm>

using namespace results_archive;

namespace {

const char* const kSetTag = "WZ A";
const char* const kZoneTag = "Zone A";
// Smallest stored zone: its tag, an empty name and the corner count.
constexpr size_t kMinZoneBytes = 1 + 6 + 1 + 4;

// One pass of the ray-crossing test towards increasing x.
bool PassInside(const std::vector<float>& xs, const std::vector<float>& ys, float px, float py) {
    const size_t n = xs.size();
    int count = 0;
    bool havePrev = false;
    float prevXc = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float x1 = xs[i], y1 = ys[i];
        const float x2 = xs[(i + 1) % n], y2 = ys[(i + 1) % n];
        // Skipping these also keeps the slope k below from being zero where it is divided by.
        if (y1 == y2) continue;  // horizontal edges never count
        const float ylo = y1 < y2 ? y1 : y2;
        const float yhi = y1 < y2 ? y2 : y1;
        float xc;
        bool counts;
        if (x1 == x2) {
            xc = x1;
            // The comparison with px is strict here but not for sloped edges. In the square from
            // (0,0) to (1,1) at height 0.5, x = 0 counts only the right edge and is inside, while
            // x = 1 counts neither and is outside.
            counts = ylo <= py && py <= yhi && xc > px;
        } else {
            const float k = (y2 - y1) / (x2 - x1);
            const float b = y1 - k * x1;
            xc = (py - b) / k;
            const float xlo = x1 < x2 ? x1 : x2;
            const float xhi = x1 < x2 ? x2 : x1;
            counts = ylo <= py && py <= yhi && xlo <= xc && xc <= xhi && xc >= px;
        }
        // A ray through the corner shared with the previous edge counts once.
        if (counts && !(havePrev && xc == prevXc)) ++count;
        havePrev = true;
        prevXc = xc;
    }
    // An odd count is not enough: a point strictly to one side of all corners is still outside.
    // With corners (0,0), (1,1), (2,0) and the point (-1,1), both slopes are met at x = 1 and
    // count once, but every corner lies to the right, so the answer is false.
    if (count % 2 == 0) return false;
    bool allRight = true, allAbove = true, allLeft = true, allBelow = true;
    for (size_t i = 0; i < n; ++i) {
        if (!(px < xs[i])) allRight = false;
        if (!(py < ys[i])) allAbove = false;
        if (!(px > xs[i])) allLeft = false;
        if (!(py > ys[i])) allBelow = false;
    }
    return !(allRight || allAbove || allLeft || allBelow);
}

}  // namespace

// ---------------------------------------------------------------------------

void CWhiteZone::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kZoneTag);
    ar.WriteString(m_strName);
    WriteFloatPairs(ar, m_arX, m_arY);
}

bool CWhiteZone::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || tag != kZoneTag) return false;
    CWhiteZone tmp;
    tmp.m_strName = ar.ReadString();
    if (!ReadFloatPairs(ar, tmp.m_arX, tmp.m_arY)) return false;
    *this = std::move(tmp);
    return true;
}

// ---------------------------------------------------------------------------

int CWhiteZoneSet::PointInZone(const std::vector<float>& xs, const std::vector<float>& ys, float x, float y) {
    // PassInside indexes both lists by the size of xs, so unequal lengths must stop here.
    if (xs.size() < 3 || ys.size() != xs.size()) return 0;
    if (PassInside(xs, ys, x, y)) return 1;
    // Edges and corners met exactly are decided by a point nudged up and right.
    const float nudge = 1e-6f;
    return PassInside(xs, ys, x + nudge, y + nudge) ? 1 : 0;
}

std::string CWhiteZoneSet::Classify(float x, float y) const {
    // The lookup uses four decimals, so 0.33336 is tested as 0.3334; the unrounded value stands if
    // the scan stores nothing.
    float rx = x, ry = y;
    platform::ScanC(platform::FormatC("%.4f", static_cast<double>(x)).c_str(), "%f", &rx);
    platform::ScanC(platform::FormatC("%.4f", static_cast<double>(y)).c_str(), "%f", &ry);
    // Where zones overlap, the first in the list wins, so their order matters.
    for (const CWhiteZone& z : m_arZone)
        if (PointInZone(z.m_arX, z.m_arY, rx, ry)) return z.m_strName;
    return "OUT";
}

ZoneDiagramRange CWhiteZoneSet::DiagramRange(int plotWidth, int plotHeight) const {
    ZoneDiagramRange r;
    if (!m_arZone.empty()) {
        // The range starts inverted so that a first corner at 0.3 sets both ends to 0.3.
        r.xmin = 1.0f, r.xmax = 0.0f, r.ymin = 1.0f, r.ymax = 0.0f;
        for (const CWhiteZone& z : m_arZone) {
            const size_t k = std::min(z.m_arX.size(), z.m_arY.size());
            for (size_t i = 0; i < k; ++i) {
                r.xmin = std::min(r.xmin, z.m_arX[i]);
                r.xmax = std::max(r.xmax, z.m_arX[i]);
                r.ymin = std::min(r.ymin, z.m_arY[i]);
                r.ymax = std::max(r.ymax, z.m_arY[i]);
            }
        }
    }
    // A zero span is opened up so that the margins and the ratio below have a width to work with.
    if (r.xmin == r.xmax) r.xmax += 0.01f;
    if (r.ymin == r.ymax) r.ymax += 0.01f;
    float sx = r.xmax - r.xmin, sy = r.ymax - r.ymin;
    // Both margins use the span taken before either end moves: 0.30 to 0.40 becomes 0.29 to 0.41.
    r.xmin -= sx * 0.1f;
    r.xmax += sx * 0.1f;
    r.ymin -= sy * 0.1f;
    r.ymax += sy * 0.1f;
    if (plotWidth > 0 && plotHeight > 0) {
        sx = r.xmax - r.xmin;
        sy = r.ymax - r.ymin;
        // One axis is widened about its middle until both have the same scale per pixel. For a 400
        // by 200 plot q is 0.5; with both spans 0.12, x grows by 0.06 at each end to 0.24, and
        // both axes then show 0.0006 per pixel.
        const float q = static_cast<float>(plotHeight) / static_cast<float>(plotWidth);
        if (sx != 0.0f && sy / sx < q) {
            const float d = (sx * q - sy) / 2.0f;
            r.ymin -= d;
            r.ymax += d;
        } else if (q != 0.0f) {
            const float d = (sy / q - sx) / 2.0f;
            r.xmin -= d;
            r.xmax += d;
        }
    }
    return r;
}

void CWhiteZoneSet::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kSetTag);
    WriteObjects(ar, m_arZone);
}

bool CWhiteZoneSet::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || tag != kSetTag) {
        ar.Fail();
        return false;
    }
    return ReadObjects(ar, kMinZoneBytes, m_arZone);
}

int CWhiteZoneSet::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) {
        // Only a file that cannot be opened resets the global path to the default zone file; one
        // that opens but is refused also returns 0 and leaves the path alone.
        g_strPathW = platform::ProgramDir() + kDefaultZoneFile;
        return 0;
    }
    return Serialize(ar) ? 1 : 0;
}

int CWhiteZoneSet::Save(const std::string& path) const { return SaveObjectFileOrTell(*this, path); }
