// The raw-count plot of the service pages: counts per pixel with pixel and
// wavelength labels, an optional zoom window, a cursor, a level line and a
// statistics header.
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/DrawText.h"

using orva::TextAlign;
using orva::TextAt;

namespace {

// Toward zero, as the coordinates have always been cut; a value no plot can
// show (not a number, beyond any screen) is held to a finite coordinate.
int Trunc(double v) {
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1.0e7, 1.0e7));
}

int TickStep(int span) {
    if (span > 2000) return 400;
    if (span > 1000) return 200;
    if (span > 500) return 100;
    if (span > 250) return 50;
    return 25;
}

QString Fmt(const char* fmt, double v) { return QString::fromStdString(platform::FormatC(fmt, v)); }

// Writes text inside [lo, hi] on its row: centred on x (or from x, when not
// centred) where it fits, moved in where it would cross an end, and in a
// smaller size of the painter's font where the room is narrower than the text.
void TextWithin(QPainter& p, int x, int y, const QString& text, int lo, int hi, bool centred) {
    const QFont font = p.font();
    QFont f = font;
    auto width = [&] { return int(std::ceil(QFontMetricsF(f, p.device()).horizontalAdvance(text))); };
    int w = width();
    const int room = hi - lo;
    if (room <= 0) return;
    while (w > room && f.pixelSize() > 6) {
        f.setPixelSize(f.pixelSize() - 1);
        w = width();
    }
    int left = centred ? x - w / 2 : x;
    left = std::max(lo, std::min(left, hi - w));
    p.setFont(f);
    TextAt(p, left, y, text, TextAlign::Left);
    p.setFont(font);
}

}  // namespace

void DrawRawPlot(QPainter& p, const QRect& rc, const float* data, int count, int grid, RawChartView* view, float level,
                 const RawChartAxis& axis, int english) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QString face = QStringLiteral("MS Sans Serif");
    const QFont fontA = orva::PinnedFont(face, std::clamp(Trunc(0.05 * rc.height() + 1), 18, 20), 500);
    const QFont fontB = orva::PinnedFont(face, 20, 500);
    const QPen white(Qt::white, 1, Qt::SolidLine), whiteDot(Qt::white, 1, Qt::DotLine);
    const QPen green(QColor(0, 255, 0), 1), cyan(QColor(0, 255, 255), 1), red(QColor(255, 0, 0), 1);

    p.setPen(white);
    p.setFont(fontA);
    const QFontMetrics fm(fontA, p.device());
    const int L = fm.height() + fm.leading();
    const int C = fm.averageCharWidth();
    // The count axis stands far enough right for the row titles under the
    // pixel axis to end before the first tick's labels.
    int titles = fm.horizontalAdvance(english ? QStringLiteral("Pixel") : QStringLiteral("像素"));
    int firstLabels = count > 0 ? fm.horizontalAdvance(QString::number(count - 1)) : 0;
    if (axis.pixelToWL) {
        titles = std::max(titles, fm.horizontalAdvance(english ? QStringLiteral("Wavelength") : QStringLiteral("波长")));
        for (int i : {0, std::max(0, count - 1)})
            firstLabels = std::max(firstLabels, fm.horizontalAdvance(Fmt("%.1f", axis.pixelToWL(i))));
    }
    const int X0 = rc.left() + std::max(8 * C, titles + firstLabels / 2 + C + 2);
    const int X1 = rc.left() + rc.width() - 4 * C;
    const int Y0 = rc.top() + L, Y1 = rc.top() + rc.height() - 3 * L;

    p.drawLine(X0, Y0, X0, Y1);
    p.drawLine(X0, Y1, X1, Y1);
    if (grid) {
        p.drawLine(X1, Y1, X1, Y0);
        p.drawLine(X1, Y0, X0, Y0);
    }
    p.setBackgroundMode(Qt::TransparentMode);

    if (count > 0 && data) {
        // The index range, every end inside the data.
        long long lo = 0, hi = count - 1;
        if (view && view->m_bZoom) {
            lo = std::min(view->m_iZoomFrom, view->m_iZoomTo);
            hi = std::max(view->m_iZoomFrom, view->m_iZoomTo);
            if (lo == hi) {
                lo -= 300;
                hi += 300;
            }
        }
        lo = std::clamp<long long>(lo, 0, count - 1);
        hi = std::clamp<long long>(hi, 0, count - 1);
        const int first = int(lo), last = int(hi), span = last - first;

        if (span == 0 || X1 <= X0 || Y1 <= Y0) {
            // One index, or no room to plot: nothing to scale against. The
            // cursor still ends up on the data.
            if (view) {
                view->m_iCursor = std::clamp(view->m_iCursor, first, last);
                view->m_bClick = 0;
            }
        } else {
            float M = 100.0f;
            for (int i = first; i < last; i++)
                if (data[i] > M) M = data[i];
            if (axis.roundFullScale) M = axis.roundFullScale(M);
            if (!std::isfinite(M) || M <= 0) M = 100.0f;
            const double pw = X1 - X0, ph = Y1 - Y0;
            auto xOf = [&](double i) { return Trunc((i - first) * pw / span + X0); };
            auto yOf = [&](double v) { return Trunc(Y1 - ph * v / M); };

            // Pixel axis: ticks or grid, the pixel and its wavelength.
            p.setPen(whiteDot);
            const int step = TickStep(span);
            for (int i = (first + step - 1) / step * step; i <= last; i += step) {
                const int x = xOf(i);
                if (grid)
                    p.drawLine(x, Y1, x, Y0);
                else
                    p.drawLine(x, Y1, x, Y1 + L / 3);
                TextAt(p, x, Y1 + L / 3, QString::number(i), TextAlign::Center);
                if (axis.pixelToWL) TextAt(p, x, Y1 + L / 3 + L, Fmt("%.1f", axis.pixelToWL(i)), TextAlign::Center);
            }
            // The row titles end before the first tick's label starts.
            const int firstX = xOf((first + step - 1) / step * step);
            auto titleEnd = [&](const QString& firstLabel) {
                return firstX - QFontMetrics(fontA, p.device()).horizontalAdvance(firstLabel) / 2 - C / 2;
            };
            const int firstTick = (first + step - 1) / step * step;
            TextWithin(p, X0 - 5 * C, Y1 + L / 3, english ? QStringLiteral("Pixel") : QStringLiteral("像素"),
                       rc.left(), titleEnd(QString::number(firstTick)), true);
            if (axis.pixelToWL)
                TextWithin(p, X0 - 5 * C, Y1 + L / 3 + L,
                           english ? QStringLiteral("Wavelength") : QStringLiteral("波长"), rc.left(),
                           titleEnd(Fmt("%.1f", axis.pixelToWL(firstTick))), true);

            // Count axis: eleven levels, every other one labelled.
            for (int k = 0; k <= 10; k++) {
                const int y = Trunc(Y1 - k * ph * 0.1);
                if (grid && k < 10)
                    p.drawLine(X1, y, X0, y);
                else if (!grid)
                    p.drawLine(X0 - L / 3, y, X0, y);
                if (k % 2 == 0) TextAt(p, X0 - L / 3, y - L / 2, Fmt("%.0f", k * M * 0.1), TextAlign::Right);
            }

            QPolygon curve;
            curve.reserve(span + 1);
            for (int i = first; i <= last; i++) curve << QPoint(xOf(i), yOf(data[i]));
            p.setPen(green);
            p.drawPolyline(curve);

            if (view) {
                long long cursor = view->m_iCursor;
                if (view->m_bClick) cursor = first + ((long long)view->m_iClickX - X0) * span / (X1 - X0);
                view->m_iCursor = int(std::clamp<long long>(cursor, first, last));
                view->m_bClick = 0;
                const double at = level != 0 && std::isfinite(view->m_fCursor)
                                      ? std::clamp(double(view->m_fCursor), double(first), double(last))
                                      : double(view->m_iCursor);
                p.setPen(cyan);
                p.drawLine(xOf(at), yOf(data[view->m_iCursor]), xOf(at), Y1);
            }

            // Statistics of the drawn values (the last index left out).
            const int n = span;
            double sum = 0;
            for (int i = first; i < last; i++) sum += data[i];
            const double mean = sum / n;
            double maxDev = 0, sq = 0;
            int maxAt = first;
            for (int i = first; i < last; i++) {
                const double d = data[i] - mean;
                sq += d * d;
                if (std::fabs(d) > maxDev) {
                    maxDev = std::fabs(d);
                    maxAt = i;
                }
            }
            const double rms = std::sqrt(sq / n);
            p.setPen(cyan);
            p.drawLine(X0, yOf(mean), X1, yOf(mean));
            const std::string stats =
                platform::FormatC(english ? "Avg :%.1f" : "平均值 :%.1f", mean) +
                platform::FormatC(english ? "  AveE :%.2f" : "  均方差 :%.2f", rms) +
                platform::FormatC(english ? "  Max :%.2f(%d)" : "  最大值 :%.2f(%d)", maxDev, maxAt);
            p.setFont(fontB);
            p.setPen(QColor(255, 0, 255));
            TextWithin(p, X0, rc.top(), QString::fromStdString(stats), X0, rc.left() + rc.width(), false);
        }
    }

    if (level != 0) {
        p.setPen(red);
        const int y = Trunc(Y1 - (Y1 - Y0) * double(level) * 0.01);
        p.drawLine(X0, y, X1, y);
    }
    p.restore();
}
