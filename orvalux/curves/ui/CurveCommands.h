#pragma once
// The curve test dialogs of the frame: made at their first use (with that
// parent), then kept, with their records and settings, while the program runs.
// While one is open its print mode (1 or 3) prints its record's report.
class CTestCurrVsLDlg;
class CTestCurrVsTDlg;
class QWidget;

CTestCurrVsLDlg& CurrVsLDialog(QWidget* parent);
CTestCurrVsTDlg& CurrVsTDialog(QWidget* parent);
