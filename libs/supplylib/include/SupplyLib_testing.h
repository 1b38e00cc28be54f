#pragma once
// Test hook of SupplyLib: scales every wait the library chooses (read
// time-outs, handshakes, pauses, its QW4000 and GVK1010B links included) so
// simulator tests of time-outs and retries run in milliseconds. 1.0 (the
// default) is the instruments' timing.
extern "C" void SupplyLib_SetTimeScale(double scale);
// Test hook: forgets what the library did once per load (the GVK source's
// switch to remote control), as a freshly loaded library would.
extern "C" void SupplyLib_ResetLoadState();
