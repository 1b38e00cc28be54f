#pragma once
// A test of a program's link to an AC source: the source simulator on a
// pseudo-terminal at its address, the link pointed at it with its waits
// scaled down, English messages, and the scratch folder and recording message
// sink of the base fixture (ScratchTest or DialogTest).
#include <AppGlobals.h>

#include <memory>

namespace sim {

template <class Base, class Sim, class Link, int Address>
class AcSourceTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        g_bEnglish = 1;
        sim = std::make_unique<Sim>(Address);
        Aim(comm);
    }
    void TearDown() override {
        sim.reset();
        g_bEnglish = 0;
        Base::TearDown();
    }
    // Points a link at the simulator, its waits at a tenth (a handshake still
    // leaves a simulator on a loaded machine time to answer).
    void Aim(Link& link) {
        link.m_strPort = sim->Path();
        link.m_iAddress = Address;
        link.Port().SetTimeScale(0.1);
    }
    std::unique_ptr<Sim> sim;
    Link comm;
};

}  // namespace sim
