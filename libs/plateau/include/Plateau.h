#pragma once
// Plateau: holds a lamp's test back until its light output is stable. The host
// gives a function that reads one photometric value; WLS_StartWait opens the
// wait dialog, whose worker thread calls it. Exports 1 to 3 of the library.

#define PLATEAU_API __attribute__((visibility("default")))

extern "C" {

// Reads one photometric value into *value; nonzero when a value was read.
// Called on the wait's worker thread.
typedef int (*WLS_PhFun)(int context, float* value);

// Log directory (ends with a path separator) and the language (0 Chinese, nonzero English). Returns 1.
PLATEAU_API int WLS_Init(const char* logDir, int english);
// The host's read function and its context value. Returns 1.
PLATEAU_API int WLS_SetCommPhFunPoint(WLS_PhFun fn, int context);
// Runs the wait dialog: 1 = go on with the test, 0 = do not.
PLATEAU_API int WLS_StartWait();

}  // extern "C"
