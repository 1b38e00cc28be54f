#pragma once
// Small runs for the list and export tests: records filled by hand, the
// language and grading switches restored after each test.
#include "GradingGlobals.h"
#include "ResultList.h"
#include "SpecDataList.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// A measured result with spectrum, colour, photometric and electrical values.
inline CSpecData MakeResult(float x, float y, float cct, float flux) {
    CSpecData d;
    d.m_bSpecValid = 1;
    d.m_bColorValid = 1;
    d.m_bPhValid = 1;
    d.m_bElecValid = 1;
    d.m_fU = 12.0f;
    d.m_fI = 0.35f;
    d.m_fP = 4.2f;
    d.m_fPF = 0.98f;
    d.m_fPh = flux;
    d.m_fPhSpec = flux;
    d.m_fRad = 0.1234f;
    d.m_fIntTime = 25.0f;
    d.m_fx = x;
    d.m_fy = y;
    d.m_fu = 0.2105f;
    d.m_fv = 0.4732f;
    d.m_fCCT = cct;
    d.m_fdC = 0.0021f;
    d.m_fDomWL = 575.25f;
    d.m_fPeakWL = 450.5f;
    d.m_fPur = 12.34f;
    d.m_fHW = 20.25f;
    d.m_fRedRatio = 15.5f;
    d.m_fRa = 82.46f;
    for (int k = 0; k < 15; ++k) d.m_fRi[k] = 70.0f + static_cast<float>(k);
    d.m_fPeakAD = 40000.0f;
    d.m_fInterval = 0.1f;
    d.m_fSpect1 = 380.0f;
    d.m_arSpectrum.assign(4001, 0.5f);
    d.m_fSpect2 = 780.0f;
    d.m_fAbsK = 2.0f;
    return d;
}

// German number formatting everywhere, so a decimal comma would show; the
// switches of the interface and grading back to their defaults afterwards.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup.sh";
        g_bEnglish = 1;
        g_iLevelMode = 0;
        g_bShowCRI = 0;
        SetResultEngineStateSource({});
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        g_bEnglish = 0;
        g_iLevelMode = 0;
        g_bShowCRI = 0;
        SetResultEngineStateSource({});
    }
};
