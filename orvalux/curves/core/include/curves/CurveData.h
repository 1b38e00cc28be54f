#pragma once
// The records of the two curve tests: the current-versus-light sweep
// (CCurrVsLData, ".vsl") and the current-versus-time run (CCurrVsTData,
// ".vts"). Each holds its points as columns of equal length plus eight
// test-information texts, stores itself in its result file, exports its table
// as tab-separated text and gives the texts of its data list. Drawing lives in
// orvalux/curves/draw.
//
// Reading a file never leaves a record half-filled: a file of another kind, or
// one that ends early or promises more points than it holds, is refused whole
// and the record keeps what it had.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

// Curve type numbers shared by the dialogs, the plots and the report pages.
namespace curvetype {
inline constexpr int kPhotometric = 1, kX = 2, kY = 3, kU = 4, kV = 5, kCCT = 6;
inline constexpr int kVoltage = 13, kCurrent = 14, kPower = 15;
inline constexpr int kEmptySlot = -100;  // an empty place on a report page
}  // namespace curvetype

// What reading a file gave.
enum class CurveLoad {
    Loaded,       // the record holds the file
    NotOpened,    // the file could not be opened (no message)
    WrongTag,     // another kind of file (message shown, record kept)
    Damaged,      // ends early or holds a count it cannot hold (message shown, record kept)
};

// The eight texts both records carry, in file order, and their profile keys.
class CCurveRecordBase {
public:
    std::string m_strDate, m_strMaker, m_strHumidity, m_strModel, m_strNumber, m_strRemark, m_strTemperature,
        m_strTester;

    // Profile section "CurrVsL_Test Info" of the program's profile (the date is not kept).
    void LoadTestInfo();
    void SaveTestInfo() const;

protected:
    void WriteTexts(platform::ArchiveWriter& ar) const;
    void ReadTexts(platform::ArchiveReader& ar);
    // Reads the file: the tag, the texts, then `body` (which fills a scratch
    // record); the scratch record replaces this one only when everything read.
    template <class Record, class Body>
    static CurveLoad LoadInto(Record& target, const std::string& path, const char* tag, Body body);
    static void ShowRefusal(CurveLoad why, const std::string& tagRead);
};

class CCurrVsLData : public CCurveRecordBase {
public:
    static constexpr const char* kTag = "VSL_A";
    static constexpr int kColumns = 9;

    std::vector<float> m_arCurrent;  // mA
    std::vector<float> m_arVoltage;  // V
    std::vector<float> m_arLum;      // photometric value (luminance, cd/m2)
    std::vector<float> m_arX, m_arY, m_arU, m_arV, m_arCCT, m_arIp;

    CCurrVsLData() { Clear(); }
    void Clear();  // every column emptied; the texts stay
    int AddPoint(float current, float voltage, float lum, float x, float y, float u, float v, float cct, float ip);
    int GetCount() const { return static_cast<int>(m_arCurrent.size()); }

    // The plotted column of a curve type (nullptr for an unknown type).
    const std::vector<float>* Column(int type) const;

    // Data list: column titles and the texts of row `index` (empty when out of range).
    static std::vector<std::string> ListColumns();
    std::vector<std::string> ListRow(int index) const;

    int ExportText(const std::string& path) const;  // 1 written; 0 failed (message shown)
    int SaveFile(const std::string& path) const;     // 1 written
    int LoadFile(const std::string& path);           // 1 the file could be opened
    CurveLoad Load(const std::string& path);         // the same, telling what happened
    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads into this record (the caller discards it when the reader failed).
    void Serialize(platform::ArchiveReader& ar);
};

class CCurrVsTData : public CCurveRecordBase {
public:
    static constexpr const char* kTag = "VST_A";
    static constexpr int kColumns = 10;

    float m_fTotalHours = 1.0f;  // total time of the run, hours
    float m_fTimeStep = 10.0f;   // seconds between points
    std::vector<float> m_arCurrent;  // A
    std::vector<float> m_arVoltage;  // V
    std::vector<float> m_arPower;    // W
    std::vector<float> m_arFlux;     // photometric value (flux, lm)
    std::vector<float> m_arX, m_arY, m_arU, m_arV, m_arCCT, m_arIp;

    CCurrVsTData() { Clear(); }
    void Clear();  // columns emptied, total 1 h, step 10 s; the texts stay
    int AddPoint(float current, float voltage, float power, float flux, float x, float y, float u, float v,
                 float cct, float ip);
    int GetCount() const { return static_cast<int>(m_arCurrent.size()); }
    const std::vector<float>* Column(int type) const;

    // "%02dh%02dm%02.0fs" of point k's time, k x the time step.
    std::string TimeText(int index) const;

    static std::vector<std::string> ListColumns();
    std::vector<std::string> ListRow(int index) const;

    int ExportText(const std::string& path) const;
    int SaveFile(const std::string& path) const;
    int LoadFile(const std::string& path);
    CurveLoad Load(const std::string& path);
    void Serialize(platform::ArchiveWriter& ar) const;
    void Serialize(platform::ArchiveReader& ar);
};

// Axis labels of the curve types in the interface language; "???" for others.
std::string CurrVsLCurveLabel(int type);
std::string CurrVsTCurveLabel(int type);

// The value range of a column as the plots show it: decade steps by the
// largest value, the ends rounded outwards, 0..1 without points.
void CurveValueRange(const std::vector<float>& values, double* lower, double* upper);
// The current axis of the sweep's plot: tens of mA around the points, 0..50 without points.
void CurveCurrentRange(const std::vector<float>& currents, double* lower, double* upper);

// How the time axis of the run is labelled for a total time in hours.
struct TimeAxis {
    const char* unitEn;  // "Time (h)", "Time (m)", "Time (s)"
    const char* unitZh;
    const char* format;  // "%.1f" or "%.0f"
    double factor;       // label i of 5 is i x total x factor / 5
};
TimeAxis CurveTimeAxis(float totalHours);
// x fraction (0..1 of the plot width) of point k; 0 when the total time is 0 or below.
double CurveTimeFraction(int index, float timeStep, float totalHours);
