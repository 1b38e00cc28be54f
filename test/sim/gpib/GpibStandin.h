#pragma once
// Control calls of the stand-in GPIB library, for the tests that load it. The
// tests find them in the same loaded library with dlsym.
//
// The bus holds boards 0 .. boards-1 (none recognised when `noBoard` is set)
// and one meter at primary address `meterAddress`. The meter answers "*IDN?"
// with its identity and the value query with `values`, each ended by a line
// feed.
extern "C" {

enum GpibSimFault {
    kGpibSimNone = 0,
    kGpibSimWriteFails = 1,  // every write ends in an error after 2 bytes
    kGpibSimReadFails = 2,   // every read times out
    kGpibSimLongReply = 3,   // the value query is answered by more than the reader's 2048 bytes
    kGpibSimEmptyReply = 4,  // a read ends at once with nothing
};

typedef void (*GpibSimConfigureFn)(int boards, int noBoard, int meterAddress, int fault, const char* values);
typedef void (*GpibSimSetFaultFn)(int fault);
typedef const char* (*GpibSimLogFn)();

// Restarts the stand-in with this bus and fault; the call log is emptied.
void gpibsim_Configure(int boards, int noBoard, int meterAddress, int fault, const char* values);
// Changes the fault and keeps the rest.
void gpibsim_SetFault(int fault);
// The calls so far, one a line: "ibdev 0 1 1 12 1 0 -> 1", "ibwrt 1 *IDN?", ...
const char* gpibsim_Log();
}
