#pragma once
// The result list appended to a table of an SQLite database file that the
// user chose: the first table of the database, filled by position with the
// 31 texts of each result (DatabaseRowTexts), in one transaction, every value
// a bound parameter. Either every row is stored or none.
#include "SpecDataList.h"

#include <string>

// What the document's file dialog offers.
inline constexpr const char* kDatabaseExtension = ".db";
inline constexpr const char* kDatabaseFilter = "Database Files(*.db)|*.db||";

// 1 when the rows were stored ("Save the data succeed!" is shown, also for an
// empty run); 0 after a message when the file is not a database that can be
// written, holds no table, or its first table has fewer than 31 columns.
// `error` (optional) receives the failure text.
int ExportDatabase(const CSpecDataList& list, const std::string& path, std::string* error = nullptr);
