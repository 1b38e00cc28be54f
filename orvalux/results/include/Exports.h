#pragma once
// How a run and its spectra leave Orvalux as text: the result list as
// tab-separated ".xls" text (on command and as "Auto_Save.xls" after every
// result), the spectra of all results as one CSV file, the spectrum of one
// result as tab-separated text, and one result's line for the clipboard.
// (The database export lives in dbexport/, apart from the SQLite library.)
//
// Files are written with CRLF line ends, their texts in the code page the
// files of the system keep (GBK; the program's own English texts are plain
// ASCII), through a temporary file and a rename: a failed export leaves any
// previous file as it was.
#include "SpecDataList.h"

#include <string>
#include <vector>

inline constexpr const char* kAutoSaveXls = "Auto_Save.xls";

// The result list as tab-separated text, columns from the run's options.
// 1 written, 0 when the file cannot be written (no message: the caller has one).
int ExportXls(const CSpecDataList& list, const std::string& path);
// ExportXls to "Auto_Save.xls" of the program directory.
int ExportAutoSaveXls(const CSpecDataList& list);

// The spectra of all results on result 0's grid, every `step` nm (raised to the
// grid step when below it). A result whose spectrum ends early gets empty cells.
// 0 after the message "Save file fail!" when the file cannot be written.
int ExportSpectraCsv(const CSpecDataList& list, const std::string& path, float step);

// The spectrum of one result, relative and absolute, every `step` nm.
// 0 after the message "Save file fail!" when the file cannot be written.
int ExportSpectrum(const CSpecData& data, const std::string& path, float step);

// One result's line for the clipboard, tab-separated, ending in "\r\n".
std::string FormatSpecialRow(const CSpecData& data);
inline std::string FormatSpecialRow(const CSpecDataItem& item) { return FormatSpecialRow(item.m_Data); }

// The cells the database export stores for result i, by position (31 texts).
inline constexpr int kDatabaseFieldCount = 31;
std::vector<std::string> DatabaseRowTexts(const CSpecDataList& list, int i);
