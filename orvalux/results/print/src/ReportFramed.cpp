// The framed report: a heading above the report rectangle, the body inside it
// and the test information below it.
#include <QPainter>

#include "ColorStandard.h"
#include "ReportSupport.h"
#include "SpecData.h"
#include "platform/textfile.h"

using orva::TextAlign;
using orva::draw::FontMetricsOf;
using orva::draw::Trunc;
using platform::FormatC;
using namespace orva::report;

namespace {
const QString kCourier = QStringLiteral("Courier New");
}

// Everything is placed upwards from the rectangle's top edge t, so the caller must leave room
// above it. The rectangle's height only sets the font size; L and C, measured from that font, then
// serve as the vertical and horizontal steps.
void DrawReportFrame(QPainter& dc, int l, int t, int r, int b, int page, int pages, const ReportTexts& texts) {
    PainterGuard guard(dc);
    const auto [L, C] = BeginText(dc, orva::PinnedFont(kCourier, -((b - t) / 52), 600));
    Put(dc, l + 4 * C, t - L, g_bEnglish ? texts.titleE : texts.titleC);
    if (texts.printPageNo)
        Put(dc, r - 20 * C, t - L, FormatC(g_bEnglish ? "%d Of %d " : "第 %d 页  共 %d 页", page, pages));
    Put(dc, l + (r - l) / 2, t - 2 * L, texts.reportTitle, TextAlign::Center);
    dc.setPen(QPen(Qt::black, 3));
    dc.drawLine(l, t, r, t);
    if (texts.printLogo) {
        // The logo takes a quarter of the frame's width in the proportion 370:125. Multiplying
        // before dividing matters in integers, since 125 / 370 alone would be 0. A frame 1480 wide
        // gives 370 by 125.
        const int lw = (r - l) / 4, lh = lw * 125 / 370;
        // Leaves one and a half line steps between the logo's lower edge and the top rule.
        const int y = t - lh - (3 * L) / 2;
        const int x = texts.logoSide == 1 ? r - lw : l;
        // Without a logo only the blank band is drawn.
        if (texts.logo && texts.logo->IsLoaded()) texts.logo->Draw(&dc, x, y, lw, lh, 0, 0);
        dc.fillRect(x, y, lw, L / 2, Qt::white);
    }
}

// Prints two columns of up to five lines under the rectangle, starting half a line step below b.
// The last line starts at b + L/2 + 4L, so the caller must keep that room free; t only helps to
// size the font.
void DrawTestInfo(const CSpecData& d, QPainter& dc, int l, int t, int r, int b, const ReportTexts& texts) {
    PainterGuard guard(dc);
    const auto [L, C] = BeginText(dc, orva::PinnedFont(kCourier, -((b - t) / 58), 600));
    const int x1 = l + 4 * C, x2 = l + (r - l) / 2;
    const int y1 = b + L / 2, y2 = y1 + L, y3 = y1 + 2 * L, y4 = y1 + 3 * L, y5 = y1 + 4 * L;
    // The labels are format strings with one %s for the value, so a literal percent sign in a
    // label must be doubled, as in the humidity line. A percent sign inside the value is printed
    // as it is.
    auto put = [&](int x, int y, const char* zh, const char* en, const std::string& value) {
        Put(dc, x, y, FormatC(g_bEnglish ? en : zh, value.c_str()));
    };
    put(x1, y1, "样品型号:%s", "Model:%s", d.m_strModel);
    put(x2, y1, texts.nType == 1 ? "检验编号:%s" : "样品编号:%s", "Number:%s", d.m_strNumber);
    put(x1, y2, "测试人员:%s", "Tester:%s", d.m_strTester);
    put(x2, y2, "测试日期:%s", "Date:%s", d.m_strDate);
    put(x1, y3, "环境温度:%s℃", "Temperature:%sDeg", d.m_strT);
    put(x2, y3, "环境湿度:%s%%", "Humidity:%s%%", d.m_strH);
    put(x1, y4, "制造厂商:%s", "Manufactory:%s", d.m_strFactory);
    put(x2, y4, "备    注:%s", "Remarks:%s", d.m_strRemark);
    if (texts.printChecker) put(x1, y5, "审核人员:%s", "Assessor:%s", texts.checker);
    dc.setPen(QPen(Qt::black, 2));
    dc.drawLine(l, b, r, b);
}

// Works down the page with one running y. A block whose validity flag is off is skipped together
// with its steps, so what follows moves up and no gap is left.
void DrawReportBody(const CSpecData& d, QPainter& dc, const ReportArgs& a) {
    if (!d.m_bSpecValid) return;
    PainterGuard guard(dc);
    const ReportTexts& texts = TextsOf(a);
    const int l = a.left, t = a.top, r = a.right, b = a.bottom;
    const int W = r - l, H = b - t;
    const QFont bold = orva::PinnedFont(kCourier, H / 40, 700);
    const QFont semi = orva::PinnedFont(kCourier, H / 57, 600);
    QFont italic = orva::PinnedFont(kCourier, H / 60, 600);
    italic.setItalic(true);
    // One unit is a fortieth of the height. It stays a double so that factors such as 1.3 keep
    // their precision, while y is an int and drops the fraction at each step: H = 1000 gives u =
    // 25, and a step of 1.3u moves y by 32.
    const double u = H / 40.0;
    dc.setPen(Qt::black);
    dc.setBackgroundMode(Qt::TransparentMode);

    dc.setFont(bold);
    const std::string title = g_bEnglish ? (d.m_iLamp ? "Phosphor Test Report" : "Spectrum Test Report")
                                         : (d.m_iLamp ? "荧 光 粉 光 谱 测 试 报 告" : "光 源 光 谱 测 试 报 告");
    Put(dc, l + W / 2, Trunc(t + 4 * u), title, TextAlign::Center);

    const int sTop = Trunc(t + 8 * u);
    const int sb = sTop + (W / 40) * 154 / 9;
    // sr is both the right edge of the spectrum and the left edge of the diagram. With W = 1200
    // and valid colour, the diagram is 14 * 30 = 420 wide and both boxes are 30 * 154 / 9 = 513
    // high. Without colour values the spectrum takes the whole width.
    const int sr = d.m_bColorValid ? r - W / 30 - 14 * (W / 40) : r - W / 30;
    DrawSpectrumBox(d, dc, l + W / 30, sTop, sr, sb, a.listType);
    if (d.m_bColorValid) DrawDiagramBox(d, dc, sr, sTop, r - W / 30, sb, a);
    dc.setPen(Qt::black);

    const int x0 = l + W / 40;
    int y = Trunc(sb + u);
    auto step = [&](double by) { y = Trunc(y + by); };
    // A negative x stands for the left text margin x0.
    auto put = [&](const std::string& text, int x = -1) { Put(dc, x < 0 ? x0 : x, y, text); };
    if (d.m_bColorValid) {
        dc.setFont(bold);
        put(L8("颜色参数", "Colorimetric Quantities"));
        step(1.3 * u);
        dc.setFont(semi);
        put(FormatC(g_bEnglish ? "Chromaticity Coordinate:x=%.4f  y=%.4f/u'=%.4f v'=%.4f"
                               : "色品坐标:x=%.4f  y=%.4f/u'=%.4f v'=%.4f",
                    double(d.m_fx), double(d.m_fy), double(d.m_fu), double(d.m_fv)));
        step(u);
        put(FormatC(g_bEnglish ? "Tc=%.0fK(Duv=%.4f) Dominant WL:Ld =%.1fnm Purity=%.1f%%"
                               : "相关色温:Tc=%.0fK(色差Duv=%.4f) 主波长:λd=%.1fnm 色纯度: Purity=%.1f%%",
                    double(d.m_fCCT), double(d.m_fdC), double(d.m_fDomWL), double(d.m_fPur)));
        step(u);
        put(FormatC(g_bEnglish ? "Peak WL:Lp=%.1fnm  HWL:Lhd=%.1fnm" : "峰值波长:λp=%.1fnm  半宽度:Δλd=%.1fnm",
                    double(d.m_fPeakWL), double(d.m_fHW)));
        step(u);
        put(RaLine(d, false));
        step(u);
        // m_fRi counts from 0, so R1 is element 0. This row shows R1 to R7 and the next R8 to R15,
        // which needs 15 elements. The %-2d pads one-digit numbers, so that "R8 =" is as long as
        // "R10=".
        for (int k = 0; k < 7; ++k) put(FormatC("R%-2d=%.0f", k + 1, double(d.m_fRi[k])), x0 + k * (r - x0) / 8);
        step(u);
        for (int k = 0; k < 8; ++k) put(FormatC("R%-2d=%.0f", k + 8, double(d.m_fRi[k + 7])), x0 + k * (r - x0) / 8);
        step(u);
    } else {
        dc.setFont(semi);
        put(FormatC(g_bEnglish ? "Peak WL:Lp=%.1fnm  HWL:Lhd=%.1fnm" : "峰值波长:λp=%.1fnm  半宽度:Δλd=%.1fnm",
                    double(d.m_fPeakWL), double(d.m_fHW)));
        step(u);
    }
    // A section: its heading in bold, then its lines in the semibold font.
    auto section = [&](const char* zh, const char* en) {
        step(0.6 * u);
        dc.setFont(bold);
        put(L8(zh, en));
        step(1.3 * u);
        dc.setFont(semi);
    };
    if (d.m_bPhValid) {
        section("光度&辐射度参数", "Photometric & Radiometric Quantities");
        put(ReportPhotometricLine(d, a.listType, 4));
        step(u);
        if (g_bPhotonColumns) {
            put(PhotonLine(d, a.listType, true));
            step(u);
        }
        // Printed only when the measured range starts below 300 nm; a start at exactly 300 leaves
        // the line out. It also depends on valid photometric data, being part of that section.
        if (d.m_fSpect1 < 300.0f) {
            put(UvLine(d));
            step(u);
        }
    }
    if (d.m_bElecValid) {
        section("电参数", "Electrical parameters");
        put(ElectricalLine(d));
        step(u);
    }
    // Depends on the two texts alone, not on the colour flag, so a grade or zone is printed here
    // even when the colour block is absent.
    if (!a.grade.empty() || !a.zone.empty()) {
        step(0.3 * u);
        dc.setFont(semi);
        put(ReportGradeLine(a.grade, a.zone));
        step(u);
    }
    step(u);
    dc.setFont(italic);
    put(StatusLine(d));
    step(u);
    put(ModeLine(d, texts.haveLedTmpCtrl));
}
