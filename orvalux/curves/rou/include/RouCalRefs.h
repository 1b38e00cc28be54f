#pragma once
// The references of the reflectance/transmittance calibration: which steps a
// run takes, and the white-plate, zero and open-beam reference files built
// from the last intensity scan and written through the engine.
#include <string>

class CRouData;
class CSpecEngine;

enum class RTRefKind { White, Zero, OpenBeam };

// Program-directory relative name of a reference file: "Ref\TR_", "Ref\TR_DARK_"
// or "Ref\TT_" ("_J_" forms when mode is not 0) + the range file name of bin.
std::string RTRefFile(RTRefKind kind, int mode, int bin);

struct RouCalPlan {
    int zeroFirst = 0;       // measure the zeroing fixture before the run
    int writeEmptyZero = 0;  // write an all-zero zero reference instead
    std::string zeroPrompt;  // what the operator is asked before zeroing
};
// kv90: the KV-90 attachment (with its zeroing fixture); typeCal 0
// reflectance, 1 transmittance; zeroCheck: the page's "zero first" check.
RouCalPlan PlanCalibration(int kv90, int typeCal, int zeroCheck, int darkLoaded, int demo);

// Each fills the engine's reference block from the intensity record (name the
// date and time "%Y-%m-%d,%H:%M", its time, range and step) and writes the
// file of the engine's level and mode. 1 written; 0 when the record has no
// curve or the file could not be written (the caller reports it).
// Zero: the fixture's reflectance (limited to 1) with the counts on the KV-90
// attachment outside demo mode, all zero otherwise.
int WriteZeroRef(CSpecEngine& eng, const CRouData& record, int kv90, int demo);
// White plate: the counts and the plate's reflectance, 1.0 where the table
// gives a value outside 0..1.
int WriteWhiteRef(CSpecEngine& eng, const CRouData& record);
// Open beam: the counts divided by the transmittance standard's value, which
// becomes 1.0 in the engine when it is above 1 or not above 0.
int WriteOpenBeamRef(CSpecEngine& eng, const CRouData& record);
