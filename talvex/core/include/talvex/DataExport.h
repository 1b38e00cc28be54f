#pragma once
// A test taken out of Talvex: the series as comma-separated text for
// spreadsheet programs, and the name both exports offer by default.
#include <string>

namespace talvex {

class CLMDoc;

// The document's path cut before its first "."; empty without a path.
std::string DefaultExportName(const std::string& documentPath);

// The whole file: a header line and one line per point, every field quoted
// and followed by a comma, lines ended by CR LF. The temperature column only
// with the document's temperature flag, voltage and current only with its
// electrical flag.
std::string ExportDataText(const CLMDoc& doc);

// Writes the text to the file; false when the file cannot be created or
// written (then the message is the caller's).
bool WriteExportFile(const std::string& path, const std::string& text);

}  // namespace talvex
