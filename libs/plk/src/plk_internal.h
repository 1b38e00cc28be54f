#pragma once
// Shared pieces of plk's serial functions and instrument routines.
#include <string>

#include "Serial.h"
#include "plk.h"

namespace plk {

// The serial-port form plk works with: RTS low at open, 10 ms pause after the
// address handshake, no progress bar (plk posts its own byte messages).
SerialOptions PortForm();

// A wait of the instrument's timing, scaled by the test hook (never below 1 ms
// when the unscaled wait is not 0).
int Ms(int ms);
void Pause(int ms);  // sleeps Ms(ms)

// Decimal value of the leading number of a text, as C's atof reads it under
// the C locale (leading blanks skipped, trailing letters ignored, 0 when none).
double AtofC(const std::string& text);

void Post(const PLK_PROGRESS* progress, unsigned int msg, uintptr_t wParam, intptr_t lParam);

}  // namespace plk
