#pragma once
// The reflectance/transmittance command of the frame: its test page, made at
// the first use (with that parent) and kept, with its record and settings,
// while the program runs. While its sheet is open the print mode 4 prints the
// page's record.
class CUSBScanTR;
class QWidget;

CUSBScanTR& ScanTRPage(QWidget* parent);
