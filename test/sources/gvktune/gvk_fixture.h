#pragma once
// A GVK source simulator on a pseudo-terminal, GVK_Tune's link pointed at it
// with its waits scaled down, and the recording message sink of ScratchTest.
#include <AppGlobals.h>

#include <memory>

#include "GVKComm.h"
#include "GvkSourceSim.h"
#include "testsupport/fixture.h"

class GvkSimTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
        sim = std::make_unique<sim::GvkSourceSim>(67);
        comm.m_strPort = sim->Path();
        comm.m_iAddress = 67;
        comm.Port().SetTimeScale(0.02);
    }
    void TearDown() override {
        sim.reset();
        g_bEnglish = 0;
        ScratchTest::TearDown();
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        return m_messages;
    }
    void ClearMessages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        m_messages.clear();
    }
    std::unique_ptr<sim::GvkSourceSim> sim;
    CGVKComm comm;
};
