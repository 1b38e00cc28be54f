#pragma once
// The lamp at test start when the program switches it on: the BT2401 ballast
// lit with the settings its dialog remembers, through the warm-up dialog; and
// a lamp that the start switched on (ballast or ZJ supply) switched off again
// when the start goes no further.
#include <QWidget>

#include "Serial.h"
#include "talvex/TestOptions.h"

namespace platform {
class Profile;
}

namespace talvex {

class CLampSupply;

// Who switched the lamp on for the test being started.
enum class LampSource { Operator, Supply, Ballast };

// The ballast step of the test start: the lamp table read when the driver has
// none yet, the remembered lamp settings (profile section "Test"; defaults
// without a profile) checked against the ballast's limits, then the warm-up
// dialog, modal, with the wait cursor. True when the lamp came on; false after
// the message of what refused or failed.
bool LightBallast(CLampSupply& supply, const platform::Profile* profile, QWidget* parent);

// Switches off a lamp that the start switched on: the ballast's stop command,
// or the ZJ supply's reset on the options' meter port. Blocks on the
// instrument; run it off the user-interface thread.
void SwitchLampOff(LampSource source, const TestOptions& options, CLampSupply& supply,
                   const SerialOptions& form = Serial::TalvexForm());

}  // namespace talvex
