// The one-page report: picture, title, sample and test-condition tables, the
// spectrum with its diagram, the colour, photometric and electrical values
// and the company footer, all on the whole page.
#include <QFontMetrics>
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

// The rectangle gives only the page's size; positions count from the painter's origin, which must
// therefore be the page's top left corner. The upper part, down to the charts, has fixed places,
// and from there a running y moves down over the blocks that are present.
void DrawReport(const CSpecData& d, QPainter& dc, const ReportArgs& a) {
    if (!d.m_bSpecValid) return;
    PainterGuard guard(dc);
    const ReportTexts& texts = TextsOf(a);
    const int W = a.right - a.left, H = a.bottom - a.top;
    const QString arial = QStringLiteral("Arial");
    const QFont A = orva::PinnedFont(arial, H / 55, 700);
    const QFont B = orva::PinnedFont(arial, H / 70, 500);
    const QFont Y = orva::PinnedFont(arial, H / 70, 600);  // the Greek letters
    const QFont F = orva::PinnedFont(arial, H / 85, 500);
    QFont S = orva::PinnedFont(arial, H / 70, 500);
    S.setItalic(true);
    // u and c are fiftieths of the height and the width, and q is the line pitch of the tables. A
    // height of 1000 gives u = 20 and q = 18.
    const double u = H / 50.0, c = W / 50.0;
    const int q = Trunc(0.9 * u);
    dc.setPen(Qt::black);
    dc.setBackgroundMode(Qt::TransparentMode);

    // The picture at the top right; a missing one leaves only the blank band.
    const int px0 = Trunc(W - W / 6 - 3 * c), px1 = Trunc(W - 2 * c), py = Trunc(2 * u);
    // One place serves two pictures: the logo switch picks the logo at 3 units of height,
    // otherwise the company picture gets 5.
    IImageObject* picture = texts.printLogo ? texts.logo : texts.companyPicture;
    const int ph = Trunc((texts.printLogo ? 3 : 5) * u);
    if (picture && picture->IsLoaded()) picture->Draw(&dc, px0, py, px1 - px0, ph, 0, 0);
    // Drawn after the picture, so it covers the picture's top unit: at a height of 1000 it runs
    // from 40 to 60.
    dc.fillRect(px0, py, px1 - px0, Trunc(3 * u) - py, Qt::white);

    const int titleY = Trunc(u) + Trunc(3.5 * u);
    dc.setFont(A);
    const std::string title = g_bEnglish ? (d.m_iLamp ? "Phosphor Test Report" : "Spectrum Test Report")
                                         : (d.m_iLamp ? "荧 光 粉 光 谱 测 试 报 告" : "光 源 光 谱 测 试 报 告");
    Put(dc, W / 2, titleY, title, TextAlign::Center);

    dc.setFont(B);
    const int A1 = Trunc(4 * c), V1 = Trunc(11 * c), A2 = Trunc(W / 2 + 4 * c), V2 = Trunc(W / 2 + 11 * c);
    // An empty first label leaves the left half of the row blank, value included; the sensitivity
    // row relies on this.
    auto row = [&](int y, const std::string& l1, const std::string& v1, const std::string& l2, const std::string& v2) {
        if (!l1.empty()) Put(dc, A1, y, l1);
        if (!l1.empty()) Put(dc, V1, y, v1);
        Put(dc, A2, y, l2);
        Put(dc, V2, y, v2);
    };
    auto value = [](const std::string& s) { return ": " + s; };
    const int r1 = titleY + 4 * q;
    row(r1, L8("样品名称", "Sample"), value(d.m_strSampleName), L8("测试日期", "Date"), value(d.m_strDate));
    row(r1 + q, L8("样品型号", "Specification"), value(d.m_strModel), L8("样品状态", "Sam. Status"),
        value(d.m_strSampleState));
    // The inspection wording exists only in Chinese; the English label is the same for every
    // nType.
    row(r1 + 2 * q, L8(texts.nType == 1 ? "检验编号" : "样品编号", "Sample No."), value(d.m_strNumber),
        L8("测试仪器", "Instrument"), value("Orvalux(OSTRELIN)"));
    const int r4 = r1 + 3 * q;
    row(r4, L8("制造厂商", "Manufacturer"), value(d.m_strFactory), L8("测试人员", "Test by"), value(d.m_strTester));

    dc.setFont(A);
    Put(dc, A1, r4 + 2 * q, L8("测试条件", "Test Condition"));
    dc.setFont(B);
    const int c1 = r4 + 3 * q;
    row(c1, L8("环境温度", "Temprature"), FormatC(": %sDeg", d.m_strT.c_str()), L8("环境湿度", "RH"),
        FormatC(": %s%%", d.m_strH.c_str()));
    row(c1 + q, L8("测试范围", "WL Range"), FormatC(": %.0fnm-%.0fnm", double(d.m_fSpect1), double(d.m_fSpect2)),
        L8("峰值IP", "IP"), FormatC(": %.0f (%.0f%%)", double(d.m_fPeakAD), PeakPercent(d)));
    row(c1 + 2 * q, L8("测量模式", "Test Mode"), value(ModeName(d)), L8("积分时间", "T"),
        FormatC(": %.0f ms", double(d.m_fIntTime)));
    const int c4 = c1 + 3 * q;
    row(c4, {}, {}, L8("灵敏度", "Delicacy"), value(d.m_iBin ? L8("低", "Low") : L8("高", "High")));

    dc.setFont(A);
    Put(dc, A1, c4 + 2 * q, L8("光谱参数", "Spectrum"));
    // The boxes meet at 30c: with a width of 1000 the spectrum runs from 80 to 600 and the diagram
    // from 600 to 920. Their common bottom sB is also where the captions start.
    const int sT = c4 + 2 * q + Trunc(1.2 * u), sB = sT + 12 * q;
    DrawSpectrumBox(d, dc, Trunc(4 * c), sT, Trunc(30 * c), sB, a.listType);
    if (d.m_bColorValid) DrawDiagramBox(d, dc, Trunc(30 * c), sT, Trunc(W - 4 * c), sB, a);
    dc.setPen(Qt::black);
    dc.setFont(B);
    Put(dc, Trunc(4 * c), sB, L8("光谱分布", "Spectral Distribution"));
    Put(dc, Trunc(W - 4 * c), sB, L8("CIE1931色品图", "CIE1931 Chromaticity Diagram"), TextAlign::Right);

    int y = sB + Trunc(1.5 * u);
    auto step = [&](double by) { y = Trunc(y + by); };
    // The letters of an English line go into the blanks before `mark` (its
    // n-th occurrence): they end where the line's own text resumes, wherever
    // the line's font puts that.
    auto greekBefore = [&](const std::string& line, const char* mark, int n, const char* text) {
        // Finds the n-th occurrence of the mark: n = 1 keeps the first hit, n = 2 searches once
        // more behind it. If there are too few, nothing is drawn.
        size_t at = line.find(mark);
        while (at != std::string::npos && --n > 0) at = line.find(mark, at + 1);
        if (at == std::string::npos) return;
        // The metrics are tied to the painter's device, so the widths hold at the resolution of
        // the printer or recorder and not that of the screen.
        const QFontMetrics fb(B, dc.device()), fy(Y, dc.device());
        // The text before the mark is measured in B, the font the line was printed in, and the
        // Greek text is set to end there. If the prefix is 200 wide and the letter 12, the letter
        // starts at A1 + 188.
        const int end = A1 + fb.horizontalAdvance(QString::fromStdString(line.substr(0, at)));
        dc.setFont(Y);
        Put(dc, end - fy.horizontalAdvance(QString::fromUtf8(text)), y, text);
        // The lines that follow expect B to be still selected.
        dc.setFont(B);
    };
    if (d.m_bColorValid) {
        dc.setFont(A);
        Put(dc, A1, y, L8("CIE颜色参数", "Colorimetric Quantities"));
        dc.setFont(B);
        step(u);
        Put(dc, A1, y,
            FormatC(g_bEnglish ? "Chromaticity Coordinate: x = %.4f y = %.4f / u' = %.4f v' = %.4f"
                               : "色品坐标: x = %.4f y = %.4f / u' = %.4f v' = %.4f",
                    double(d.m_fx), double(d.m_fy), double(d.m_fu), double(d.m_fv)) +
                DuvText(d.m_fdC));
        step(u);
        // The colour line by the range of the colour temperature.
        const double tc = d.m_fCCT;
        // Both limits are exclusive: 5000 K gives 0, exactly 100000 gives 1 and exactly 1000 gives
        // 2. A NaN fails both comparisons and also ends at 2.
        const int range = tc > 1000 && tc < 100000 ? 0 : tc >= 100000 ? 1 : 2;
        static const char* const kColourEn[3] = {
            "Tc=%6.0fK         Prcp WL:     d=%.1fnm      Purity=%.1f%%",
            "Tc>=100000K        Prcp WL:     d=%.1fnm      Purity=%.1f%%",
            "Tc <=1000K         Prcp WL:     d=%.1fnm      Purity=%.1f%%"};
        static const char* const kColourZh[3] = {
            "相关色温:Tc=%.0fK    主波长:λd=%.1fnm     色纯度:Purity=%.1f%%",
            "相关色温:Tc>=100000K    主波长:λd=%.1fnm     色纯度:Purity=%.1f%%",
            "相关色温:Tc<=1000K    主波长:λd=%.1fnm     色纯度:Purity=%.1f%%"};
        const char* fmt = (g_bEnglish ? kColourEn : kColourZh)[range];
        // Only the first format of each language has a place for the temperature, so the argument
        // list must change with the range. A format edited in one table needs the same conversions
        // in the other.
        const std::string colour = range == 0 ? FormatC(fmt, tc, double(d.m_fDomWL), double(d.m_fPur))
                                              : FormatC(fmt, double(d.m_fDomWL), double(d.m_fPur));
        Put(dc, A1, y, colour);
        if (g_bEnglish) greekBefore(colour, "d=", 1, "λ");
        step(u);
        const std::string peak =
            FormatC(g_bEnglish ? "Peak WL:    p=%3.0fnm  Half Width:    p=%.1fnm  Ratio:R=%.1f%% G=%.1f%% B=%.1f%%"
                               : "峰值波长:λp=%.0fnm  半宽度:Δλp=%.1fnm   色比:R=%.1f%% G=%.1f%% B=%.1f%%",
                    double(d.m_fPeakWL), double(d.m_fHW), double(d.m_fRedRatio), double(d.m_fGreenRatio),
                    double(d.m_fBlueRatio));
        Put(dc, A1, y, peak);
        if (g_bEnglish) {
            // The first "p=" belongs to the peak wavelength and the second to the half width.
            // Another "p=" placed earlier in the English format would shift both letters.
            greekBefore(peak, "p=", 1, "λ");
            greekBefore(peak, "p=", 2, "Δλ");
        }
        step(2 * u);
        Put(dc, A1, y, RaLine(d, true));
        step(u);
        // Columns are a tenth of the width from A1 to the page's right edge, so the eight columns
        // of the longer row end well before it.
        const int cw = (W - A1) / 10;
        for (int k = 0; k < 7; ++k) Put(dc, A1 + k * cw, y, FormatC("R%-2d=%.0f", k + 1, double(d.m_fRi[k])));
        step(u);
        for (int k = 0; k < 8; ++k) Put(dc, A1 + k * cw, y, FormatC("R%-2d=%.0f", k + 8, double(d.m_fRi[k + 7])));
        step(u);
        const std::string grade = ReportGradeLine(a.grade, a.zone);
        if (!grade.empty()) Put(dc, A1, y, grade);
        // The step is taken even without a grade line, so the blocks below keep their place.
        step(u);
    }
    // A phosphor record skips the electrical values too, as they are nested in this block. For
    // other records the heading is printed even when the photometric values are not valid.
    if (d.m_iLamp == 0) {
        step(u);
        dc.setFont(A);
        Put(dc, A1, y, L8("光度&辐射度参数", " Photometric & Radiometric Quantities"));
        step(u);
        dc.setFont(B);
        if (d.m_bPhValid) {
            Put(dc, A1, y, ReportPhotometricLine(d, a.listType, 5));
            step(u);
            if (g_bPhotonColumns) {
                Put(dc, A1, y, PhotonLine(d, a.listType, false));
                step(u);
            }
        }
        step(u);
        dc.setFont(S);
        // The dividing rule is a row of underscores, so its length follows the font and not the
        // page width.
        Put(dc, A1, y, std::string(82, '_'));
        if (d.m_bElecValid) {
            step(Trunc(0.6 * u));
            dc.setFont(A);
            Put(dc, A1, y, L8("电参数", "Electrical parameters"));
            dc.setFont(B);
            step(Trunc(1.3 * u));
            Put(dc, A1, y, ElectricalLine(d));
            step(u);
        }
    }
    dc.setFont(A);
    // The footer follows the last block instead of sitting at the page's foot, so it moves up when
    // blocks are missing.
    step(u);
    Put(dc, W / 2, y, texts.company, TextAlign::Center);
    dc.setFont(F);
    step(u);
    Put(dc, W / 2, y, texts.addr, TextAlign::Center);
}
