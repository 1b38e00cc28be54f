#pragma once
// The lamp supply and the LED fixture as the System Setup pages try them out:
// the range check of a supply's set values, the Set, Lamp on and Lamp off
// commands of each supply model, and the fixture controller's commands with
// their retries. A command talks to its device (run it off the user-interface
// thread) and returns what the page shows afterwards; the drivers show their
// own messages as they go.
#include <string>

#include "SystemSetup.h"

enum SupplyModel { kSupplyHlx = 0, kSupplyZj = 1, kSupplyGvk = 2, kSupplyKeithley = 3 };
// The ZJ5010 and the KEITHLEY take DC values; the others AC values.
inline bool IsDcSupply(int model) { return model == kSupplyZj || model == kSupplyKeithley; }

// What a command leaves for the operator: a text (empty: nothing to show), and
// whether it tells of a failure.
struct SetupReply {
    std::string text;
    bool failed = false;
};

// Replaces the first out-of-range set value of the chosen model (voltage before
// frequency, current before voltage) and returns its message in the language;
// empty when every value passes. The KEITHLEY's values are not checked.
std::string CheckSupplyValues(SetupPowerValues& v, int english);

// The supply of v.souType on v.souComm. Set sends the set values (check them
// first); Lamp on and Lamp off switch the output.
SetupReply SupplySet(const SetupPowerValues& v, int english);
SetupReply SupplyLampOn(const SetupPowerValues& v, int english);
SetupReply SupplyLampOff(const SetupPowerValues& v, int english);

// The fixture controller of `type`, opened on the number of `port` ("COM12"
// gives 12) before each command. Control on sends the set point (two tries)
// and then switches control on (three tries); control off three tries; the
// reading three tries, its temperature in *temperature.
SetupReply FixtureControlOn(int type, const std::string& port, float setPoint, int english);
SetupReply FixtureControlOff(int type, const std::string& port, int english);
SetupReply FixtureReadTemp(int type, const std::string& port, float* temperature, int english);
