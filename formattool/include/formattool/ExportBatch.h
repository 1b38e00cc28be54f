#pragma once
// The export batches: every document of a source folder read and turned into
// reports in the export folder, and the closing message. No user interface:
// the dialog runs a batch on a worker thread and shows the message it returns.
#include <string>
#include <vector>

#include <platform/message.h>

#include "formattool/ExportSettings.h"
#include "formattool/Report.h"

enum class BatchEnd {
    Done,            // every found document handled
    NoExportFolder,  // no export folder chosen: nothing searched
    NoFiles,         // no document of the kind in the source folder
    CreateFailed,    // a report could not be written: the batch stopped there
};

struct BatchResult {
    BatchEnd end = BatchEnd::Done;
    int reports = 0;                   // reports written
    std::vector<std::string> skipped;  // documents that could not be read, in search order
    std::string failedReport;          // the report that could not be written
    bool listWritten = true;           // Temp.dat written in the source folder
};

// Loads the colour tables from the program directory with FormatTool's caller
// codes. False when that failed; the operator has then been told once, by the
// colour library's own message or, where it gives none, by FormatTool's.
bool InitColourTables(const std::string& programDir);

// Each document's results (".orva") or result (".ZELB") to one report each.
// Two reports that would take one name in a batch get "_2", "_3", ... instead.
BatchResult ExportOrva(const ExportSettings& s, const ReportOptions& opt);
BatchResult ExportZelb(const ExportSettings& s, const ReportOptions& opt);

// The closing message of a batch in the interface language.
platform::Message BatchMessage(const BatchResult& r, int english);
