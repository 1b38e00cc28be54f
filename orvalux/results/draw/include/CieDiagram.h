#pragma once
// A result's place in the chromaticity diagrams: its mark (cross, chromaticity
// and colour temperature texts) over the CIE 1931 or CIE 1976 picture of a
// pane, and the printed diagrams with the picture of the colour standards.
// The pictures carry the loci and axes; the marks place a point by the fixed
// mapping the pictures are drawn to:
//   CIE 1931 over W x H: x -0.1 .. 0.9 and y -0.1 .. 1.0 across 0.99 W x 0.99 H;
//   CIE 1976: u' 0 .. 0.7 and v' 0 .. 0.6 across the box 0.05 W .. 0.94 W,
//             0.12 H .. 0.923 H.
#include <QString>

class CSpecData;
class QPainter;

// The colour temperature as the diagrams write it: "Tc <= 1000K",
// "Tc >= 100000K" or "Tc = %.0fK".
QString TcText(float tc);

// The mark of a result with a valid spectrum over a picture of the rectangle's
// width and height, drawn from (0, 0) in blue, texts in the painter's font;
// nothing for a result without a spectrum.
void DrawCIE1931Mark(const CSpecData& data, QPainter& painter, int left, int top, int right, int bottom);
void DrawCIE1976Mark(const CSpecData& data, QPainter& painter, int left, int top, int right, int bottom);

// The printed diagrams: the picture resampled to the rectangle, a border, the
// caption, the coordinates, the colour temperature and the point's cross. The
// pictures are the colour standards' one copy (none drawn while they are not
// loaded): draw these on one thread, the user-interface thread's printing.
void DrawCIE1931Diagram(QPainter& painter, int left, int top, int right, int bottom, float x, float y, float tc);
void DrawCIE1976Diagram(QPainter& painter, int left, int top, int right, int bottom, float u, float v, float tc);
