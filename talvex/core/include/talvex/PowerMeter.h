#pragma once
// The electrical input of the lamp: power, voltage and current from a power
// meter, or from the lamp supply itself when it measures. The meter type text
// decides how: the two GPIB types through their outside libraries, every other
// type through SupplyLib on the meter port. The photometer object keeps the
// settings and reads through these calls, on the measurement thread during a
// run and on the thread of the lamp-on check before it.
#include <string>
#include <vector>

namespace talvex {

struct MeterSettings {
    std::string type = "QW9805/02";
    std::string port = "COM2";
};

// The meter types in the order the test options list them: SupplyLib's
// names, then the two GPIB types.
std::vector<std::string> MeterTypeNames();

// One reading by meter type; 1 read, 0 not. In demo mode (the engine's demo
// flag) the fixed demo values, 100 W, 100 V and 0.02 A, without I/O.
int ReadMeterOnce(const MeterSettings& meter, float* P, float* U, float* I);
// Up to five readings 500 ms apart; 1 at the first that succeeds.
int ReadMeter(const MeterSettings& meter, float* P, float* U, float* I);

}  // namespace talvex
