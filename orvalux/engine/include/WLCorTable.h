#pragma once
// The pixel/wavelength table of the wavelength calibration: known line
// wavelengths and the pixel positions at which the head sees them, the cubic
// fitted through them, and its "WLCOR" text file.
#include <string>
#include <vector>

class CWLCorTable {
public:
    CWLCorTable() = default;
    virtual ~CWLCorTable() = default;

    std::vector<float> m_arWL;   // nm, ascending after AddPoint
    std::vector<float> m_arPix;  // fractional pixel positions, parallel to m_arWL
    int m_nPixN = 2048;

    int GetSize() const { return int(m_arWL.size()); }

    // Replaces a point of the same wavelength or pixel position, appends, sorts.
    void AddPoint(float wl, float pix);
    void Sort();
    // Fits wavelength over pixel position, whatever the number of points:
    // *count 4 on success, 0 otherwise (fewer than three points: no message).
    // endWL is the spectrometer's end wavelength (three points and 400 nm give a
    // quadratic). With message set, failures are shown to the operator.
    void Fit(double coef[4], int* count, bool message, float endWL) const;
    void Fit(double coef[4], int* count, bool message) const;  // endWL of g_SpecEngine

    // 1 = table read; 0 = missing file, wrong tag, or a "PixN" outside 1..4096
    // (the table then stays as it was). The table ends at its first pair with a
    // value not above 0, at a line that does not hold two numbers, or at the end.
    int ReadFile(const std::string& path);
    // 0 when the file cannot be written, else 1.
    int WriteFile(const std::string& path, bool message) const;
};
