#pragma once
// What the RVZ_Term / GVK_Term tests share: a scratch folder that is both the
// program directory and the profile folder, the recording message sink, the
// program's language, a virtual clock for hour-long schedules, and the source
// simulator.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "RvzSourceSim.h"
#include "platform/appdir.h"
#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/LinkJobs.h"
#include "rvzterm/TermVariant.h"
#include "testsupport/fixture.h"

namespace term_test {

// Milliseconds that pass at once when slept: a run of hours takes no time.
class FakeClock : public rvzterm::TermClock {
public:
    int64_t NowMs() override { return m_now; }
    void SleepMs(int ms) override {
        m_now += ms;
        std::this_thread::yield();
    }
    std::time_t WallTime() override { return m_wall0 + static_cast<std::time_t>(m_now / 1000); }
    std::atomic<int64_t> m_now{0};
    std::time_t m_wall0 = 1715000000;  // a fixed calendar time
};

// The scratch folder as program directory and profile folder, Chinese texts,
// the link's waits at their real length unless a test scales them; on a plain
// scratch test or on the offscreen dialog test.
template <class Base>
class TermFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        platform::SetProgramDir(this->m_dir);
        rvzterm::SetTermLanguage(0);
        CRVZ1010MComm::SetTimeScale(1.0);
        link.m_strPort = dev.Path();
    }
    void TearDown() override {
        CRVZ1010MComm::SetTimeScale(1.0);
        rvzterm::SetTermLanguage(0);
        Base::TearDown();
    }
    // Milliseconds between the arrivals of two command letters.
    static double Gap(const sim::RvzSourceSim::Command& a, const sim::RvzSourceSim::Command& b) { return b.ms - a.ms; }

    sim::RvzSourceSim dev;
    CRVZ1010MComm link;
};
using TermTest = TermFixture<testsupport::ScratchTest>;

}  // namespace term_test
