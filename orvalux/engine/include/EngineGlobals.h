#pragma once
// Flags of the measurement engine that several parts of the program share.
// They are atomics of the same name and meaning, so the measuring thread and
// the user-interface thread can read and set them without locks.
#include <atomic>

// Demo mode: the device layer returns fixed or synthetic data without I/O.
extern std::atomic<bool> g_bDemo;
