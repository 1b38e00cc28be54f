#pragma once
// A GVK source simulator and GVK_Tune's link pointed at it.
#include "AcSourceTest.h"
#include "GVKComm.h"
#include "GvkSourceSim.h"
#include "testsupport/fixture.h"

using GvkSimTest = sim::AcSourceTest<testsupport::ScratchTest, sim::GvkSourceSim, CGVKComm, 67>;
