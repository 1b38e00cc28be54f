/*
 * Draws the measured curves with legend, scales, judgement and an optional cursor. DrawCurves
 * renders into the image m_bmMem and asks for a repaint; paintEvent merely copies that image, so
 * new samples appear only after another DrawCurves. DrawTo does the actual work on whatever
 * painter it is given, at the given size. It reads the samples from the global arrays and leaves
 * the plot rectangle and the judgement in members.
 */
#include "CChartStatic.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/DrawText.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "talvex/ChartSpan.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

using orva::TextAlign;
using orva::TextAt;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Elapsed(int64_t seconds) { return Q(FormatElapsed(seconds)); }

// A pixel offset that stays an int whatever the reading (a NaN draws at 0).
int Offset(double v) { return v == v ? int(std::clamp(v, -1e6, 1e6)) : 0; }

// A power of zero, as with the lamp off, gives 0 instead of a division by zero.
float Efficacy(int i) { return g_fPower[i] == 0.0f ? 0.0f : g_fFlux[i] / g_fPower[i]; }

// One curve of the chart: its colour, height factor and read-out.
struct Curve {
    QColor color;
    // Share of the plot height that the curve's maximum reaches; different factors keep the peaks
    // apart.
    double k;
    const char* format;  // read-out and legend value
    float (*value)(int);
};
float Flux(int i) { return g_fFlux[i]; }
float Power(int i) { return g_fPower[i]; }
float Temperature(int i) { return g_fTemperature[i]; }
float Voltage(int i) { return g_fVoltage[i]; }
float Current(int i) { return g_fCurrent[i]; }

// The order must match kCurveTable and the arrays shown, names and rows in DrawTo, which are all
// indexed by it. kCurves stays last because it is the count.
enum { kFlux, kPower, kTemp, kEff, kVolt, kCurr, kCurves };
const Curve kCurveTable[kCurves] = {
    {QColor(0, 0, 255), 0.9, "%.1flm", Flux},       {QColor(255, 0, 0), 0.8, "%.2fW", Power},
    {QColor(0, 255, 0), 0.7, "%.1f℃", Temperature}, {QColor(0, 0, 0), 0.6, "%.1flm/W", Efficacy},
    {QColor(255, 0, 255), 0.5, "%.3fV", Voltage},   {QColor(0, 128, 128), 0.45, "%.3fA", Current},
};

}  // namespace

CChartStatic::CChartStatic(QWidget* parent) : QWidget(parent) { setObjectName("1010"); }

void CChartStatic::DrawCurves() {
    m_rcClient = rect();
    m_nWidth = m_rcClient.width();
    m_nHeight = m_rcClient.height();
    if (m_bmMem.isNull()) {
        // At least one pixel each way, since an image of size zero is null and cannot be painted
        // on.
        m_bmMem = QImage(std::max(m_nWidth, 1), std::max(m_nHeight, 1), QImage::Format_RGB32);
        m_bmMem.fill(Qt::white);
    }
    QPainter p(&m_bmMem);
    DrawTo(p, m_nWidth, m_nHeight);
    p.end();
    update();
}

void CChartStatic::DrawTo(QPainter& p, int width, int height) {
    // This clears the member itself, so voltage and current stay hidden until it is set again.
    if (!m_bMeter) m_bShowUI = 0;
    const int english = g_bEnglish;
    const int count = std::clamp(m_nCount, 0, MAX_POINTS);
    // This is -1 without samples, so each use as an index needs a count above 0.
    const int last = count - 1;
    p.save();
    p.fillRect(QRect(0, 0, width, height), m_brBack);
    p.setFont(orva::PinnedFont(QStringLiteral("MS Sans Serif"), height / 30, 500));
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);

    // Layout.
    const int mx = width / 10, my = height / 10;
    // Margins scale with the size: at 1000 by 600, mx is 100 and my is 60, so the plot runs from
    // 140 to 920 across and from 90 to 510 down.
    const int left = int(1.4 * mx), right = width - int(0.8 * mx);
    const int top = int(1.5 * my), bottom = height - top;
    m_rcPlot = QRect(QPoint(left, top), QPoint(right, bottom));
    p.drawRect(QRect(left, top, right - left, bottom - top));
    p.setBackgroundMode(Qt::TransparentMode);

    // Legend: names, and while a test runs the newest values.
    const bool shown[kCurves] = {true, true, bool(m_bTemperature), true, m_bMeter && m_bShowUI,
                                 m_bMeter && m_bShowUI};
    const char* names[kCurves] = {"Flux", "Power", "TMP", "Eff", "U", "I"};
    const double rows[kCurves] = {0, 0.4, 0.8, 1.2, 1.6, 2.0};
    const bool running = g_bTestRun != 0 && count > 0;
    const int lx = left - int(1.2 * mx);
    for (int c = 0; c < kCurves; ++c) {
        if (!shown[c]) continue;
        QString text = names[c];
        if (running) text += " :" + Q(platform::FormatC(kCurveTable[c].format, double(kCurveTable[c].value(last))));
        p.setPen(kCurveTable[c].color);
        TextAt(p, lx, top + int(rows[c] * my), text, TextAlign::Left);
    }
    p.setPen(Qt::red);
    if (running) TextAt(p, lx, top + int(2.4 * my), Elapsed(int64_t(last) * m_nInterval), TextAlign::Left);

    // Title, in red as the judgement labels below.
    TextAt(p, width / 2, top - int(0.9 * my),
           Q(platform::Pick(english, "光 电 变 化 曲 线 分 析", "Photoelectric change analysis")), TextAlign::Center);

    // Scales: every curve against its own maximum.
    int at = 0;
    float maxOf[kCurves];
    // The maxima cover all samples, not just the visible part, so the scale holds still while the
    // window moves. The lower bounds prevent division by zero and keep tiny readings small: a
    // current peak of 0.002 is drawn against 0.005, at 40% of its usual height.
    maxOf[kFlux] = std::max(MaxInWindow(g_fFlux, 0, count, at), 1.0f);
    maxOf[kPower] = std::max(MaxInWindow(g_fPower, 0, count, at), 1.0f);
    maxOf[kTemp] = std::max(MaxInWindow(g_fTemperature, 0, count, at), 1.0f);
    maxOf[kVolt] = std::max(MaxInWindow(g_fVoltage, 0, count, at), 1.0f);
    maxOf[kCurr] = std::max(MaxInWindow(g_fCurrent, 0, count, at), 0.005f);
    maxOf[kEff] = 1.0f;
    // Efficacy has no array of its own, so its maximum is worked out sample by sample.
    for (int i = 0; i < count; ++i) maxOf[kEff] = std::max(maxOf[kEff], Efficacy(i));

    // Judgement labels and the judgement itself.
    const int rx = left + 2 * mx, sx = left + 4 * mx;
    TextAt(p, rx, bottom + int(0.5 * my), Q(platform::Pick(english, "上升时间", "Rising time")), TextAlign::Center);
    if (m_Judge.m_bManual) {
        TextAt(p, sx, bottom + int(0.5 * my), Q(platform::Pick(english, "最终光通量", "Final flux")), TextAlign::Center);
        TextAt(p, sx, bottom + my, Q(platform::FormatC("%.1flm", double(m_Judge.m_fEndFlux))), TextAlign::Center);
    } else {
        TextAt(p, sx, bottom + int(0.5 * my), Q(platform::Pick(english, "稳定时间", "Steady time")), TextAlign::Center);
    }
    // Judged anew at each drawing from all samples, so the stored times are as recent as the last
    // draw.
    m_Result = Judge(g_fFlux, g_fPower, count, m_nInterval, m_Judge, english);
    m_strRiseTime = m_Result.m_strRiseTime;
    m_strSteadyTime = m_Result.m_strSteadyTime;
    if (count > 0) {
        TextAt(p, rx, bottom + my, Q(m_strRiseTime), TextAlign::Center);
        if (!m_Judge.m_bManual) TextAt(p, sx, bottom + my, Q(m_strSteadyTime), TextAlign::Center);
    }

    // Curves.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.setPen(Qt::black);
    const ChartSpan span = ComputeChartSpan(count, m_nWindow, m_nInterval, m_bCursorMode != 0, m_nCursor);
    const int w = std::max(m_nWindow, 2);
    // The upper bound is held at 0 when there are no samples, because clamp needs its bounds in
    // order.
    const int c = std::clamp(m_nCursor, 0, std::max(last, 0));
    const int cursorX = span.cursorAtCentre ? left + int((right - left) * 0.5) : SlotX(left, right, c, w);
    const int pw = right - left;
    // Carried from one pass to the next: in cursor mode the time labels are redrawn in the colour
    // of the curve before.
    QColor textColor = Qt::black;
    for (int k = 0; k < kCurves; ++k) {
        if (!shown[k]) continue;
        const Curve& cv = kCurveTable[k];
        p.setPen(QPen(cv.color, 0));
        if (span.shown > 0) {
            QPolygon line(span.shown);
            for (int j = 0; j < span.shown; ++j) {
                const double v = cv.value(span.first + j);
                // Pixel rows grow downwards, hence the subtraction. With a plot 400 high, a flux
                // of 500 and a maximum of 1000, the point lies 400 * 500 * 0.9 / 1000 = 180 pixels
                // above the bottom.
                line[j] = QPoint(SlotX(left, right, j, w), bottom - Offset((bottom - top) * v * cv.k / maxOf[k]));
            }
            p.drawPolyline(line);
        }
        QPen textPen(textColor);
        p.setPen(textPen);
        TextAt(p, left, bottom, Elapsed(span.startSec), TextAlign::Center);
        TextAt(p, right, bottom, Elapsed(span.endSec), TextAlign::Center);
        // The count is tested too, because c is 0 even when there is no sample to read out.
        if (!m_bCursorMode || count <= 0) continue;
        p.setPen(QPen(cv.color, 0));
        p.drawLine(cursorX, top, cursorX, bottom);
        p.setPen(textPen);
        TextAt(p, cursorX, bottom, Elapsed(int64_t(c) * m_nInterval), TextAlign::Center);
        // Read-outs side by side above the plot; the temperature shifts the later ones.
        const bool t = m_bTemperature != 0;
        int x = cursorX;
        TextAlign align = TextAlign::Left;
        switch (k) {
            // Flux and power share the cursor's position and are told apart by their alignment.
            case kFlux: align = TextAlign::Right; break;
            case kPower: break;
            case kTemp: x += pw / 10; break;
            // Without a temperature curve efficacy takes its place: in a plot 780 wide the shift
            // is 78 instead of 156.
            case kEff: x += t ? 2 * pw / 10 : pw / 10; break;
            case kVolt: x += t ? 7 * pw / 20 : 5 * pw / 20; break;
            case kCurr: x += t ? int(0.425 * pw) : int(0.325 * pw); break;
        }
        textColor = cv.color;
        p.setPen(textColor);
        TextAt(p, x, top - int(0.5 * my), Q(platform::FormatC(cv.format, double(cv.value(c)))), align);
    }
    p.restore();
}

void CChartStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Nothing is painted until DrawCurves has made the first image, which is then copied without
    // scaling.
    if (!m_bmMem.isNull()) p.drawImage(0, 0, m_bmMem);
}

}  // namespace talvex
