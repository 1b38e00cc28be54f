#pragma once
// Reflectance and transmittance: the stored references of the calibration
// pages, the illuminant, and the computation of a sample's 0.1 nm ratio
// spectrum and luminous factor into a CRouData record.
//
// The engine owns one CRTReferences and hands the computation its last
// measurement through RTMeasurement, so this code needs nothing else of it.
#include <functional>
#include <string>
#include <vector>

class CRouData;

// A reference as the calibration pages store it.
struct RTReference {
    std::string name;
    float time = 0;  // integration time, ms
    float start = 0, end = 0;
    std::vector<float> signal;
    std::vector<float> value;  // reference reflectance (empty for transmittance)
};

// Illuminant: type 0 a Planckian radiator of tc K, 1 a table.
struct RTIlluminant {
    std::string name;
    int type = 0;
    float tc = 2856.0f;
    std::vector<double> wl, value;
};

struct RTTable {
    std::vector<float> wl, value;
};

inline constexpr int kRTRefPoints = 12001;
inline constexpr int kRTDarkPoints = 10001;

// The engine's last measurement, as the computation reads it.
struct RTMeasurement {
    const float* raw = nullptr;      // raw counts per pixel
    const float* dark = nullptr;     // dark counts per pixel
    const int* pixIndex = nullptr;   // dark pixel of each pixel
    const double* pixWL = nullptr;   // wavelength of each pixel
    int pixels = 0;
    const std::vector<float>* linearityAD = nullptr;  // "Cal\ModePhe.dat": counts
    const std::vector<float>* linearityK = nullptr;   // and factors
    float wl1 = 380.0f, wl2 = 780.0f;
    float* peakCount = nullptr;  // the engine's peak count, rewritten
    int peakPixel = -1;
    float measTime = 0;  // integration time of the measurement, ms
    int maxAD = 65535;
    std::function<float(float)> V;  // V(lambda) of the colour calculator
};

class CRTReferences {
public:
    int m_bTransmit = 0;  // 1 transmittance, 0 reflectance
    RTReference m_RefTR, m_RefTRDark, m_RefTT;
    RTIlluminant m_Lamp;
    float m_fTou = 1.0f;
    RTTable m_RrouSta, m_RrouDark;
    int m_bTRDarkLoaded = 0;

    // Loads the references of sensitivity level `bin` (0..3) and mode (0 or
    // not) from appDir + "Ref\...". 1 loaded; 0 with the message naming the file.
    int LoadRTRefs(const std::string& appDir, int bin, int mode, float& step);

    // Writers and readers of the reference files; `step` is the engine's
    // calibration step, written and read with the reference.
    int WriteTRRef(const std::string& path, float step) const;
    int WriteTRDarkRef(const std::string& path, float step) const;
    int WriteTTRef(const std::string& path, float step) const;
    int ReadTRRef(const std::string& path, float& step);
    int ReadTRDarkRef(const std::string& path, float& step);
    int ReadTTRef(const std::string& path, float& step);

    int ReadLampFile(const std::string& path);
    int ReadTou(const std::string& path);
    int ReadRrouSta(const std::string& path);
    int ReadRrouDark(const std::string& path);

    // The sample's spectrum (withFactor 0) or its ratio and luminous factor.
    // 1 computed, 0 when the measurement is incomplete.
    int CalcRTSpectrum(const RTMeasurement& m, int withFactor, CRouData* record) const;

    static std::string BaseName(int bin);  // "Stad_FULL.cal" ... "Stad_3.cal"
    // Relative illuminant at `wl` nm.
    double Illuminant(double wl) const;
};
