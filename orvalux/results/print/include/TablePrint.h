#pragma once
// One page of the ruled result table: a frame, a two-row header and `rows`
// result rows, the columns the run's options switch on in a fixed order, the
// caption and the page number below the frame.
#include <string>

class CSpecDataList;
class QPainter;

void PrintTable(const CSpecDataList& list, QPainter& dc, int left, int top, int right, int bottom, int page,
                int pages, const std::string& caption, int rows);
