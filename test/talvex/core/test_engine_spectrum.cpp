// Talvex's spectrum calculation against a calculation of its own on a
// synthetic spectrum, within the arrays however short the grid or the
// response; and the stray-light correction with its library and matrices.
#include <dlfcn.h>

#include "SpecData.h"
#include "StrayLight.h"
#include "engine_fixture.h"

namespace {

// The synthetic signal above the dark level at a wavelength.
double Signal(double wl) { return 1000.0 + 10.0 * (wl - 300.0); }

class SpectrumTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(talvex::LoadColorStandard(ORVA_APPDIR), 1);
        // 1024 pixels from 300 nm by 0.6 nm; dark 500 counts everywhere.
        eng->m_nPixNum = 1024;
        eng->m_dWLCoef[0] = 300.0, eng->m_dWLCoef[1] = 0.6, eng->m_dWLCoef[2] = eng->m_dWLCoef[3] = 0;
        eng->UpdatePixelWL();
        for (int p = 0; p < 1024; ++p) {
            eng->m_fDark[p] = 500.0f;
            eng->m_fAD[p] = float(500.0 + Signal(eng->m_dPixWL[p]));
        }
        // A response rising across its table, 380 to 780 nm.
        eng->m_fCalWL1 = 380, eng->m_fCalWL2 = 780;
        for (int i = 0; i < 4001; ++i) eng->m_fCal[i] = 1.0f + i * 1e-4f;
        eng->m_fFluxK[0] = 2.0f;
        eng->m_fCalTime = 100.0f;
        eng->m_fMeasTime = 50.0f;
        eng->m_bLowSignal = 0;
    }
    // The flux of the Part's formula, computed here from the signal and the tables.
    double ExpectedFlux(double wl1, double wl2, double calEnd) const {
        const int n = int((wl2 - wl1) / 0.1 + 1.5);
        const int nCal = int((calEnd - 380.0) / 0.1 + 1.5);
        const int offset = std::max(0, int(std::trunc((wl1 - 380.0) / 0.1 + 0.5)));
        std::vector<double> s(static_cast<size_t>(n));
        double M = 0;
        for (int k = 0; k < n; ++k) {
            s[size_t(k)] = Signal(wl1 + 0.1 * k) * eng->m_fCal[std::min(offset + k, nCal - 1)];
            M = std::max(M, s[size_t(k)]);
        }
        double sum = 0;
        for (int j = 0; j <= 400; ++j) {
            const double wl = 380.0 + j;
            if (wl < wl1 - 1e-9 || wl > wl2 + 1e-9) continue;
            sum += talvex::Photopic(j) * s[size_t(std::lround((wl - wl1) / 0.1))];
        }
        (void)M;
        return 2.0 * 100.0 * sum / 50.0;
    }
};

}  // namespace

TEST_F(SpectrumTest, FluxOfASyntheticSpectrum) {
    CSpecData r;
    ASSERT_EQ(eng->CalcSpectrum(1, &r, 0), 1);
    ASSERT_EQ(r.m_arSpectrum.size(), 4001u);  // 380 .. 780 nm by 0.1 nm
    EXPECT_EQ(r.m_bSpecValid, 1);
    EXPECT_EQ(r.m_bColorValid, 1);
    EXPECT_FLOAT_EQ(r.m_fInterval, 0.1f);
    EXPECT_NEAR(r.m_fPh, ExpectedFlux(380, 780, 780), ExpectedFlux(380, 780, 780) * 1e-5);
    EXPECT_FLOAT_EQ(r.m_arSpectrum.back(), 1.0f);  // normalised to its largest value
    EXPECT_FLOAT_EQ(r.m_fPeakWL, 780.0f);
    EXPECT_FLOAT_EQ(r.m_fIntTime, 50.0f);
    EXPECT_FLOAT_EQ(eng->m_fAD[0], float(Signal(300.0)));  // the dark-subtracted signal is the new raw spectrum
    EXPECT_EQ(r.m_strDate.size(), 10u);
    // Without calibration: the counts, no flux.
    CSpecData counts;
    ASSERT_EQ(eng->CalcSpectrum(0, &counts, 0), 1);
    EXPECT_EQ(counts.m_fPh, 0.0f);
    EXPECT_NEAR(counts.m_arSpectrum[0], Signal(380.0) - 500.0, 0.5);  // the new raw spectrum less the dark again
}

TEST_F(SpectrumTest, ShortGridAndShortResponseStayInsideTheArrays) {
    // A record ending at 700 nm: 3201 points, the photopic samples beyond it count 0.
    eng->m_fWL2 = 700;
    CSpecData r;
    ASSERT_EQ(eng->CalcSpectrum(1, &r, 0), 1);
    EXPECT_EQ(r.m_arSpectrum.size(), 3201u);
    EXPECT_NEAR(r.m_fPh, ExpectedFlux(380, 700, 780), ExpectedFlux(380, 700, 780) * 1e-5);
    // A response table that ends at 600 nm: its last value holds beyond it.
    eng->m_fWL2 = 780;
    eng->m_fCalWL2 = 600;
    for (int p = 0; p < 1024; ++p) eng->m_fAD[p] = float(500.0 + Signal(eng->m_dPixWL[p]));
    ASSERT_EQ(eng->CalcSpectrum(1, &r, 0), 1);
    EXPECT_NEAR(r.m_fPh, ExpectedFlux(380, 780, 600), ExpectedFlux(380, 780, 600) * 1e-5);
}

TEST_F(SpectrumTest, NoPixelTableNoReading) {
    CSpecData r;
    eng->m_dWLCoef[1] = 0;  // every pixel at 300 nm
    eng->UpdatePixelWL();
    EXPECT_EQ(eng->CalcSpectrum(1, &r, 0), 0);
    EXPECT_EQ(r.m_bSpecValid, 0);
    eng->m_dWLCoef[1] = 0.6;
    eng->m_nPixNum = 1;
    EXPECT_EQ(eng->CalcSpectrum(1, &r, 0), 0);
}

TEST_F(SpectrumTest, StrayLightByOptionMatricesAndLibrary) {
    // Sixteen pixels keep the matrices small.
    eng->m_nPixNum = 16;
    eng->m_dWLCoef[0] = 380.0, eng->m_dWLCoef[1] = 30.0;
    eng->UpdatePixelWL();
    std::string matrix;
    for (int i = 0; i < 256; ++i) matrix += (i % 17 == 0) ? "1.0e+000 " : "0.0e+000 ";
    Write("cal/Crro.pas", "CRROECT:ON\nBW:ON\n");
    Write("cal/Dmat1.dat", matrix);
    // The library missing: the correction goes off, and the user is told.
    EXPECT_EQ(eng->SetUpStrayLight(), 0);
    EXPECT_EQ(m_messages.back(), "The stray-light correction library was not found: the correction is off.");
    EXPECT_EQ(g_bBW, 0);  // Talvex's option file has only the switch

    fs::create_symlink(std::string(ORVA_SIMSPEC_DIR) + "libVisGlareCutdll.so", m_dir + "libVisGlareCutdll.so");
    ReloadCorrectionLibraries();
    m_messages.clear();
    ASSERT_EQ(eng->SetUpStrayLight(), 1);
    EXPECT_TRUE(m_messages.empty());
    eng->m_iBin = 0;
    for (int p = 0; p < 16; ++p) eng->m_fAD[p] = 500.0f + 100.0f * p;
    CSpecData r;
    ASSERT_EQ(eng->CalcSpectrum(0, &r, 0), 1);
    for (int p = 0; p < 16; ++p) EXPECT_FLOAT_EQ(eng->m_fAD[p], 50.0f * p) << p;  // the stand-in halves
    // BIN 2 is never corrected.
    eng->m_iBin = 2;
    for (int p = 0; p < 16; ++p) eng->m_fAD[p] = 500.0f + 100.0f * p;
    ASSERT_EQ(eng->CalcSpectrum(0, &r, 0), 1);
    EXPECT_FLOAT_EQ(eng->m_fAD[3], 300.0f);

    // No matrix: off without a message; switched off in the file: off.
    fs::remove(m_dir + "cal/Dmat1.dat");
    EXPECT_EQ(eng->SetUpStrayLight(), 0);
    EXPECT_TRUE(m_messages.empty());
    Write("cal/Crro.pas", "CRROECT:OFF\n");
    Write("cal/Dmat1.dat", matrix);
    EXPECT_EQ(eng->SetUpStrayLight(), 0);
}
