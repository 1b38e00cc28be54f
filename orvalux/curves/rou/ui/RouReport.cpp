// The printed reflectance/transmittance report.
#include "RouReport.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdio>
#include <string>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "NumHelpers.h"
#include "RouData.h"
#include "RouDraw.h"
#include "SpecEngine.h"
#include "RouDrawSupport.h"
#include "ReportPrint.h"
#include "ui/DrawText.h"

using rou_draw::Fmt;
using rou_draw::Text;

namespace {
const char* L(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

}  // namespace

// Draws the heading above top and the rule on it; the body below is left to the other report
// functions. Text size is 1/52 of the rectangle's height, so the caller needs free space above top
// for the text line and the logo.
void DrawPageFrame(QPainter& p, int left, int top, int right, int bottom, int page, int pages, int showLogo,
                   int logoSide, int showPageText, const ReportTexts& texts) {
    p.save();
    const QFont font = orva::PinnedFont("Courier New", (bottom - top) / 52, 600);
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    const int t = fm.height() + fm.leading(), w = fm.averageCharWidth();
    Text(p, left + 4 * w, top - t, QString::fromStdString(g_bEnglish ? texts.titleE : texts.titleC), Qt::black);
    if (showPageText) Text(p, right - 20 * w, top - t, Fmt(L("第 %d 页  共 %d 页", "%d Of %d "), page, pages), Qt::black);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(left, top, right, top);
    if (showLogo) {
        // Here L is the logo's width and hides the helper L(). The logo keeps a 370:125 shape: a
        // rectangle 1480 wide gives 370 by 125, with its lower edge one and a half text lines
        // above the rule.
        const int L = (right - left) / 4, H = L * 125 / 370;
        const int y = top + (L * -125) / 370 - 3 * t / 2;
        const int x = logoSide == 0 ? left : right - L;
        if (texts.logo && texts.logo->IsLoaded()) texts.logo->Draw(&p, x, y, L, H, 0, 0);
        // Painted after the picture, so the band covers its topmost half text line.
        p.fillRect(x, y, L, t / 2, Qt::white);
    }
    p.restore();
}

// Marks the point from the x, y and cct arguments; the record itself is not read. Without a loaded
// picture the frame, texts and cross are still drawn.
void DrawCIE1931Diagram(const CRouData&, QPainter& p, int left, int top, int right, int bottom, float x, float y,
                        float cct) {
    p.save();
    const int W = right - left, H = bottom - top;
    if (g_ColorStandard.m_Pic1931 && g_ColorStandard.m_Pic1931->IsLoaded())
        g_ColorStandard.m_Pic1931->Draw(&p, left, top, W, H, 0, 0);
    const QPen frame(Qt::black, 3);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(left, top, W, H);
    p.setFont(orva::PinnedFont("Courier New", H / 20, 800));
    // Opaque only for this caption, so the picture does not show through behind it.
    p.setBackgroundMode(Qt::OpaqueMode);
    Text(p, left, top + H / 150, "CIE1931 OSTRELIN", Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    // The plot area inside the picture, as fractions of its size; the 0.5 rounds to the nearest
    // pixel. At left 0, top 0 and 1000 by 1000 it is X 69..965 and Y 25..917.
    const int X0 = static_cast<int>(0.06896552 * W + left + 0.5), X1 = static_cast<int>(right - 0.03508772 * W + 0.5);
    const int Y0 = static_cast<int>(0.025 * H + top + 0.5), Y1 = static_cast<int>(bottom - 0.083333336 * H + 0.5);
    Text(p, X1 - (X1 - X0) / 20, Y0 + (Y1 - Y0) / 20, Fmt("x = %.4f y = %.4f", x, y), Qt::white,
         orva::TextAlign::Right);
    Text(p, X1 - (X1 - X0) / 10, Y0 + (Y1 - Y0) / 8, QString::fromStdString(RouTcText(cct)), Qt::white,
         orva::TextAlign::Right);
    const int half = (X1 - X0) / 30;
    // The factors 1.25 and 1.1111 spread x over 0..0.8 and y over 0..0.9 of the plot area. With
    // the bounds 69..965 and 25..917, (0.4, 0.45) lands at (517, 471).
    const int cx = static_cast<int>((X1 - X0) * x * 1.25 + X0 + 0.5);
    const int cy = static_cast<int>(Y1 - (Y1 - Y0) * y * 1.1111112 + 0.5);
    p.setPen(frame);
    p.drawLine(cx - half, cy, cx + half, cy);
    p.drawLine(cx, cy - half, cx, cy + half);
    p.restore();
}

void DrawTestInfo(const CRouData& r, QPainter& p, int left, int top, int right, int bottom,
                  int numberIsInspection) {
    p.save();
    const QFont font = orva::PinnedFont("Courier New", (bottom - top) / 58, 600);
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    const int t = fm.height() + fm.leading(), w = fm.averageCharWidth();
    const int lx = left + 4 * w, rx = (left + right) / 2;
    const int rows[4] = {bottom + t / 2, bottom + t, bottom + 2 * t, bottom + 3 * t};
    // Returns a pointer into the record's own string, valid because the record outlives each Fmt
    // call.
    auto s = [](const std::string& v) { return v.c_str(); };
    // The option changes only the Chinese label; English prints "Number" either way.
    const char* number = g_bEnglish ? "Number:%s" : numberIsInspection == 1 ? "检验编号:%s" : "产品编号:%s";
    Text(p, lx, rows[0], Fmt(L("产品型号:%s", "Model:%s"), s(r.m_strModel)), Qt::black);
    Text(p, rx, rows[0], Fmt(number, s(r.m_strNumber)), Qt::black);
    Text(p, lx, rows[1], Fmt(L("测试人员:%s", "Tester:%s"), s(r.m_strTester)), Qt::black);
    Text(p, rx, rows[1], Fmt(L("测试日期:%s", "Date:%s"), s(r.m_strDate)), Qt::black);
    Text(p, lx, rows[2], Fmt(L("环境温度:%s℃", "Temperature:%sDeg"), s(r.m_strTemperature)), Qt::black);
    Text(p, rx, rows[2], Fmt(L("环境湿度:%s%%", "Humidity:%s%%"), s(r.m_strHumidity)), Qt::black);
    Text(p, lx, rows[3], Fmt(L("制造厂商:%s", "Manufactory:%s"), s(r.m_strMaker)), Qt::black);
    Text(p, rx, rows[3], Fmt(L("备    注:%s", "Remarks:%s"), s(r.m_strRemark)), Qt::black);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(left, bottom, right, bottom);
    p.restore();
}

// Lays out the page from top to bottom in units of c (1/40 of the width) and row (1/40 of the
// height). The record is not const because its kind is switched for the charts and put back
// afterwards.
int DrawReportPage(CRouData& r, QPainter& p, int left, int top, int right, int bottom) {
    if (!r.m_bHaveData) return 0;
    p.save();
    const int W = right - left, H = bottom - top, c = W / 40, row = H / 40;
    const QFont A = orva::PinnedFont("Courier New", H / 40, 700);
    const QFont B = orva::PinnedFont("Courier New", H / 57, 600);
    QFont C = orva::PinnedFont("Courier New", H / 60, 600);
    C.setItalic(true);
    p.setFont(A);
    const char* title = g_bEnglish ? "Spectrum Test Report"
                        : r.m_iTestType == 1 ? "透 射 率 测 试 报 告"
                                             : "反 射 率 测 试 报 告";
    Text(p, left + W / 2, top + 4 * row, QString::fromUtf8(title), Qt::black, orva::TextAlign::Center);

    const int kind = r.m_iKind;
    // DrawCurve chooses its values by m_iKind, so a spectrum record is shown here as transmittance
    // or reflectance, by the engine's mode. Other kinds are drawn as they are.
    if (r.m_iKind == 3) r.m_iKind = g_SpecEngine.m_bTransmit ? 2 : 1;
    RouChartView none;
    const int chartBottom = top + 7 * row + 13 * c;
    DrawCurve(r, p, left + W / 30, top + 7 * row, right - W / 30, chartBottom, &none, QString(), 1);
    // The second chart shows the spectrum; its right edge is the diagram's left edge. For W =
    // 2000, c is 50, so the diagram is 700 wide and both are 750 high.
    r.m_iKind = 3;
    DrawCurve(r, p, left + W / 30, chartBottom + c, right - W / 30 - 14 * c, chartBottom + 16 * c, &none, QString(), 1);
    // Restored at once, so the caller keeps the kind it passed in.
    r.m_iKind = kind;
    DrawCIE1931Diagram(r, p, right - W / 30 - 14 * c, chartBottom + c, right - W / 30, chartBottom + 16 * c, r.m_fX,
                       r.m_fY, r.m_fCCT);

    const int x = left + c;
    int y = chartBottom + 16 * c + row;
    const QString lamp = QString::fromStdString(g_strLampName);
    p.setFont(A);
    Text(p, x, y,
         g_bEnglish ? "Color Parameters:(Standard Lamp" + lamp + ")"
                    : QString::fromUtf8("颜色参数:(在标准") + lamp + QString::fromUtf8("光源下)"),
         Qt::black);
    y += static_cast<int>(1.3 * row);
    p.setFont(B);
    Text(p, x, y,
         Fmt(L("色品坐标:x=%.4f  y=%.4f/u'=%.4f v'=%.4f", "Chromaticity Coordinate:x=%.4f  y=%.4f/u'=%.4f v'=%.4f"),
             r.m_fX, r.m_fY, r.m_fU, r.m_fV),
         Qt::black);
    y += 2 * row;
    p.setFont(A);
    // The wording follows m_iTestType, as the page title does, not the kind switched above.
    const char* ratio = r.m_iTestType == 1 ? L("透射率: %.3f", "Transmittance: %.3f") : L("反射率: %.3f", "Reflectance: %.3f");
    Text(p, x, y, Fmt(ratio, r.m_fLumRatio), Qt::black);
    int status = y + 2 * row;
    if (r.m_bHaveElec) {
        // Named strings keep the c_str() pointers valid until Fmt has used them.
        const std::string u = FormatSignificant(r.m_fVoltage, 4), i = FormatSignificant(r.m_fCurrent, 4),
                          pw = FormatSignificant(r.m_fPower, 4), pf = FormatSignificant(r.m_fPF, 4);
        Text(p, x, y + row,
             Fmt(L("电压 V = %s V 电流 I = %s A 功率 P = %s W 功率因数 PF = %s", "V = %s V     I = %s A    P = %s W PF = %s"),
                 u.c_str(), i.c_str(), pw.c_str(), pf.c_str()),
             Qt::black);
        // The status line moves down one row to make room for the electrical values.
        status = y + 3 * row;
    }
    p.setFont(C);
    // Same scale as PeakText: maxAD - 1, at least 1, so a zero maximum cannot divide by zero.
    const float full = static_cast<float>(r.m_iMaxAD - 1 > 0 ? r.m_iMaxAD - 1 : 1);
    Text(p, x, status,
         Fmt(L("仪器状态:  积分时间 T = %.0f ms  Ip = %.0f (%.0f%%)", "Status:  Integral T = %.0f ms  Ip = %.0f (%.0f%%)"),
             r.m_fIntTime, r.m_fPeakCount, r.m_fPeakCount * 100 / full),
         Qt::black);
    p.restore();
    return 1;
}
