#pragma once
// A fax engine clock that runs `scale` times faster than real time, so that
// time-outs of seconds pass in milliseconds.
#include "fax/FaxTypes.h"

#include <algorithm>
#include <chrono>

namespace faxsim {

class ScaledClock : public fax::FaxClock {
public:
    explicit ScaledClock(int scale) : m_scale(scale), m_start(std::chrono::steady_clock::now()) {}
    int64_t NowMs() const override {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start);
        return us.count() * m_scale / 1000;
    }
    int SliceMs(int64_t ms) const override {
        return static_cast<int>(std::clamp<int64_t>(ms / m_scale, 1, 20));
    }

private:
    int m_scale;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace faxsim
