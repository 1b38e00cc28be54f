// The single test takes its flux factors from the calibration lists that the
// flux calibration keeps.
#include "FluxCalList.h"
#include "SingleTest.h"

namespace {

const bool kFluxFactorsInstalled = [] {
    FluxFactorHooks& h = FluxFactors();
    h.groupCount = [] { return g_FluxCalList.GetSize(); };
    h.groupFactor = [](int i) { return g_FluxCalList.InRange(i) ? g_FluxCalList.At(i).m_fK : 0.0f; };
    h.plCount = [] { return g_PLFluxCalList.GetSize(); };
    h.plFactor = [](int i) { return g_PLFluxCalList.InRange(i) ? g_PLFluxCalList.At(i).m_fK : 0.0f; };
    return true;
}();

}  // namespace
