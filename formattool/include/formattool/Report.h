#pragma once
// The sectioned text report that the customer's quality system reads, one
// result a file: test information, electrical data, colour data, the colour
// discrimination index and the spectral rows. The three optional sections
// follow the export dialog's switches; the two document kinds differ in a few
// labels and in the spectral block.
#include <array>
#include <string>

inline constexpr int kReportPoints = 401;  // 380..780 nm in 1 nm steps
using VisibleSpectrum = std::array<float, kReportPoints>;

enum class ReportKind { Orva, Zelb };

struct ReportOptions {
    int bInfo = 1, bCDI = 1, bSpect = 1;
    // False when the colour tables could not be loaded: the CDI line is then
    // marked "N/A" instead of carrying a number computed from empty tables.
    bool bColourReady = true;
};

// What one report prints. Texts in UTF-8; values that a document does not hold
// stay 0 and print as the zero text of their format.
struct ReportValues {
    float fSphereTemp = 0;
    std::string strDate, strLampType;
    int iLampNumber = 1;
    float fU = 0, fI = 0, fP = 0, fPF = 0;
    float fPhi = 0, fEta = 0, fRad = 0;
    float fx = 0, fy = 0, fu = 0, fv = 0, fduv = 0, fTc = 0, fPur = 0;
    float fRed = 0, fGreen = 0, fBlue = 0;
    float fDom = 0, fPeak = 0, fHW = 0, fRa = 0;
    float fRi[15] = {};
    VisibleSpectrum colour{};  // relative spectrum for the colour discrimination index
    VisibleSpectrum rows{};    // W/nm, the spectral rows
};

// The report's bytes: CR LF line ends, texts in the files' code page, and no
// line end after ">> END OF FILE".
std::string BuildReport(const ReportValues& v, ReportKind kind, const ReportOptions& opt);

// The colour discrimination index of a 380..780 nm spectrum; 0 when the
// spectrum has nothing to compute from.
float VisibleCDI(const VisibleSpectrum& spectrum);

// Resamples n values stored at start, start + spacing, ... (either direction)
// onto 380..780 nm by linear interpolation, the end segments extended. n of 0
// gives zeros.
void ResampleVisible(float start, float spacing, const float* values, int n, VisibleSpectrum& out);

// A sphere temperature above 100 is not believed: 25.0 is written instead.
inline float BelievedSphereTemp(float t) { return t > 100.0f ? 25.0f : t; }

// The part of a report's name taken from the document's path: every occurrence
// of the source folder text removed, spaces made '_' when asked, then
// everything from the first '.' on dropped.
std::string ReportStem(std::string path, const std::string& sourceFolder, bool spacesToUnderscores);
// A text made fit to be part of one file name: path separators, characters a
// file name cannot hold on the customer's system and control characters become '_'.
std::string SafeNamePart(std::string text);

// Writes a report, replacing an older file of that name only once the new one
// is complete. False when the file cannot be created or written.
bool WriteReportFile(const std::string& path, const std::string& bytes);
