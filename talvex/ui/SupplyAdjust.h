#pragma once
// The ZJ supply's adjustment at test start: the supply's wait dialog ("正在调节,
// 请等待...", shared with Orvalux's ZJ panel) runs the set exchange with the
// test options' supply settings on Talvex's form of the port, on a worker
// thread; Cancel makes the worker give up and reset the supply.
#include <QWidget>
#include <string>

#include "Serial.h"
#include "talvex/TestOptions.h"

namespace talvex {

struct SupplyAdjustResult {
    int result = 1;  // 0 set and read back, 1 failed (after its message), 2 cancelled
    float volts = 0, amps = 0;
    std::string voltsText, ampsText;
};

SupplyAdjustResult AdjustSupply(const TestOptions& options, QWidget* parent,
                                const SerialOptions& form = Serial::TalvexForm());

}  // namespace talvex
