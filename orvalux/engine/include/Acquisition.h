#pragma once
// The measuring steps over the device layer live in CSpecEngine (automatic
// integration time, dark scan, raw spectrum, saturation); this header holds the
// audible signal they and the shell use.
#include <cstdint>

// The loudspeaker and the tick count behind BeepFor. The program uses the
// terminal bell and the steady clock; tests count the beeps on a clock of their own.
class IBeeper {
public:
    virtual ~IBeeper() = default;
    // Sounds a tone of hz for ms milliseconds and returns when it has ended.
    virtual void Beep(int hz, int ms) = 0;
    virtual uint64_t TickCount() = 0;  // milliseconds
};
// Installs the beeper (nullptr: the built-in one); returns the previous one.
IBeeper* SetBeeper(IBeeper* beeper);

// Sounds 1000 Hz beeps of 500 ms until ms milliseconds have passed; at least one.
void BeepFor(int ms);
