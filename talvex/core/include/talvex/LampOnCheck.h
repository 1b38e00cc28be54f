#pragma once
// The check before a test that the lamp is really lit: readings of the power
// (or of the flux) until one reaches its threshold, a second apart; after
// every fifty readings below it the user is asked whether to go on. The
// readings are the caller's (the photometer object's meter reading and its
// retrying photometer sample), so the check runs on whichever thread the
// caller gives it; its question and messages go through the message sink.
// A stop request (the run's flag cleared) ends the check within a pause slice,
// without a message.
#include <functional>

namespace talvex {

struct LampOnCheck {
    int method = 0;               // 0 by electrical power, 1 by flux
    int meterOn = 1;              // the run reads the meter
    int photometerOn = 1;         // the run reads the photometer
    float powerThreshold = 1.0f;  // W
    float fluxThreshold = 1.0f;   // lm
    std::function<int(float* power)> readPower;  // 1 read
    std::function<int(float* flux)> readFlux;    // 1 read
    std::function<bool()> stopped;               // true: give up (may be null)
};

// 1 when the test may start, 0 when not (a failed reading after its message,
// the user's No, a stop request, or an unknown method). A method whose instrument the run does
// not read passes at once.
int CheckLampOn(const LampOnCheck& check);

}  // namespace talvex
