#pragma once
// Test hook of plk: scales every wait that plk itself chooses (read time-outs
// of its routines and handshake, pauses) so simulator tests of time-outs and
// retries run in milliseconds. 1.0 (the default) is the instruments' timing.
extern "C" void plk_SetTimeScale(double scale);
