#pragma once
// The spectrum of a result on any painter: the spectrum chart (a curve or a
// fill coloured by wavelength, with a cursor or a band and their read-outs),
// the intensity chart over a wavelength window, and the colour-parameter
// panel. On screen light pens on the chart control's blue background; in
// print black pens on white and font heights relative to the rectangle.
// Nothing is kept between calls; every call makes its own fonts and pens and
// leaves the painter's state as it found it.
#include <QString>

#include <vector>

class CSpecData;
class QPainter;

// The interaction state of a spectrum chart, owned by the pane or dialog that
// shows it and passed to every drawing, which reads it and writes back the
// cursor index.
struct ChartCursor {
    int m_bShowCur = 1;    // draw the cursor or band and its read-out
    int m_iDrawType = 1;   // spectrum chart: 0 line, 1 colour fill; other values draw no curve
    int m_iCursor = 0;     // cursor as a point index; written back by every drawing
    int m_bFromPixel = 0;  // 1: the cursor and the band come from the pixel columns below
    int m_iPixelX = 0;     // pixel column of the cursor (chart coordinates)
    int m_iSelStart = 0, m_iSelEnd = 0;  // pixel columns of a band; equal: a single cursor
    float m_fStartWL = 380.0f, m_fEndWL = 780.0f;  // intensity chart: the window shown, nm
    int m_nMarks = 0;                   // marked wavelengths in use
    std::vector<float> m_fMarkWL;       // the marked wavelengths, nm
};
// The name the panes and dialogs know the record by.
using SpectrumView = ChartCursor;

// Units of the scale text: the list type of the run (0 "mW/nm", 6 "mW/m2/nm",
// anything else no text).
// The spectrum chart into left..right, top..bottom (device units). A record
// without a spectrum takes the instrument's range and a 1 nm step, and draws
// the empty frame. `print` nonzero: paper styles, no cursor or band.
void DrawSpectrum(CSpecData& data, QPainter& painter, int left, int top, int right, int bottom, ChartCursor* cursor,
                  const QString& caption, int print, int scaleText, int scaleKind);

// The record's values over the cursor's wavelength window as a curve with a
// cursor read-out (no fill, no band, no scale text).
void DrawIntensityChart(CSpecData& data, QPainter& painter, int left, int top, int right, int bottom,
                        ChartCursor* cursor, const QString& caption, int print);

// The colour parameters of a result as a fixed grid of labelled values,
// white on the chart's background.
void DrawColorParams(const CSpecData& data, QPainter& painter, int left, int top, int right, int bottom);
