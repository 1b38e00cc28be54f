#pragma once
// ".trh" result files of the reflectance/transmittance page, read and written
// whole. A file is refused when its step, wavelength range and array length
// disagree, so nothing that draws or resamples the record can run past its
// arrays.
#include <string>

class CRouData;

enum class RouFileResult { Ok, CannotOpen, Refused };

// Reads `path` into `record`; on anything but Ok the record is unchanged.
// A wrong tag shows the record's own message; a damaged or inconsistent file
// shows "Can not open this file!".
RouFileResult OpenRouFile(const std::string& path, CRouData& record);
// Writes the record; false when the file could not be written (message shown).
bool SaveRouFile(const std::string& path, const CRouData& record);
// Whether step, range and array lengths agree (an empty record always does).
bool RouRecordConsistent(const CRouData& record);
