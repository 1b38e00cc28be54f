#pragma once
// Renderers of the reflectance/transmittance record: the curve chart and the
// mark over the CIE 1931 picture. They take a painter and a rectangle, so the
// chart control draws the screen form and the report the printed one.
#include <QString>

#include "RouChart.h"

class CRouData;
class QPainter;

// The curve chart of the record's kind. A record without data is given the
// instrument's range first (see RouCurveScaleOf); the view's pending click
// moves its cursor.
void DrawCurve(CRouData& record, QPainter& p, int left, int top, int right, int bottom, RouChartView* view,
               const QString& title, int print);
// The colour-parameter panel (labels always, values when the record has data).
void DrawColorPara(const CRouData& record, QPainter& p, int left, int top, int right, int bottom);
// The sample's chromaticity, Tc and cross over the on-screen CIE 1931 picture.
void DrawCIE1931Mark(const CRouData& record, QPainter& p, int left, int top, int right, int bottom);
