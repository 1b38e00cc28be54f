#pragma once
// The start-up work of the main frame that needs no window: the start-up files
// of the colour libraries, the engine, the grading tables and the calibration
// records in their fixed order, the colour libraries' initialisation, and the
// tables loaded at the end of the start. Each reader handles its own missing
// file; the start goes on whatever they report.
#include <functional>
#include <string>

#include "FrameSettings.h"

class CSpecEngine;

// The flux calibration lists (the multi-group list "Cal\Flux_multi.cal" and the
// flux-correction list "Cal\PLFlux.cal") belong to the calibration records;
// their owner installs these two calls. Until then nothing is loaded and the
// flux-correction list counts no entry.
struct FluxListHooks {
    std::function<void(const std::string& appDir)> load;
    std::function<int()> plFluxCount;
};
FluxListHooks& FluxLists();

// The start-up files, in order: the scotopic table, the chromaticity-correction
// table, the colour calculator's tables, the engine's files, then
// `createTestBox` (the external test box's window), the colour standards, the
// reflectance references, the option files (with the switches they close), the
// spectral and wavelength calibration, the colour and trigger files and the
// engine's two self-calibration records. Fills `refused` for the files that are
// written back at exit.
void LoadStartupFiles(CSpecEngine& engine, const std::string& appDir, const std::function<void()>& createTestBox,
                      RefusedFiles& refused);

// The named colour correction and the stable-lamp wait: their data file and
// language, the correction off at every start, and the engine's photometer as
// the wait's reading.
void InitColourLibraries(const std::string& appDir, int english);

// The photometric reading the stable-lamp wait calls on its own worker thread:
// one photometer reading with automatic range. Nonzero when *value was read.
int ReadPhotometerForWait(int context, float* value);

// The typical-sample set and the flux calibration lists.
void LoadCalibrationLists(const std::string& appDir, RefusedFiles& refused);

// The wide-band, infrared and red-filter tables, for a head of exactly 200 to
// 1200 nm only.
void LoadWideBandTables(CSpecEngine& engine);

// The stray-light matrices when the correction is on; the correction goes off
// for this run when neither loads.
void LoadStrayLightMatrices(CSpecEngine& engine);
