#pragma once
// The numbers behind the reflectance/transmittance curve chart and the CIE
// mark: full scale, point positions, the cursor, the labels. The renderers
// (screen and print) draw with these, so every case here holds for both.
#include <string>

class CRouData;

// The chosen standard lamp's name, which the charts and report name.
extern std::string g_strLampName;

// The page's view of a curve chart; the printed report passes one of zeros.
struct RouChartView {
    int m_bShowCursor = 0;
    int m_iDrawType = 0;  // 0 line, 1 filled
    int m_iCursor = 0;
    int m_bClick = 0;
    int m_iClickX = 0;
};

struct RouCurveScale {
    float fullScale = 1.2f;
    int points = 0;     // N, from the record's range and step
    int drawable = 0;   // points that have a value (never past the arrays)
    int intervals = 6;  // value axis intervals
};

// A record without data takes the instrument's range and a 1 nm step first
// (the record is changed), as the empty chart shows that range.
RouCurveScale RouCurveScaleOf(CRouData& record, float wl1, float wl2);
// The values the chart shows: the relative spectrum for kind 3, else the ratio.
const float* RouCurveValues(const CRouData& record, size_t* count);
// Positions of point i and of a value in the plot X0..X1, Y0..Y1.
int RouCurveX(int i, int points, int x0, int x1);
int RouCurveY(float value, float fullScale, int y0, int y1);
// A pending click moves the cursor; the cursor is then kept on the curve.
void RouApplyCursor(RouChartView& view, int points, int x0, int x1);
// The value axis label of tick j.
std::string RouValueLabel(int kind, int j, const RouCurveScale& s);
// Whether the filled curve takes the wavelengths' colours (a span of at least
// 100 nm) or the single curve colour.
bool RouFillInWavelengthColours(const CRouData& record);
// "Tc = %.0fK", "Tc <= 1000K" or "Tc >= 100000K".
std::string RouTcText(float cct);
