#pragma once
// White-light chromaticity zones: named polygons in the CIE 1931 (x, y) plane.
// A result's zone is the first zone, in set order, whose polygon holds it.
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CWhiteZone {
public:
    std::string m_strName = "NEW";
    std::vector<float> m_arX;  // corners in drawing order; closed back to corner 0
    std::vector<float> m_arY;

    void Serialize(platform::ArchiveWriter& ar) const;
    bool Serialize(platform::ArchiveReader& ar);  // false on a wrong tag or short read
};

// Axis ranges of the zone diagram for a plot area, with equal scale on both axes.
struct ZoneDiagramRange {
    float xmin = 0, xmax = 1, ymin = 0, ymax = 1;
};

class CWhiteZoneSet {
public:
    std::vector<CWhiteZone> m_arZone;  // order of trial
    float m_fCurX = 0.0f;              // current point of the diagram
    float m_fCurY = 0.0f;
    int m_bPickPending = 0;            // a click in the diagram waits to become the current point
    struct {
        int x = 0, y = 0;
    } m_ptPick;

    // The name of the first zone holding the point (rounded to four decimals), or "OUT".
    std::string Classify(float x, float y) const;
    static int PointInZone(const std::vector<float>& xs, const std::vector<float>& ys, float x, float y);

    // Ranges of the diagram for a plot area of the given size in pixels.
    ZoneDiagramRange DiagramRange(int plotWidth, int plotHeight) const;

    void Serialize(platform::ArchiveWriter& ar) const;
    // All or nothing; a wrong set tag reads nothing (no message).
    bool Serialize(platform::ArchiveReader& ar);

    // 0 when the file cannot be opened (g_strPathW then names the default file)
    // or is refused; the set is then unchanged.
    int Load(const std::string& path);
    int Save(const std::string& path) const;
};
