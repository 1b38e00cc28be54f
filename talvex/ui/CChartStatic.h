#pragma once
// The curve chart: draws the recorded series (flux, power, temperature,
// efficacy, voltage, current) against time into an off-screen image, with
// legend, title, time labels, the judgement results and an optional cursor
// read-out, and runs the judgement while it draws. The view keeps it hidden:
// what the user sees is the plot; the result line and the report read the
// judgement from here.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <string>

#include "talvex/JudgeBasis.h"
#include "talvex/Judgement.h"

class QPainter;

namespace talvex {

class CChartStatic : public QWidget {
    Q_OBJECT
public:
    explicit CChartStatic(QWidget* parent = nullptr);

    int m_nWindow = 401;       // points across the plot (W)
    int m_bCursorMode = 0;     // cursor read-out mode
    int m_nCursor = 0;         // cursor point
    int m_nPrevCursor = 0;     // cursor before the last cursor command (kept for the view)
    int m_nCount = 0;          // recorded points
    int m_nInterval = 1;       // seconds between points
    int m_bTemperature = 0;    // the temperature series exists
    int m_bMeter = 1;          // the voltage and current series exist
    QRect m_rcPlot;            // plot frame of the last draw
    int m_bShowUI = 1;         // draw the voltage and current curves
    JudgeBasis m_Judge;        // copied by the view from the judgement-basis dialog
    std::string m_strRiseTime, m_strSteadyTime;  // the judgement texts
    JudgeResult m_Result;      // the whole judgement of the last draw
    int m_nWidth = 0, m_nHeight = 0;
    QRect m_rcClient;
    QColor m_brBack = QColor(200, 255, 255);

    // Redraws the whole picture into the off-screen image and judges the
    // series; the image keeps the size of the first draw.
    void DrawCurves();
    // The same picture on any painter, for a client area of width x height.
    void DrawTo(QPainter& p, int width, int height);
    const QImage& Image() const { return m_bmMem; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_bmMem;
};

}  // namespace talvex
