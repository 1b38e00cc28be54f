#pragma once
// The colour-tolerance chart: a 0.03 x 0.04 window of the x, y plane around a
// standard SDCM ellipse of the colour standards, the ellipse at two step
// counts (solid and dashed), the result's point held to the window and its
// distance in steps from the ellipse's centre.
class QPainter;

// Ellipse choice: 0 .. count - 1 picks that ellipse; any other value (the
// settings' "Auto" is count) the one nearest to (x, y), the first on a tie.
// Returns the index, or -1 when the colour standards hold no ellipse; the
// distance in steps goes to *distance.
int ChooseSdcmEllipse(float x, float y, int ellipse, float* distance);

// Screen form, light lines on the chart's blue: frame, dotted grid, the
// distance text and the point only when `valid`.
void DrawSDCMChart(QPainter& painter, int valid, int left, int top, int right, int bottom, float x, float y,
                   int ellipse, int step1, int step2);

// Print form, black on the page's brush, the point always.
void DrawSDCMDiagram(QPainter& painter, int left, int top, int right, int bottom, float x, float y, int ellipse,
                     int step1, int step2);
