// The colour-parameter panel: a fixed grid of labels and values on a 22 x 22
// raster of the rectangle.
#include <QPainter>

#include <algorithm>
#include <string>

#include "AppGlobals.h"
#include "DrawSupport.h"
#include "NumHelpers.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "SpectrumChart.h"

using orva::TextAlign;
using namespace orva::draw;

namespace {

// Photometric and radiometric quantity codes of the engine's test type; a
// type the engine does not know shows the flux pair.
void QuantityPair(int testType, int& photometric, int& radiometric) {
    // The numbers are the quantity codes handed to GetPhotoQuantityName, which supplies the name
    // and unit texts.
    switch (testType) {
        case 2: photometric = 6, radiometric = 7; break;
        case 3: photometric = 1, radiometric = 4; break;
        case 4: photometric = 2, radiometric = 5; break;
        default: photometric = 0, radiometric = 3; break;
    }
}

}  // namespace

// Draws all labels first, for any record, then the values a valid spectrum allows. Labels and
// values meet only through the same grid coordinates, so moving a row or column means changing
// both.
void DrawColorParams(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const int W = right - left, H = bottom - top;
    // Kept as fractions; the cut to whole pixels happens once per text in `at`, so rounding does
    // not add up across the grid.
    const double G = W / 22.0, R = H / 22.0;
    // The size follows the height only between the limits: H = 200 gives 26, below 136 it stays
    // 18, and from 248 it stays 32.
    p.setFont(orva::PinnedFont(QStringLiteral("MS Sans Serif"), std::clamp(Trunc(H / 8.0 + 1), 18, 32), 500));
    p.setBackgroundMode(Qt::TransparentMode);
    const QColor white(Qt::white);
    // Takes grid units: with W = 440 a column is 20 wide, so gx = 6.5 starts 130 right of `left`.
    // For right-aligned values gx is the right end.
    auto at = [&](double gx, double ry, const QString& text, TextAlign align = TextAlign::Left) {
        Text(p, left + Trunc(gx * G), top + Trunc(ry * R), text, white, align);
    };
    const double rows[5] = {2, 6, 10, 14, 18};

    static const char* const kLeft[5] = {"x =", "y =", "u'=", "v'=", "CCT:"};
    static const char* const kMidZh[5] = {"主波长:", "色纯度:", "峰值波长:", "半宽度:", "红色比:"};
    static const char* const kMidEn[5] = {"Domi.WL:", "Purity:", "PeakWL:", "HalfWL:", "RedRatio:"};
    static const char* const kRi[15] = {"R1 =",   "R2 =",   "R3 =",   "R4 =",   "R5 =",   "R6   =", "R7   =", "R8   =",
                                        "R9   =", "R10 =", "R11 =", "R12 =", "R13 =", "R14 =", "R15 ="};
    static const double kRiLabelX[3] = {15, 17.3, 19.7}, kRiValueX[3] = {16.8, 19.4, 21.8};
    for (int r = 0; r < 5; ++r) {
        at(r == 4 ? 0.4 : 0.6, rows[r], kLeft[r]);
        at(3.9, rows[r], Lang(kMidZh[r], kMidEn[r]));
        // The index runs down each column: c = 1, r = 2 is entry 7, the label of R8.
        for (int c = 0; c < 3; ++c) at(kRiLabelX[c], rows[r], kRi[c * 5 + r]);
    }
    int photometric = 0, radiometric = 3;
    QuantityPair(g_SpecEngine.m_iTestType, photometric, radiometric);
    std::string unit1, unit2;
    // The call also fills the unit, which is appended to the value further down.
    const std::string name1 = GetPhotoQuantityName(d.m_iLamp, photometric, &unit1, 0);
    const std::string name2 = GetPhotoQuantityName(d.m_iLamp, radiometric, &unit2, 0);
    at(9.5, 2, Lang("显色性指数", "Render Index"));
    at(9.5, 6.5, "Ra =");
    at(9, 12.5, Utf8(name1 + " = "));
    at(9, 15.5, Utf8(name2 + " = "));
    at(9.5, 18.5, Fmt("(%.0f-%.0fnm)", double(d.m_fRangeWL1), double(d.m_fRangeWL2)));

    if (d.m_bSpecValid) {
        const bool colour = d.m_bColorValid != 0;
        const QString none = QStringLiteral("--");
        // Values that depend on the colour calculation show "--" when it is not valid; peak
        // wavelength and half width are formatted without this test.
        auto c = [&](const char* fmt, double v) { return colour ? Fmt(fmt, v) : none; };
        at(6.5, 2, c("%.1fnm", d.m_fDomWL));
        at(6.5, 6, c("%.1f%%", d.m_fPur));
        at(6.5, 10, Fmt("%.1fnm", double(d.m_fPeakWL)));
        at(6.5, 14, Fmt("%.1fnm", double(d.m_fHW)));
        at(6.5, 18, c("%.1f%%", d.m_fRedRatio));

        const double chroma[4] = {d.m_fx, d.m_fy, d.m_fu, d.m_fv};
        for (int r = 0; r < 4; ++r) at(3, rows[r], c("%.4f", chroma[r]), TextAlign::Right);
        at(3, 18, c("%.0fK", d.m_fCCT), TextAlign::Right);
        at(12, 6.5, c("%.1f", d.m_fRa), TextAlign::Right);
        // Without valid photometric data both value places stay empty. With it, the first quantity
        // still needs valid colour, the second does not.
        if (d.m_bPhValid) {
            at(14.5, 12.5, colour ? Utf8(FormatSignificant(d.m_fPh, 5) + unit1) : none, TextAlign::Right);
            at(14.5, 15.5, Utf8(FormatSignificant(d.m_fRad * 1000.0f, 5) + unit2), TextAlign::Right);
        }
        // Inverse of the label index: i = 7 gives column 1, row 2, beside the label of R8.
        for (int i = 0; i < 15; ++i) at(kRiValueX[i / 5], rows[i % 5], c("%.0f", d.m_fRi[i]), TextAlign::Right);
    }
    p.restore();
}
