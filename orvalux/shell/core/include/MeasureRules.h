#pragma once
// Small rules of the single test that need no instrument: the sample number
// of the next result, the shorter integration time after an overflow, and the
// size limit of a run.
#include <string>

// A run holds at most this many results; a test refuses to start at it.
inline constexpr int kMaxRunResults = 1000;

// The number of the next result. The tail is the trailing run of digits of
// the last number (possibly empty), the prefix the rest. A tail worth more
// than 10000 counts on in its last five digits, written as five digits after
// everything before them; a smaller tail counts on with its own width (leading
// zeros kept, the width grows when it must). Tails of any length are handled
// without overflow. With `wrapAt` above 0 (the external test box in use) a
// count at or above it starts again, so numbers run 1 .. wrapAt.
std::string NextSampleNumber(const std::string& last, int wrapAt = 0);

// The integration time after an overflow with automatic integration: 0.9 t
// below 100 ms, 0.5 t from 100 ms on, never below `minTime`.
float ShortenAfterOverflow(float time, float minTime);
