#pragma once
// The fast scan page's measurement: a spectral scan of a source evaluated into
// a result record, the photometric value from the photometer head or the
// spectrum, and its ".les" files.
#include <string>

class CSpecData;
class CSpecEngine;
struct RouScanSettings;
struct RouScanResult;

// The photometric value of a fast scan. haveHead: the head was read (value
// and AD); its value counts when above 0.001 with an AD of at least 500, else
// the spectral value does. Intensity (type 3) scales by distance² × intK,
// luminance (type 4) always takes the spectral value.
void ApplyFastScanPhotometry(CSpecData& result, int haveHead, float headValue, float headAD, float distance,
                             float intK);

// One scan into `result` (kept as it was on failure, with "Sample fail!" or
// the head's failure in the status line).
RouScanResult FastScanOnce(CSpecEngine& eng, const RouScanSettings& s, CSpecData& result);

// The page's ".les" files, through the run file's reader and writer of one
// result. Open returns false (record unchanged) when the file is missing or
// not a result; Save false after "Save file fail!" (the old file kept).
bool OpenScanFile(const std::string& path, CSpecData& result);
bool SaveScanFile(const std::string& path, const CSpecData& result);
