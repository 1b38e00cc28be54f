/*
 * Builds the text lines that the report layouts share and draws their spectrum and diagram boxes.
 * A line builder turns the record into a finished string without drawing; the layout picks font
 * and position and passes the string to Put. Language and optional parts come from global switches
 * read at each call, so these must not change while a page is being drawn. The box routines wrap
 * the chart code in a PainterGuard, so the layout can go on with its own painter settings. The
 * record stays as it was, but DrawDiagramBox may write to the caller's zone set.
 */
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppGlobals.h"
#include "CieDiagram.h"
#include "NumHelpers.h"
#include "ReportSupport.h"
#include "ResultList.h"
#include "SdcmChart.h"
#include "SpecData.h"
#include "SpectrumChart.h"
#include "WhiteZoneSet.h"
#include "ZoneDiagram.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace orva::report {

std::string L8(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

const ReportTexts& TextsOf(const ReportArgs& a) {
    // Static, so that the returned reference stays valid after the call. Texts given by the caller
    // are not copied and must outlive the drawing.
    static const ReportTexts defaults;
    return a.texts ? *a.texts : defaults;
}

void Put(QPainter& p, int x, int y, const std::string& text, orva::TextAlign align) {
    orva::TextAt(p, x, y, Q(text), align);
}

// The font has to be set before the metrics are taken, since they are read from the painter.
orva::draw::Metrics BeginText(QPainter& p, const QFont& font) {
    p.setFont(font);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    return orva::draw::FontMetricsOf(p);
}

// Full scale is m_iMaxAD - 1: a limit of 1001 and a peak of 500 give 50 percent. Limits of 1 or
// less return 0, which also avoids dividing by zero.
double PeakPercent(const CSpecData& d) {
    // A record read from an old file may carry no full scale at all.
    if (d.m_iMaxAD <= 1) return 0.0;
    return double(d.m_fPeakAD) * 100.0 / double(d.m_iMaxAD - 1);
}

std::string ModeName(const CSpecData& d) {
    if (d.m_iMode == 0) return L8("快速测试", "Fast Test");
    if (d.m_iMode == 1) return L8("精确测试", "Accuracy Test");
    return L8("典型测试:", "Typical Test:") + d.m_strMuster;
}

// Returns an empty string only when the photon switch is off. If GetFluorescenceTexts reports no
// values, the labels stay and three blanks take the place of each number. `framed` picks the
// wording of the framed layout, otherwise that of the one-page report.
std::string PhotonLine(const CSpecData& d, int listType, bool framed) {
    if (!g_bPhotonColumns) return {};
    float photon = 0, ratio = 0, eff = 0;
    const bool v = d.GetFluorescenceTexts(&photon, &ratio, &eff, listType) != 0;
    std::string line;
    if (listType == 6)
        line = framed ? L8("光量子数(umol/m2/s):", "Fmol(umol/m2/s):")
                      : L8("光量子数(umol/m2/s): ", "Flux of emitted photons(umol/m2/s): ");
    else
        line = framed ? L8("光量子数(umol/s):", "Fmol(umol/s):")
                      : L8("光量子数(umol/s)", "Flux of emitted photons(umol/s)");
    const std::string blank = "   ";
    line += v ? FormatC(framed ? "%.5g" : ":%.5g ", double(photon)) : blank;
    line += framed ? L8(" 荧光蓝光比:", " Fluo. and blue light ratio:") : L8("   荧光蓝光比:", "   Fluo. and blue light ratio:");
    line += v ? FormatSignificant(ratio, 4) : blank;
    line += framed ? L8(" 荧光效能:", " Fluorescent eff.:") : L8("   荧光效能:", "   Fluorescent eff.:");
    line += v ? FormatSignificant(eff, 4) : blank;
    return line;
}

}  // namespace orva::report

using orva::report::L8;

// Joins up to three parts: the photometric value (needs valid colour), the radiometric value or
// remark for the list type (only when m_iLamp is 0), and the scotopic values. D is the number of
// significant digits; the framed layout passes 4 and the one-page report 5.
std::string ReportPhotometricLine(const CSpecData& d, int listType, int D) {
    if (!d.m_bPhValid) return {};
    std::string line;
    std::string unit;
    const std::string name = GetPhotoQuantityName(d.m_iLamp, listType, &unit, 1);
    if (d.m_bColorValid) line = FormatC("%s  = %s %s", name.c_str(), FormatSignificant(d.m_fPh, D).c_str(), unit.c_str());
    // A radiometric value of exactly 1 is still shown in the thousandth unit.
    auto radiant = [&](int code, const char* bigUnit) {
        // Values above 1 are printed in bigUnit, others times 1000 in the unit that belongs to the
        // quantity's name: 2.5 stays 2.5, while 0.0125 becomes 12.5.
        std::string u;
        const std::string n = GetPhotoQuantityName(0, code, &u, 1);
        if (d.m_fRad > 1.0f)
            line += FormatC("  %s  = %s %s", n.c_str(), FormatSignificant(d.m_fRad, D).c_str(), bigUnit);
        else
            line += FormatC("  %s  = %s %s", n.c_str(), FormatSignificant(d.m_fRad * 1000.0f, D).c_str(), u.c_str());
    };
    if (d.m_iLamp == 0) {
        switch (listType) {
            case 1:
            case 4:
                radiant(4, "W/sr");
                // The distance is compared exactly with the float constants, so only 0.316f and
                // 0.1f get the CIE condition. A distance of 0.3161 falls through and, with valid
                // colour, is printed as (0.316m).
                if (d.m_fDistance == 0.316f)
                    line += L8(" ( CIE A 条件)", " ( CIE A )");
                else if (d.m_fDistance == 0.1f)
                    line += L8(" ( CIE B 条件)", " ( CIE B )");
                else if (d.m_bColorValid)
                    line += FormatC(" (%.3fm)", double(d.m_fDistance));
                break;
            // Illuminance uses quantity code 7 and prints m_fRad unscaled, without the change of
            // unit that `radiant` makes.
            case 6: {
                std::string u;
                const std::string n = GetPhotoQuantityName(0, 7, &u, 1);
                line += FormatC("  %s  = %s %s", n.c_str(), FormatSignificant(d.m_fRad, D).c_str(), u.c_str());
                break;
            }
            case 2:
                line += L8(" (视场角:", " (AngleView:") + d.m_strAngle + L8(" 度)", " Deg)");
                break;
            case 0:
                if (d.m_bElecValid && d.m_bColorValid) {
                    // 800 lm at 10 W gives 80.00 lm/W. Zero or negative power prints 0.00 instead
                    // of dividing.
                    const double eff = d.m_fP > 0 ? double(d.m_fPh) / double(d.m_fP) : 0.0;
                    line += FormatC(g_bEnglish ? "   Eff. : %.2f lm/W" : "   光效 : %.2f lm/W", eff);
                }
                radiant(3, "W");
                break;
            default:
                break;
        }
    }
    float scotopic = 0, ratio = 0;
    // Applies to flux and illuminance, whatever m_iLamp is. GetScotopic comes last in the
    // condition, so it runs only when the line is wanted, and a zero return leaves the part out.
    if (g_bPrintScotopic && (listType == 0 || listType == 6) && d.GetScotopic(&scotopic, &ratio))
        line += FormatC(g_bEnglish ? " Scotopic:%.5g S/P:%.5g" : " 暗视觉:%.5g S/P:%.5g", double(scotopic), double(ratio));
    return line;
}

std::string ReportGradeLine(const std::string& grade, const std::string& zone) {
    if (!grade.empty() && !zone.empty())
        return FormatC(g_bEnglish ? "LEVEL:%s        WHITE:%s" : "分级:%s        白光分类:%s", grade.c_str(), zone.c_str());
    if (!grade.empty()) return L8("分级:", "LEVEL:") + grade;
    if (!zone.empty()) return L8("白光分类:", "WHITE:") + zone;
    return {};
}

std::string DuvText(float duv) {
    // The C library may write two or three exponent digits; the report keeps
    // exactly two (and never cuts one of two, as a blind "-00" edit would).
    const std::string t = FormatC("%.2e", double(duv));
    // For "1.23e-003" the e is at index 4: the first six characters "1.23e-" are kept, atoi reads
    // 3, and the result ends in "1.23e-03". Texts without an exponent, such as inf or nan, are
    // wrapped unchanged.
    const size_t e = t.find_first_of("eE");
    if (e == std::string::npos || e + 2 >= t.size()) return " (duv=" + t + ")";
    const int exponent = std::atoi(t.c_str() + e + 2);
    return " (duv=" + t.substr(0, e + 2) + FormatC("%02d", exponent) + ")";
}

namespace orva::report {

std::string UvLine(const CSpecData& d) {
    return "Kuv= " + FormatSignificant(d.m_fUVC, 4) + "  " + "K1= " + FormatSignificant(d.m_fUVB, 4) + "  " +
           "K2= " + FormatSignificant(d.m_fUVA, 4);
}

std::string ElectricalLine(const CSpecData& d) {
    return FormatC(g_bEnglish ? "V = %s V     I = %s A    P = %s W PF = %s"
                              : "电压 V = %s V 电流 I = %s A 功率 P = %s W 功率因数 PF = %s",
                   FormatSignificant(d.m_fU, 4).c_str(), FormatSignificant(d.m_fI, 4).c_str(),
                   FormatSignificant(d.m_fP, 4).c_str(), FormatSignificant(d.m_fPF, 4).c_str());
}

std::string StatusLine(const CSpecData& d) {
    return FormatC(g_bEnglish ? "Status:  Integral T = %.0f ms  Ip = %.0f (%.0f%%)"
                              : "仪器状态:  积分时间 T = %.0f ms  Ip = %.0f (%.0f%%)",
                   double(d.m_fIntTime), double(d.m_fPeakAD), PeakPercent(d));
}

// Modes 0 and 1 have fixed names; any other value counts as a typical test and shows m_strMuster.
// The leading blanks indent the line below the status line.
std::string ModeLine(const CSpecData& d, int haveLedTmpCtrl) {
    std::string line;
    if (g_bEnglish) {
        line = "           Test Mode: ";
        line += d.m_iMode == 0 ? "Fast Test" : d.m_iMode == 1 ? "Accuracy Test" : "Typical Test:" + d.m_strMuster;
        line += d.m_iBin ? "; Delicacy = Low" : "; Delicacy = High";
        line += d.m_bCoolOn ? "; Tecool: ON" : "; Tecool: OFF";
        // The fixture temperature needs the flag to be exactly 1 and a reading of at least -50:
        // -50.00 is printed, -50.01 is left out. The Chinese branch must keep the same limit.
        if (haveLedTmpCtrl == 1 && d.m_fLEDT >= -50.0f) line += FormatC("; LED TMP:%.2f deg", double(d.m_fLEDT));
    } else {
        line = "          测量模式: ";
        line += d.m_iMode == 0 ? "快速测试 " : d.m_iMode == 1 ? "精确测试 " : "典型测试 : " + d.m_strMuster;
        line += d.m_iBin ? "; 灵敏度 = 低" : "; 灵敏度 = 高";
        line += d.m_bCoolOn ? "; 制冷：开" : "; 制冷：关";
        if (haveLedTmpCtrl == 1 && d.m_fLEDT >= -50.0f) line += FormatC("; 夹具温度: %.2f 度", double(d.m_fLEDT));
    }
    return line;
}

// `spaced` selects the one-page wording with blanks around the equals signs. With g_bShowCRI on,
// the mean from GetCriMean is added, so each format then takes two numbers instead of one.
std::string RaLine(const CSpecData& d, bool spaced) {
    if (g_bShowCRI)
        return FormatC(spaced ? (g_bEnglish ? "Render Index: Ra = %.1f   CRI = %.1f" : "显色指数: Ra = %.1f   CRI = %.1f")
                              : (g_bEnglish ? "Render Index:Ra=%.1f CRI=%.1f" : "显色指数:Ra=%.1f CRI=%.1f"),
                       double(d.m_fRa), double(GetCriMean(d)));
    return FormatC(spaced ? (g_bEnglish ? "Render Index: Ra = %.1f" : "显色指数: Ra = %.1f")
                          : (g_bEnglish ? "Render Index:Ra=%.1f" : "显色指数:Ra=%.1f"),
                   double(d.m_fRa));
}

void DrawSpectrumBox(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom, int listType) {
    // The chart fills in a record's range when it holds no values; it works on
    // a copy so that printing leaves the result as it was.
    CSpecData copy(d);
    // A cursor of its own, with the display switched off, keeps the printed chart independent of
    // any cursor the program shows on screen.
    ChartCursor cursor;
    cursor.m_bShowCur = 0;
    cursor.m_iDrawType = 1;
    PainterGuard guard(p);
    DrawSpectrum(copy, p, left, top, right, bottom, &cursor, QString(), 1, 1, listType);
}

// Values 0 to 2 pick a standard diagram, each fed with the coordinates it plots: u and v for CIE
// 1976, x and y for the others. Any other value means the zone diagram, and without a zone set the
// box stays empty.
void DrawDiagramBox(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom, const ReportArgs& a) {
    PainterGuard guard(p);
    switch (a.diagram) {
        case 0: DrawCIE1931Diagram(p, left, top, right, bottom, d.m_fx, d.m_fy, d.m_fCCT); break;
        case 1: DrawCIE1976Diagram(p, left, top, right, bottom, d.m_fu, d.m_fv, d.m_fCCT); break;
        case 2: DrawSDCMDiagram(p, left, top, right, bottom, d.m_fx, d.m_fy, a.sdcmStd, a.sdcm1, a.sdcm2); break;
        default:
            if (a.zones) {
                // The arguments are const, but the set they point to is not: the caller's set
                // keeps this point after the drawing.
                a.zones->m_fCurX = d.m_fx;
                a.zones->m_fCurY = d.m_fy;
                DrawWhiteZoneDiagram(*a.zones, p, left, top, right, bottom, -1, 1);
            }
            break;
    }
}

}  // namespace orva::report
