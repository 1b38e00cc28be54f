/*
 * Draws a one-page test report with a painter, for paper or any other device. Positions are
 * multiples of a grid unit taken from the page size, so the layout scales with the page. The
 * maxima are computed here from the global sample arrays, while the rise and steady times arrive
 * as finished text from the chart. The plot draws itself into the upper part, and the rows below
 * move down when temperature or electrical values are shown. The painter and the plot's background
 * are put back afterwards.
 */
#include "TestReport.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <string>

#include "CChartStatic.h"
#include "CPlotDisplay.h"
#include "TalvexUi.h"
#include "talvex/Judgement.h"
#include "talvex/LMDoc.h"
#include "talvex/NumberFormat.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

enum class Align { Left, Right, Centre };

// A line of text whose top is at y, anchored at x as GDI-style text output.
void TextAt(QPainter& p, int x, int y, const QString& text, Align align) {
    // Metrics are taken for the painter's device, so widths match its resolution rather than the
    // screen's. drawText expects a baseline, hence the added ascent. Centred text 100 wide at x =
    // 400 starts at 350.
    const QFontMetrics fm(p.font(), p.device());
    const int w = fm.horizontalAdvance(text);
    const int left = align == Align::Left ? x : align == Align::Right ? x - w : x - w / 2;
    p.drawText(QPoint(left, y + fm.ascent()), text);
}

QFont ReportFont(int pixels, int weight, bool italic = false) {
    QFont f = PlotFont();
    // On a very small page the integer division gives 0, and Qt rejects a pixel size below 1.
    f.setPixelSize(std::max(pixels, 1));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

QString Fmt(const char* format, double v) { return QString::asprintf(format, v); }

}  // namespace

void DrawTestReport(QPainter& p, const QRect& page, const CLMDoc& doc, const CChartStatic& chart, CPlotDisplay& plot) {
    const int w = page.width(), h = page.height();
    // The grid is 40 columns by 75 rows, in whole device units. Only the page's size is used, so
    // coordinates count from the painter's origin. A 4000 by 5700 page gives ux = 100 and uy = 76.
    const int ux = w / 40, uy = h / 75, s = std::min(w, h);
    const QFont large = ReportFont(s / 40, 600), text = ReportFont(s / 55, 550),
                value = ReportFont(s / 55, 550, true), small = ReportFont(s / 65, 550);
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setFont(text);
    TextAt(p, 6 * ux, 7 * uy, T("澄栖光电变化分析软件Talvex测试报告", "Photoelectric change analysis report"), Align::Left);
    p.setFont(large);
    TextAt(p, 20 * ux, 12 * uy, T("光 电 变 化 曲 线", "Photoelectric change analysis"), Align::Centre);

    // The count is limited to the arrays' capacity before it bounds any read. With no samples the
    // maxima below stay 0 and MaxInWindow is not called.
    const int n = std::clamp(doc.m_nCount, 0, MAX_POINTS);
    int at = 0;
    const float maxFlux = n > 0 ? MaxInWindow(g_fFlux, 0, n, at) : 0.0f;
    const float maxPower = n > 0 ? MaxInWindow(g_fPower, 0, n, at) : 0.0f;
    const float maxTemp = n > 0 ? MaxInWindow(g_fTemperature, 0, n, at) : 0.0f;
    const float maxVolt = n > 0 ? MaxInWindow(g_fVoltage, 0, n, at) : 0.0f;
    const float maxCurr = n > 0 ? MaxInWindow(g_fCurrent, 0, n, at) : 0.0f;
    // The search starts at 1.0, so that is the lowest figure printed. A sample with zero power
    // counts as 0, which avoids the division.
    float maxEff = 1.0f;
    for (int i = 0; i < n; ++i) {
        const float e = g_fPower[i] != 0.0f ? g_fFlux[i] / g_fPower[i] : 0.0f;
        if (e > maxEff) maxEff = e;
    }

    // The plot, drawn straight into the page on white: laid out at a screen
    // size and scaled, so its texts keep their proportion on any printer.
    const QRect picture(QPoint(2 * ux, 15 * uy - ux), QPoint(38 * ux, 35 * uy + ux));
    if (picture.width() > 0 && picture.height() > 0) {
        // The logical height follows the picture's shape, so both scale factors stay nearly equal.
        // On the 4000 by 5700 page the picture is 3601 by 1721, giving a logical size of 1000 by
        // 477 and a scale of about 3.6 each way.
        const QSize logical(1000, std::max(1, 1000 * picture.height() / picture.width()));
        // The plot object belongs to the caller, so its own background is remembered and set again
        // after drawing.
        const QColor background = plot.Background();
        plot.SetBackground(Qt::white);
        p.save();
        p.translate(picture.topLeft());
        p.scale(double(picture.width()) / logical.width(), double(picture.height()) / logical.height());
        plot.Draw(p, QRect(QPoint(0, 0), logical));
        p.restore();
        plot.SetBackground(background);
    }

    const JudgeBasis& b = chart.m_Judge;
    // t and e are the rows taken by the optional blocks: 2 for temperature, 4 for voltage and
    // current. Later rows add them, so no gap is left when a block is absent.
    const int t = doc.m_bTemperature ? 2 : 0;
    const bool electrical = chart.m_bMeter && chart.m_bShowUI;
    const int e = electrical ? 4 : 0;
    // Label and value share the anchor at column 14: the label ends there and the value begins
    // there, with the label's trailing space as the gap.
    auto row = [&](int k, const char* zh, const char* en, const QString& v) {
        p.setFont(text);
        TextAt(p, 14 * ux, 35 * uy + k * uy, T(zh, en), Align::Right);
        p.setFont(value);
        TextAt(p, 14 * ux, 35 * uy + k * uy, v, Align::Left);
    };
    row(4, "上升时间 ", "Rising time ", QString::fromStdString(chart.m_strRiseTime));
    if (b.m_bManual)
        row(6, "最终光通量 ", "Final flux ", Fmt("%.1flm", double(b.m_fEndFlux)));
    else
        row(6, "稳定时间 ", "Steady time ", QString::fromStdString(chart.m_strSteadyTime));
    row(8, "最大光通量 ", "Max flux ", Fmt("%.1flm", double(maxFlux)));
    row(10, "最大电功率 ", "Max power ", Fmt("%.2fW", double(maxPower)));
    row(12, "最大光效 ", "Max Eff ", Fmt("%.1flm/W", double(maxEff)));
    if (t) row(14, "最高温度 ", "Max TMP ", Fmt("%.1f℃", double(maxTemp)));
    if (electrical) {
        row(14 + t, "最大电压 ", "Max Voltage ", Fmt("%.3fV", double(maxVolt)));
        row(16 + t, "最大电流 ", "Max Current ", Fmt("%.3fA", double(maxCurr)));
    }
    // n samples span n - 1 intervals: 61 samples at 5 seconds make 300 seconds. The max keeps an
    // empty run at 0, and the 64-bit factor prevents overflow.
    row(14 + t + e, "测试总时间 ", "Total time ",
        QString::fromStdString(FormatElapsed(int64_t(std::max(n - 1, 0)) * doc.m_nInterval)));
    row(16 + t + e, "测试间隔 ", "Interval time ", QString::asprintf("%dsec", doc.m_nInterval));

    // With both optional blocks this is row 24. The longest list has six lines and ends at row 35
    // + 29 = 64, above the rule at row 67, so there is little room for more.
    const int first = 18 + t + e;
    p.setFont(text);
    TextAt(p, 10 * ux, 35 * uy + first * uy, T("判定依据 ", "Judgement "), Align::Right);
    QStringList lines;
    if (g_bEnglish) {
        // asprintf needs %% for a printed percent sign; the Chinese texts use arg(), where the %
        // after a placeholder is printed as it stands.
        lines << "1.Rising time"
              << QString::asprintf("From the lamp is lightup to flux reach   %d%% final flux for the first time.",
                                   b.m_iUpTimePer)
              << "2.Final flux";
        if (b.m_bManual) {
            lines << "Input final flux manually";
        } else {
            lines << "From the lamp is lightup to flux meet both the following qualifications:"
                  << QString::asprintf("(1).In %dS,flux change no more than  %d%%.", b.m_iFluxTime, b.m_iFluxPer)
                  << QString::asprintf("(2).In %dS,power change no more than  %d%%.", b.m_iPowerTime, b.m_iPowerPer);
        }
    } else {
        lines << QString::fromUtf8("1.上升时间")
              << QString::fromUtf8("自开灯到灯的光通量输出第一次达到最终光通量值  %1%的时间.").arg(b.m_iUpTimePer)
              << QString::fromUtf8("2.最终光通量");
        if (b.m_bManual) {
            lines << QString::fromUtf8("用户手动输入最终光通量.");
        } else {
            lines << QString::fromUtf8("自开灯到灯的光通量输出第一次同时满足下列条件的光通量:")
                  << QString::fromUtf8("(1).%1秒时间内光通量波动不超过  %2%.").arg(b.m_iFluxTime).arg(b.m_iFluxPer)
                  << QString::fromUtf8("(2).%1秒时间内电功率波动不超过  %2%.").arg(b.m_iPowerTime).arg(b.m_iPowerPer);
        }
    }
    // The first line shares its row with the "Judgement" label, which ends at the same column 10.
    for (int i = 0; i < lines.size(); ++i) TextAt(p, 10 * ux, 35 * uy + (first + i) * uy, lines[i], Align::Left);

    p.setPen(QPen(Qt::black, 3));
    p.drawLine(4 * ux, 8 * uy, 36 * ux, 8 * uy);
    p.drawLine(4 * ux, 67 * uy, 36 * ux, 67 * uy);

    p.setFont(small);
    auto q = [](const std::string& v) { return QString::fromStdString(v); };
    TextAt(p, 9 * ux, 68 * uy, T("产品型号: ", "Product Type: ") + q(doc.m_strModel), Align::Left);
    TextAt(p, 21 * ux, 68 * uy, T("产品编号: ", "Number: ") + q(doc.m_strNumber), Align::Left);
    TextAt(p, 9 * ux, 69 * uy,
           g_bEnglish ? "Temperature: " + q(doc.m_strTemperature) + "deg"
                      : QString::fromUtf8("环境温度: ") + q(doc.m_strTemperature) + QString::fromUtf8("℃"),
           Align::Left);
    TextAt(p, 21 * ux, 69 * uy, T("环境湿度: ", "Humidity: ") + q(doc.m_strHumidity) + "%", Align::Left);
    TextAt(p, 9 * ux, 70 * uy, T("测试员: ", "Operator: ") + q(doc.m_strTester), Align::Left);
    TextAt(p, 21 * ux, 70 * uy, T("测试日期: ", "Date: ") + q(doc.m_strDate), Align::Left);
    TextAt(p, 9 * ux, 71 * uy, T("备注: ", "Remark: ") + q(doc.m_strRemark), Align::Left);
    p.restore();
}


}  // namespace talvex
