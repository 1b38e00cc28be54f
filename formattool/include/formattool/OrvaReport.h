#pragma once
// The report of one result of an Orvalux run document.
#include <string>

#include "formattool/Report.h"

class CSpecData;

// The most spectrum points of a result that the resampling takes.
inline constexpr int kMaxResultPoints = 12001;

// The result's relative spectrum on 380..780 nm. A grid that does not make
// sense (no step, no points) gives zeros; points past the stored values are
// never read.
void ResampleResult(const CSpecData& d, VisibleSpectrum& out);

// Everything the report prints of the result.
ReportValues OrvaReportValues(const CSpecData& d);

// The report's file name: the export folder, the document's path relative to
// the source folder with spaces as '_' and without its extension, '_', the
// result's number text made safe for a file name, ".txt". Both folders end in '/'.
std::string OrvaReportName(const std::string& exportFolder, const std::string& sourceFolder, const std::string& path,
                           const std::string& number);
