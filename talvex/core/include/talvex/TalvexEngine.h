#pragma once
// Talvex's spectroradiometer engine: the shared measurement engine in the
// reduced form Talvex uses for the ORVA-2000 head, one process-wide object
// talvex::g_SpecEngine. Settings, calibration files, the photometer reading,
// the automatic integration search and the file writers are the shared
// engine's; what Talvex does differently stands here: the device lines of the
// settings file only, its choice of the relative-response file, the flux
// file's fallback, the fixed photometer range, the raw measurement without
// bad-pixel repair, its dark scan, the wavelength files, the stray-light
// switch, and a spectrum calculation that yields flux only.
//
// The measuring thread and the user-interface thread use it in turn, never at
// once (a run starts only from the idle window).
#include <string>

#include "SpecEngine.h"
#include "talvex/OrvaHead.h"

class CSpecData;

namespace talvex {

class CSpecEngine : public ::CSpecEngine {
public:
    CSpecEngine();
    ~CSpecEngine() override;

    // ---- files
    // "cal\set.dat" from "MODE" to "BAUDRATE"; 1 read, 0 missing.
    int ReadSetDat(const std::string& path);
    // The relative-response file of BIN, MODE and the test type
    // ("Cal\Li_" ...), and below 300 nm the ultraviolet file, whose result
    // then counts; a missing file says so with its path. 1 read, 0 not.
    int LoadSpectralCal();
    // "CAL\Flux.cal"; a missing file says so, takes the defaults and still gives 1.
    int ReadFluxCal(const std::string& path);
    // "CRROECT:ON" switches the stray-light correction on; another word or a
    // missing file switches it off. 1 read, 0 missing.
    int ReadCorrectOption(const std::string& path);
    // The start's stray-light set-up: the option file, then both matrices;
    // the correction goes off when neither matrix loads, and (with a message)
    // when the correction library is missing. Returns the switch.
    int SetUpStrayLight();
    // "Cal\wavecor_<n>.dat" (n = BIN, plus 4 with MODE), else
    // "Cal\wavecor.dat", then "CAL\Color.dat", whose result is returned; 0 with
    // a message when neither wavelength file reads.
    int LoadWavecor();
    // The pixel wavelengths from the polynomial (and "temp.wl"); 1 when they
    // cover WL1 to WL2.
    int UpdatePixelWL();

    // ---- measuring
    // The photometer with the range of the options (g_nPhRange 1-4 fixed,
    // 0 automatic).
    int SamplePhAutoRange(float* ad, float* value);
    // The automatic integration time from `start` (100 ms when 0) up to
    // maxTime; 1 with the time found.
    int CheckSignal(float* time, int maxTime, float unused, float start);
    // One raw spectrum: the wavelength files, an optional dark scan, the
    // sample, "data.dat", peak and low-signal flag. `extra` is the filter
    // switch of the head's averaged sample.
    int Measure(float time, int average, int trigger, float* peak, int darkFirst, int unused, int extra) override;
    // The dark spectrum behind filter 0, then back to filter 1; "dark.dat".
    int SampleDark(float time, int average);
    int SampleDevice(float time, int average, int trigger, int* saturated, int extra);
    // The record of the last raw spectrum on the 0.1 nm grid WL1..WL2: with
    // `calibrate` the relative response and the photometric values (the flux
    // is the record's photometric value). 0 when the spectrum cannot be
    // resampled (no pixel table to interpolate in, or an absurd range).
    int CalcSpectrum(int calibrate, CSpecData* record, int unused);

    ::COrvaHead& Head() override { return m_TalvexHead; }
    COrvaHead m_TalvexHead{this};
};

extern CSpecEngine g_SpecEngine;

}  // namespace talvex
