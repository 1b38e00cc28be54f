// The printed curve report: heading, three curves a page, test information.
#include <QPainter>

#include "AppGlobals.h"
#include "CurvePaint.h"
#include "curves/CurveDraw.h"
#include "ColorStandard.h"
#include "platform/textfile.h"

using namespace curves::paint;
using platform::FormatC;

namespace {

// Lays out either kind of report page; the Record type selects the DrawCurve overload. With a
// height of 1000, T is 25 and D is 750, so the curves start 205, 455 and 705 below t and are 237
// high, which leaves a gap of 13 between them.
template <class Record>
void DrawThreeCurves(const Record& d, QPainter& dc, int l, int t, int r, int b, const int types[3], int markIndex,
                     const char* titleZh) {
    Guard guard(dc);
    const int T = (b - t) / 40;
    UseFont(dc, T, 700);
    Put(dc, l + (r - l) / 2, t + 4 * T, Lang(titleZh, "Test Curves Report"), Qt::black, orva::TextAlign::Center);
    const int M = (r - l) / 20;
    const int D = b - t - 10 * T;
    for (int k = 0; k < 3; ++k) {
        // A skipped slot leaves its third blank; the other curves keep their places.
        if (types[k] == curvetype::kEmptySlot) continue;
        const int top = t + 8 * T + int((k + 0.02) * D / 3);
        DrawCurve(d, dc, l + M, top, r - M, top + int(0.3166667 * D), types[k], markIndex, 1);
    }
}

}  // namespace

void DrawPageFrame(QPainter& dc, int l, int t, int r, int b, int page, int pages, int showLogo, int logoSide,
                   int showPageNumber, IImageObject* logo) {
    Guard guard(dc);
    const Metrics m = UseFont(dc, -((b - t) / 52), 600);
    Put(dc, l + 4 * m.C, t - m.L, Lang("澄栖(OSTRELIN)Orvalux光色电测试报告", "OSTRELIN Orvalux Test Report"), Qt::black);
    if (showPageNumber)
        Put(dc, r - 20 * m.C, t - m.L, FormatC(g_bEnglish ? "%d Of %d " : "第 %d 页  共 %d 页", page, pages), Qt::black);
    dc.setPen(QPen(Qt::black, 3));
    dc.drawLine(l, t, r, t);
    if (showLogo) {
        // The logo takes a quarter of the width at a ratio of 370 to 125, so a W of 740 gives an L
        // of 250.
        const int W = (r - l) / 4, L = 125 * W / 370;
        // Puts the logo's lower edge one and a half lines above the rule, half a line clear of the
        // heading text.
        const int y0 = t - 125 * W / 370 - 3 * m.L / 2;
        const int x = logoSide == 0 ? l : r - W;
        // Without a picture only the white band is drawn.
        if (logo && logo->IsLoaded()) logo->Draw(&dc, x, y0, W, L, 0, 0);
        // Filled after the picture, so the band covers the top half line of the logo.
        dc.fillRect(x, y0, W, m.L / 2, Qt::white);
    }
}

void DrawReportPage(const CCurrVsLData& d, QPainter& dc, int l, int t, int r, int b, const int types[3],
                    int markIndex) {
    DrawThreeCurves(d, dc, l, t, r, b, types, markIndex, "光 电 特 性 曲 线 测 试 报 告");
}

void DrawReportPage(const CCurrVsTData& d, QPainter& dc, int l, int t, int r, int b, const int types[3],
                    int markIndex) {
    DrawThreeCurves(d, dc, l, t, r, b, types, markIndex, "时 间 变 化 曲 线 测 试 报 告");
}

void DrawTestInfo(const CCurveRecordBase& d, QPainter& dc, int l, int t, int r, int b) {
    Guard guard(dc);
    const Metrics m = UseFont(dc, -((b - t) / 58), 600);
    const int x1 = l + 4 * m.C, x2 = l + (r - l) / 2;
    // Each format must hold exactly one %s for the value; a literal percent sign is written %%.
    // Row 0 starts half a line below the rectangle.
    auto put = [&](int x, int row, const char* zh, const char* en, const std::string& value) {
        Put(dc, x, b + m.L / 2 + row * m.L, FormatC(g_bEnglish ? en : zh, value.c_str()), Qt::black);
    };
    put(x1, 0, "产品型号:%s", "Model:%s", d.m_strModel);
    put(x2, 0, "产品编号:%s", "Number:%s", d.m_strNumber);
    put(x1, 1, "测试人员:%s", "Tester:%s", d.m_strTester);
    put(x2, 1, "测试日期:%s", "Date:%s", d.m_strDate);
    put(x1, 2, "环境温度:%s℃", "Temperature:%sDeg", d.m_strTemperature);
    put(x2, 2, "环境湿度:%s%%", "Humidity:%s%%", d.m_strHumidity);
    put(x1, 3, "制造厂商:%s", "Manufactory:%s", d.m_strMaker);
    put(x2, 3, "备    注:%s", "Remarks:%s", d.m_strRemark);
    dc.setPen(QPen(Qt::black, 2));
    dc.drawLine(l, b, r, b);
}

void ReportPageTypes(const int* list, int count, int page, int types[3]) {
    for (int k = 0; k < 3; ++k) {
        // For a list of 7, page 3 asks for entries 6, 7 and 8 and gets one curve and two empty
        // slots; a page below 1 gives negative indices and stays empty.
        const int i = 3 * (page - 1) + k;
        types[k] = i >= 0 && i < count ? list[i] : curvetype::kEmptySlot;
    }
}
