#pragma once
// The distribution diagram of a white-light zone set: the zones' polygons with
// ticks, the current point as a cross and its class. On screen light pens on
// the chart's blue background; in print black pens and font sizes relative to
// the rectangle.
class QPainter;
class CWhiteZoneSet;

// Draws into left..right, top..bottom (device units). `highlight` is the index
// of the zone drawn with the highlight pen (and named above the plot), or -1.
// A pending click of the set becomes its current point first; the caller
// clears the flag.
void DrawWhiteZoneDiagram(CWhiteZoneSet& set, QPainter& painter, int left, int top, int right, int bottom,
                          int highlight, int print);
