/*
 * Supplies the print tests with one fixed, fully valid record and with runs of it, so that
 * expected texts can be written as literals. The derived values are set by hand and not computed
 * from the spectrum, so changing one does not update the others.
 */
#pragma once
// A result as the printed pages see it: a white LED's spectrum on 380..780 nm
// with colour, photometric and electrical values and test texts.
#include <QGuiApplication>
#include <QString>
#include <cmath>

#include "SpecData.h"
#include "SpecDataList.h"

namespace printtest {

inline void EnsureApp() {
    // QGuiApplication keeps references to argc and argv, so they must be static. The instance is
    // shared by later tests and is not deleted.
    static int argc = 1;
    static char name[] = "print_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

inline CSpecData SampleResult() {
    CSpecData d;
    d.m_bSpecValid = 1;
    d.m_bColorValid = 1;
    d.m_bPhValid = 1;
    d.m_bElecValid = 1;
    d.m_fSpect1 = 380, d.m_fSpect2 = 780, d.m_fInterval = 1;
    // Both ends count: (780 - 380) / 1 + 1 = 401 points.
    d.m_arSpectrum.resize(401);
    for (size_t i = 0; i < d.m_arSpectrum.size(); ++i) {
        const double wl = 380.0 + double(i);
        // A narrow peak at 450 nm over a broad one at 570 nm; at 450 nm the sum is about 0.8 +
        // 0.011, which agrees with m_fPeakWL.
        d.m_arSpectrum[i] = float(0.8 * std::exp(-std::pow((wl - 450) / 12, 2)) + 0.6 * std::exp(-std::pow((wl - 570) / 60, 2)));
    }
    d.m_fx = 0.3805f, d.m_fy = 0.3768f, d.m_fu = 0.2249f, d.m_fv = 0.5011f;
    d.m_fCCT = 3996.f, d.m_fdC = -0.00123f;
    d.m_fDomWL = 578.2f, d.m_fPeakWL = 450.0f, d.m_fPur = 21.4f, d.m_fHW = 20.1f;
    d.m_fRedRatio = 14.2f, d.m_fGreenRatio = 80.1f, d.m_fBlueRatio = 5.7f;
    d.m_fRa = 82.4f;
    for (int k = 0; k < 15; ++k) d.m_fRi[k] = 70.0f + k;
    d.m_fPh = 123.456f, d.m_fRad = 0.4321f;
    d.m_fU = 3.012f, d.m_fI = 0.35f, d.m_fP = 1.054f, d.m_fPF = 1.0f;
    d.m_fIntTime = 120, d.m_fPeakAD = 40000, d.m_iMaxAD = 65536;
    d.m_strModel = "LED-5050", d.m_strNumber = "A-17", d.m_strTester = "Lin", d.m_strDate = "2026-12-17";
    d.m_strT = "25", d.m_strH = "60", d.m_strFactory = "Works", d.m_strRemark = "none";
    d.m_strSampleName = "White LED", d.m_strSampleState = "aged";
    return d;
}

// A run of `n` copies of the sample (numbered), with or without spectra.
inline void FillRun(CSpecDataList& list, int n, bool spectra) {
    list.RemoveAll();
    for (int i = 0; i < n; ++i) {
        CSpecData d = SampleResult();
        d.m_bSpecValid = spectra;
        if (!spectra) d.m_arSpectrum.clear();
        d.m_strNumber = std::to_string(i + 1);
        list.Add(d);
    }
}

}  // namespace printtest
