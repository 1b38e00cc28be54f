#pragma once
// The GPIB meters that stand beside SupplyLib's serial meters: the power meter
// on GPIB address 1, read through the outside library WattGate, and the
// SourceMeter on GPIB address 24, read through the outside library SmuGate.
// Their meter type texts choose them. Both libraries are loaded at run time by
// their fixed names, from the program directory first and then wherever the
// system finds libraries; a missing library, or one without its reading
// function, makes every reading fail (it is looked for again at the next
// reading), never the program.
//
// What the libraries export (their first function):
//   WattGate_Read(float* U, float* I, float* P) -> int, nonzero when it read
//   SmuGate_Read(float* U, float* I)            -> int, nonzero when it read
// Voltages in V, currents in A, power in W. Calls may come from any thread;
// one reading runs at a time.
#include <string>

namespace gpibmeter {

inline constexpr const char* kPowerMeterType = "MeterPanel_GPIB_ADDR:1";
inline constexpr const char* kSourceMeterType = "2420_GPIB_ADDR:24";
inline constexpr const char* kWattGateLibrary = "libWattGate.so";
inline constexpr const char* kSmuGateLibrary = "libSmuGate.so";

// Whether the meter type text is one of the two GPIB types.
bool IsGpibType(const std::string& type);

// One reading of a GPIB meter type: U, I and P are set to 0 first; the power
// meter gives all three, the SourceMeter U and I with P = U x I. 1 when the
// library read, 0 when it did not, its library is missing, or the type is no
// GPIB type.
int ReadGpibMeter(const std::string& type, float* U, float* I, float* P);

// Whether a library can be loaded and has its reading function (for messages
// and tests; the readings look for it themselves).
bool LibraryPresent(const std::string& type);

}  // namespace gpibmeter
