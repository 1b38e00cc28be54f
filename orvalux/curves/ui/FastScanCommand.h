#pragma once
// The fast scan of the frame (command 32822): its page, made at the first use
// (with that parent) and kept, with its result and settings, while the program
// runs; shown alone in a sheet. While the sheet is open print mode 2 prints the
// page's result as the one-result report.
class CMainFrame;
class CUSBScan;
class QWidget;

#include <functional>

#include "SeriesStop.h"

class CVesmarDoc;

CUSBScan& FastScanPage(QWidget* parent);
// The sheet with the page alone, modal over `owner`, in print mode 2 until it
// closes; the page then goes back to `owner`, hidden. `doc` gives the report
// texts (may be null), `print` is the page's print button.
void RunFastScanSheet(QWidget* owner, CVesmarDoc* doc, std::function<void()> print);
// The command: before opening while a series runs, the series is asked to
// stop and the sheet opens 1000 ms later (the user-interface thread is not
// held meanwhile). Returns at once then; otherwise when the sheet closes.
void OnFastScan(CMainFrame& frame);
