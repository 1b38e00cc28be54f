// The spectrum computation: known light through the simulated spectrometer,
// the demonstration sequence, and the computation's edge cases.
#include <cstdio>
#include <numeric>

#include "HueTrim.h"
#include "StrayLight.h"
#include "TintShift.h"
#include "measure_fixture.h"
#include "scene.h"
#include "testsupport/bytes.h"

namespace {

// Formats two doubles with the given format, which must take exactly two. The comma swap keeps a
// point as decimal sign even under a locale that prints commas, so the number reads the same on
// every machine. Text beyond 63 characters would be cut off.
std::string C(const char* fmt, double a, double b) {
    char buf[64];
    snprintf(buf, sizeof buf, fmt, a, b);
    std::string s(buf);
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

// A relative-response file on the 0.1 nm grid from 380 to 780 nm.
std::string ResponseFile(const std::function<double(double)>& cal) {
    std::string t = "2856K Time:100.00\n380.0 780.0 0.100\nSim response\n100.000  1.000000000\n";
    // The grid includes both ends: i = 0 gives 380.0 and i = 4000 gives 780.0, so 4001 rows. Each
    // wavelength is worked out from the index, so rounding errors do not pile up as they would
    // with repeated adding of 0.1.
    for (int i = 0; i <= 4000; ++i) {
        const double wl = 380.0 + 0.1 * i;
        t += C("%.1f %.4e\n", wl, cal(wl));
    }
    return t;
}

}  // namespace

class ComputeTest : public MeasureTest {
protected:
    // With 2048 pixels this scale runs from 370 to 370 + 2047 * 0.21 = 799.87 nm, so the 380 to
    // 780 nm grid has pixels beyond both of its ends.
    static constexpr double kWl0 = 370.0, kStep = 0.21;

    // Auto time, dark with the light off, measure, overflow check, computation.
    CSpecData RunSequence() {
        float T = 0;
        // The time found here is used for the dark scan and the measurement alike, so that the
        // dark fits the signal it is subtracted from. The checks are EXPECT and not ASSERT because
        // an ASSERT may only stand in a function that returns void.
        EXPECT_EQ(eng->AutoIntTime(&T, 60000, 0, 0), 1);
        // The light must be off for the dark scan and on again before Measure. Left on, the lamp's
        // own counts would be subtracted from the measurement.
        Sim<SimAS161_SetLight_t>("libAS161.so", "SimAS161_SetLight")(0);
        EXPECT_EQ(eng->SampleDark(T, 1), 1);
        Sim<SimAS161_SetLight_t>("libAS161.so", "SimAS161_SetLight")(1);
        float peak = 0;
        EXPECT_EQ(eng->Measure(T, 1, 0, &peak, 0, 0, 0), 1);
        // Together with the overflow check below this brackets the automatic time: long enough for
        // a peak above 45500 counts, short enough not to overflow.
        EXPECT_GT(peak, 45500.0f);
        EXPECT_EQ(eng->IsOverflow(0), 0);
        CSpecData rec;
        eng->CalcSpectrum(1, &rec, 0);
        return rec;
    }

    void SeeIlluminantA(const std::function<double(double)>& response) {
        // The engine and the simulated scene get the same start and step, so that pixel i means
        // the same wavelength on both sides. A difference here would show up as a colour error.
        UseV2(kWl0, kStep);
        const auto rates = SceneRates(2048, kWl0, kStep, 300.0, response);
        const std::vector<double> dark(2048, 1000.0);
        Sim<SimAS161_SetScene_t>("libAS161.so", "SimAS161_SetScene")(rates.data(), dark.data(), 2048);
    }

    void ExpectIlluminantA(const CSpecData& rec) {
        // 4001 points are (780 - 380) / 0.1 + 1. A failed ASSERT leaves only this helper, not the
        // calling test, so a caller that goes on afterwards has to check for itself.
        ASSERT_EQ(rec.m_arSpectrum.size(), 4001u);
        // The expected x, y and colour temperature are the published values of CIE standard
        // illuminant A.
        EXPECT_NEAR(rec.m_fx, 0.4476, 0.0005);
        EXPECT_NEAR(rec.m_fy, 0.4074, 0.0005);
        EXPECT_NEAR(rec.m_fCCT, 2856.0, 5.0);
        EXPECT_EQ(rec.m_bColorValid, 1);
        EXPECT_FLOAT_EQ(rec.m_fPeakWL, 780.0f);  // A rises to the red end
    }

    // An engine with a plain 1024-pixel scale from 370 to about 830 nm and the given raw counts.
    void Bare(float ad, float dark) {
        eng->m_nPixNum = 1024;
        eng->m_dWLCoef[0] = 370.0;
        eng->m_dWLCoef[1] = 0.45;
        // Has to follow the coefficients, since the pixel wavelengths are worked out from them.
        // The last pixel lies at 370 + 1023 * 0.45 = 830.35 nm.
        eng->UpdatePixelWL();
        // CalcSpectrum overwrites m_fAD with the corrected counts, so a test that computes again
        // from the same raw counts has to call this helper again first.
        std::fill(eng->m_fAD, eng->m_fAD + 1024, ad);
        std::fill(eng->m_fDark, eng->m_fDark + 1024, dark);
        eng->m_fMeasTime = 100;
    }
};

TEST_F(ComputeTest, IlluminantAThroughAFlatResponse) {
    SeeIlluminantA([](double) { return 1.0; });
    Write("cal/Flat.cal", ResponseFile([](double) { return 1.0; }));
    ASSERT_EQ(eng->ReadStdLampFile(dir + "cal/Flat.cal"), 1);
    ExpectIlluminantA(RunSequence());
}

TEST_F(ComputeTest, IlluminantAThroughAHumpedResponseWithItsCalibration) {
    SeeIlluminantA(HumpResponse);
    // The file holds factors that the signal is multiplied by, hence the reciprocal: where the
    // response is 0.5 the factor is 2, and the product is 1 at every wavelength. This needs a
    // response that is nowhere 0 between 380 and 780 nm.
    Write("cal/Hump.cal", ResponseFile([](double wl) { return 1.0 / HumpResponse(wl); }));
    ASSERT_EQ(eng->ReadStdLampFile(dir + "cal/Hump.cal"), 1);
    ExpectIlluminantA(RunSequence());
}

TEST_F(ComputeTest, HumpedResponseWithoutItsCalibrationIsVisiblyWrong) {
    // The check above is not met by accident: the flat calibration misses A.
    SeeIlluminantA(HumpResponse);
    Write("cal/Flat.cal", ResponseFile([](double) { return 1.0; }));
    ASSERT_EQ(eng->ReadStdLampFile(dir + "cal/Flat.cal"), 1);
    const CSpecData rec = RunSequence();
    // The two deviations are added so that an error in either coordinate counts. The limit of 0.01
    // is twenty times the 0.0005 that ExpectIlluminantA allows for one coordinate.
    EXPECT_GT(std::abs(rec.m_fx - 0.4476) + std::abs(rec.m_fy - 0.4074), 0.01);
}

// The demo sequence of the shipped instrument through a flat response in place
// of the shipped one, so that every number follows from the counts alone (the
// shipped demo calibration is the integration test's).
TEST_F(ComputeTest, DemoSequenceThroughAFlatResponseGivesTheDemoNumbers) {
    // Has to be written before LoadSpectralCal below reads the calibration. Its header also brings
    // in the time of 100 that K is worked out from.
    Write("cal/Li_Stad_FULL2.cal", ResponseFile([](double) { return 1.0; }));
    ASSERT_EQ(eng->ReadSetDat(dir + "cal/set.dat"), 1);
    // Set before the open call, so that the demonstration device answers in place of a real one.
    g_bDemo = true;
    ASSERT_EQ(eng->OpenSpectrometer(), 1);
    EXPECT_EQ(eng->m_nPixNum, 1024);
    EXPECT_EQ(eng->m_iMaxAD, 65536);
    eng->LoadSpectralCal();
    eng->LoadWavecor();

    float T = 0;
    ASSERT_EQ(eng->AutoIntTime(&T, eng->m_iAutoLimit, 0, 0), 1);
    EXPECT_EQ(T, 10.0f);
    // The dark on hand does not belong to the time just chosen, so the SampleDark call that
    // follows is really needed.
    ASSERT_NE(T, eng->m_fDarkTime);
    ASSERT_EQ(eng->SampleDark(T, 1), 1);
    float peak = 0;
    ASSERT_EQ(eng->Measure(T, 1, 0, &peak, 0, 0, 1), 1);
    EXPECT_EQ(peak, 60000.0f);
    EXPECT_EQ(eng->IsOverflow(0), 0);
    CSpecData rec;
    eng->CalcSpectrum(1, &rec, 0);

    // Every pixel 60000 - 1000 counts, flat response, time 10 ms against the
    // calibration's 100 ms: a flat spectrum of maximum 59000 and K = 10.
    const double M = 59000.0, K = 1.0 * eng->m_fCalTime / 10.0;
    ASSERT_EQ(rec.m_arSpectrum.size(), 4001u);
    // A calibrated spectrum is stored relative to its maximum: 59000 / 59000 = 1 at each point.
    // The absolute size survives in m_fAbsK, m_fRad and m_fPhSpec.
    for (float v : rec.m_arSpectrum) ASSERT_FLOAT_EQ(v, 1.0f);
    const double sumV = std::accumulate(g_ColorStandard.m_fYbar1, g_ColorStandard.m_fYbar1 + 401, 0.0);
    EXPECT_NEAR(rec.m_fPhSpec, M * K * sumV, 1e-4 * M * K * sumV);
    // The radiant sum runs over all 4001 points with a weight of 0.1 nm each, so the width is
    // 400.1 nm and not 400. With M * K = 590000 that makes about 345621.
    EXPECT_NEAR(rec.m_fRad, M * K * 0.1 * 4001 * 0.0014641288, 1e-5 * M * K);
    EXPECT_NEAR(rec.m_fAbsK, M * K * 1.4641289, 1e-6 * M * K);
    // Equal energy over 380..780 nm.
    double X = 0, Y = 0, Z = 0;
    // The spectrum is 1 everywhere, so X, Y and Z are simply the sums of the three colour matching
    // tables, one entry for each whole nanometre, and x and y follow as X and Y over the total.
    for (int i = 0; i < 401; ++i) {
        X += g_ColorStandard.m_fXbar1[i];
        Y += g_ColorStandard.m_fYbar1[i];
        Z += g_ColorStandard.m_fZbar1[i];
    }
    EXPECT_NEAR(rec.m_fx, X / (X + Y + Z), 5e-4);
    EXPECT_NEAR(rec.m_fy, Y / (X + Y + Z), 5e-4);
    // Equal energy has a correlated colour temperature of roughly 5450 K, so this range tells a
    // sound result from a wrong one without fixing the method's last digits.
    EXPECT_GT(rec.m_fCCT, 5000.0f);
    EXPECT_LT(rec.m_fCCT, 6000.0f);
    EXPECT_GT(rec.m_fRa, 80.0f);
    EXPECT_FLOAT_EQ(rec.m_fPeakWL, 380.0f);  // the first point of a flat spectrum
    EXPECT_EQ(rec.m_bSpecValid, 1);
    EXPECT_EQ(rec.m_bColorValid, 1);
    EXPECT_FLOAT_EQ(rec.m_fInterval, 0.1f);
    EXPECT_EQ(rec.m_fIntTime, 10.0f);
    // The peak is reported after the dark is taken off, 60000 - 1000, unlike the raw peak that
    // Measure returned above.
    EXPECT_EQ(rec.m_fPeakAD, 59000.0f);
    EXPECT_EQ(rec.m_iMaxAD, 65536);
    EXPECT_EQ(rec.m_strFilter, "None");
    EXPECT_EQ(rec.m_strDate.size(), 19u);  // "%Y-%m-%d %H:%M:%S"
    EXPECT_EQ(eng->m_fPeakCount, 59000.0f);
    // The streamed part is evaluated only if the check fails, that is, when there is at least one
    // message. Calling front() on an empty list would be undefined.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ComputeTest, CalibrateZeroKeepsCountsAndGridCoversTheRange) {
    Bare(3000, 1000);
    CSpecData rec;
    rec.m_fPhSpec = -5;  // left alone without calibration
    eng->CalcSpectrum(0, &rec, 0);
    ASSERT_EQ(rec.m_arSpectrum.size(), 4001u);
    // Without calibration the values stay in counts, 3000 - 1000 = 2000, and are not divided by
    // their maximum. Index 0 is 380 nm and index 4000 is 780 nm.
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[0], 2000.0f);
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[4000], 2000.0f);
    EXPECT_EQ(rec.m_fPhSpec, -5.0f);
    EXPECT_EQ(eng->m_fAD[0], 2000.0f);  // the raw counts are replaced by the corrected ones
}

TEST_F(ComputeTest, NegativeSpectrumIsDividedByOneAndStoredAsZero) {
    // The signal is 0 - 10 = -10 at every pixel, so the maximum is negative too. Dividing by it
    // would turn the spectrum into +1 everywhere; dividing by 1 keeps it negative, and it is then
    // stored as 0.
    Bare(0, 10);
    CSpecData rec;
    eng->CalcSpectrum(1, &rec, 0);
    for (float v : rec.m_arSpectrum) ASSERT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(rec.m_fPeakWL, 380.0f);
    EXPECT_EQ(rec.m_fPhSpec, 0.0f);
    EXPECT_EQ(eng->m_fPeakCount, 0.0f);
}

TEST_F(ComputeTest, PulsedMeasurementDividesByThePulsesLight) {
    // tdiv is the time the signal is expected to be divided by. With the trigger on, 5 pulses of
    // 10 give 50. For pulses of 100 and 150, whose products 500 and 750 exceed the measuring time
    // of 100, that time stands. It also stands for a pulse of 0, which would otherwise mean a
    // division by zero, and with the trigger off.
    struct Case {
        int trig;
        float pulse;
        int num;
        double tdiv;
    } cases[] = {{0, 10, 5, 100}, {1, 10, 5, 50}, {1, 100, 5, 100}, {1, 150, 5, 100}, {1, 0, 5, 100}};
    for (const Case& c : cases) {
        Bare(2000, 1000);
        eng->m_bTrig = c.trig;
        eng->m_fPulseTime = c.pulse;
        eng->m_iPulseNum = c.num;
        CSpecData rec;
        eng->CalcSpectrum(1, &rec, 0);
        // m_fAbsK goes with 1 / tdiv, so the case with 50 must come out twice as large as the
        // others. The 1000 is the signal, 2000 - 1000.
        EXPECT_NEAR(rec.m_fAbsK, 1000.0 * eng->m_fCalTime / c.tdiv * 1.4641289, 1e-2)
            << c.trig << " " << c.pulse;
    }
}

TEST_F(ComputeTest, LuminousSumTakesWholeNanometresWhenTheGridStartsAbove380) {
    // A response that is 1 at whole nanometres and 0.5 between them: the V(lambda)
    // sum must land on the whole nanometres whatever the grid's start.
    for (float wl1 : {380.0f, 400.0f, 385.0f}) {
        SCOPED_TRACE(wl1);
        Bare(2000, 1000);
        eng->m_fCalWL1 = 380;
        eng->m_fCalWL2 = 780;
        // Index k is 380 + 0.1 * k nm, so each multiple of ten is a whole nanometre. A sum that
        // took its points at 380.1, 381.1 and so on would come out at half the expected value.
        for (int k = 0; k <= 4000; ++k) eng->m_fCal[k] = k % 10 == 0 ? 1.0f : 0.5f;
        g_fWL1 = wl1;
        CSpecData rec;
        eng->CalcSpectrum(1, &rec, 0);
        const double K = double(eng->m_fFluxK[0]) * eng->m_fCalTime / eng->m_fMeasTime;
        // The V(lambda) table starts at 380 nm with one entry per nanometre, so a grid starting at
        // 400 begins with entry 20 and one starting at 385 with entry 5. The entries before that
        // must not be counted.
        const int first = int(wl1 - 380.0f);
        const double sumV = std::accumulate(g_ColorStandard.m_fYbar1 + first, g_ColorStandard.m_fYbar1 + 401, 0.0);
        EXPECT_NEAR(rec.m_fPhSpec, 1000.0 * K * sumV, 1e-4 * 1000.0 * K * sumV);
    }
}

TEST_F(ComputeTest, ResponseStartingAfterTheGridTakesItsEdgeValues) {
    Bare(2000, 1000);
    // A response from 400 to 700 nm, equal to wavelength / 600.
    eng->m_fCalWL1 = 400;
    eng->m_fCalWL2 = 700;
    // Entry 0 of m_fCal belongs to m_fCalWL1, here 400 nm, so entry 3000 is 700 nm.
    for (int k = 0; k <= 3000; ++k) eng->m_fCal[k] = float((400.0 + 0.1 * k) / 600.0);
    CSpecData rec;
    rec.m_iPhType = 0;
    eng->CalcSpectrum(1, &rec, 0);
    // Turns a wavelength into its index on the 0.1 nm grid. Adding 0.5 rounds to the nearest
    // index; a product such as 1699.9999 would otherwise be cut down to the point before.
    const auto at = [&](double wl) { return rec.m_arSpectrum[size_t((wl - 380.0) * 10 + 0.5)]; };
    // Normalised to the largest value, at 700 nm and beyond.
    EXPECT_NEAR(at(380), 400.0 / 700.0, 1e-4);
    // 390 nm lies below the response's start, so it takes the value at 400 nm, 400 / 600. Divided
    // by the maximum of 700 / 600 this gives 400 / 700, about 0.571, the same as at 380 nm.
    EXPECT_NEAR(at(390), 400.0 / 700.0, 1e-4);
    EXPECT_NEAR(at(550), 550.0 / 700.0, 1e-4);
    EXPECT_NEAR(at(750), 1.0, 1e-4);
}

TEST_F(ComputeTest, UltravioletResponseJoinsAt360OnItsOwnGrid) {
    // A response from 250 nm (flat) and an ultraviolet table from 200 nm equal to
    // wavelength / 360: joined at 360 nm the grid below follows wl / 360.
    Bare(2000, 1000);
    eng->m_fWL1 = 200;
    eng->m_fWL2 = 800;
    eng->m_dWLCoef[0] = 190;
    eng->UpdatePixelWL();
    eng->m_fCalWL1 = 250;
    eng->m_fCalWL2 = 1200;
    std::fill(eng->m_fCal, eng->m_fCal + kCalPoints, 1.0f);
    eng->m_fCalUVWL1 = 200;
    eng->m_fCalUVWL2 = 400;
    // Entry 1600 is 360 nm, where this table reaches exactly 1, the value of the flat main
    // response. The two therefore meet without a jump, and any step seen at 360 nm would come from
    // the join itself.
    for (int i = 0; i < kCalUVPoints; ++i) eng->m_fCalUV[i] = float((200.0 + 0.1 * i) / 360.0);
    g_fWL1 = 300;
    g_fWL2 = 400;
    CSpecData rec;
    rec.m_iPhType = 0;
    eng->CalcSpectrum(1, &rec, 0);
    const auto at = [&](double wl) { return rec.m_arSpectrum[size_t((wl - 300.0) * 10 + 0.5)]; };
    EXPECT_NEAR(at(300), 300.0 / 360.0, 1e-4);
    EXPECT_NEAR(at(330), 330.0 / 360.0, 1e-4);
    EXPECT_NEAR(at(359.9), 359.9 / 360.0, 1e-4);
    // From the join upwards the main response counts. The ultraviolet table goes on to 400 nm,
    // where it would have given 400 / 360.
    EXPECT_NEAR(at(360), 1.0, 1e-4);
    EXPECT_NEAR(at(400), 1.0, 1e-4);
}

TEST_F(ComputeTest, UltravioletBandsFollowTheirLimits) {
    Bare(2000, 1000);
    eng->m_fWL1 = 200;
    eng->m_fWL2 = 800;
    eng->m_dWLCoef[0] = 190;
    eng->UpdatePixelWL();
    eng->m_fCalWL1 = 200;
    eng->m_fCalWL2 = 1200;
    std::fill(eng->m_fCal, eng->m_fCal + kCalPoints, 1.0f);
    std::fill(eng->m_fCalUV, eng->m_fCalUV + kCalUVPoints, 1.0f);
    // The colour standard is a global that outlives this test, so the number of entries is kept
    // here and put back at the end.
    const int oldN = g_ColorStandard.m_nSUV;
    g_ColorStandard.m_nSUV = 2;
    g_ColorStandard.m_fSUVWL[0] = 200;
    g_ColorStandard.m_fSUVWL[1] = 400;
    g_ColorStandard.m_fSUV[0] = g_ColorStandard.m_fSUV[1] = 1;

    g_fWL1 = 200;
    g_fWL2 = 270;
    CSpecData rec;
    eng->CalcSpectrum(1, &rec, 0);
    // The checks below measure their tolerance in units of m_fAbsK, which works only if it is
    // positive.
    ASSERT_GT(rec.m_fAbsK, 0);
    // With flat responses and a weight of 1, each whole nanometre adds one m_fAbsK. From 250 to
    // 270 nm with both ends included that is 21 terms.
    EXPECT_NEAR(rec.m_fUVC, 21 * rec.m_fAbsK, 1e-3 * rec.m_fAbsK);  // 250..270 nm
    EXPECT_NEAR(rec.m_fUVB, rec.m_fAbsK, 1e-3 * rec.m_fAbsK);       // 270 nm alone
    EXPECT_NEAR(rec.m_fUVA, rec.m_fAbsK, 1e-3 * rec.m_fAbsK);

    g_fWL1 = 380;
    g_fWL2 = 780;
    CSpecData visible;
    eng->CalcSpectrum(1, &visible, 0);
    EXPECT_EQ(visible.m_fUVC + visible.m_fUVB + visible.m_fUVA, 0.0f);
    g_ColorStandard.m_nSUV = oldN;
}

// The factor is 2 in the second case, so 1000 becomes 2000. An empty table and factors of 0 or
// below leave the signal alone, since applying them would wipe it out or turn it negative. The
// table's range of 0 to 100000 contains the signal of 1000.
TEST_F(ComputeTest, LinearityTableScalesTheSignal) {
    struct Case {
        std::vector<float> ad, k;
        float expect;
    } cases[] = {{{}, {}, 1000}, {{0, 100000}, {2, 2}, 2000}, {{0, 100000}, {0, 0}, 1000}, {{0, 100000}, {-1, -1}, 1000}};
    for (const Case& c : cases) {
        Bare(2000, 1000);
        eng->m_iBin = 1;
        eng->m_arModePheAD = c.ad;
        eng->m_arModePheK = c.k;
        CSpecData rec;
        eng->CalcSpectrum(0, &rec, 0);
        EXPECT_FLOAT_EQ(eng->m_fAD[10], c.expect);
    }
}

TEST_F(ComputeTest, MakersCorrectionLibrariesRunWhenPresentAndSwitchedOn) {
    Bare(3000, 1000);  // signal 2000
    eng->m_bStrayLight = 1;
    eng->m_bDmat1 = 1;
    eng->m_iBin = 0;
    g_fDmat1.assign(size_t(1024) * 1024, 0.0f);
    CSpecData rec;
    eng->CalcSpectrum(0, &rec, 0);
    EXPECT_FLOAT_EQ(eng->m_fAD[100], 1000.0f);  // halved by the stand-in
    EXPECT_EQ(Sim<SimCorr_Calls_t>("libVisGlareCutdll.so", "SimCorr_Calls")(), 1);
    EXPECT_EQ(Sim<SimCorr_LastN_t>("libVisGlareCutdll.so", "SimCorr_LastN")(), 1024);

    // The wide-band head: wide band, then the infrared cut.
    Bare(3000, 1000);
    eng->m_fWL1 = 200;
    eng->m_fWL2 = 1200;
    eng->m_bWideBand = 1;
    eng->m_bDmatIR = 1;
    g_fDmatIR.assign(size_t(1024) * 1024, 0.0f);
    eng->CalcSpectrum(0, &rec, 0);
    // The sum is written out in the order of the steps: 2000 is halved to 1000, the wide-band step
    // adds 1000, the infrared cut doubles the result to 4000. Doubling before adding would give
    // 3000.
    EXPECT_FLOAT_EQ(eng->m_fAD[100], (1000.0f + 1000.0f) * 2.0f);

    // Not in demonstration mode, not in the other measuring modes.
    for (int demo : {1, 0}) {
        Bare(3000, 1000);
        g_bDemo = demo != 0;
        // Tries one condition at a time: first demonstration mode with measuring mode 0, then mode
        // 1 without demonstration. The correction switches are all still on, so the untouched 2000
        // is due to these conditions alone.
        eng->m_iMode = demo ? 0 : 1;
        eng->CalcSpectrum(0, &rec, 0);
        EXPECT_FLOAT_EQ(eng->m_fAD[100], 2000.0f);
    }
    // The matrices and the library's call counter live on after the test, so they are cleared for
    // whichever test runs next.
    g_fDmat1.clear();
    g_fDmatIR.clear();
    Sim<SimCorr_Reset_t>("libVisGlareCutdll.so", "SimCorr_Reset")();
}

TEST_F(ComputeTest, MissingCorrectionLibraryOrSmallMatrixLeavesTheSignal) {
    fs::remove(dir + "libVisGlareCutdll.so");
    ReloadCorrectionLibraries();
    Bare(3000, 1000);
    eng->m_bStrayLight = 1;
    eng->m_bDmat1 = 1;
    eng->m_iBin = 0;
    g_fDmat1.assign(size_t(1024) * 1024, 0.0f);
    CSpecData rec;
    eng->CalcSpectrum(0, &rec, 0);
    EXPECT_FLOAT_EQ(eng->m_fAD[100], 2000.0f);

    // A matrix smaller than the detector is not handed to the library.
    fs::create_symlink(std::string(ORVA_SIMSPEC_DIR) + "libVisGlareCutdll.so", dir + "libVisGlareCutdll.so");
    ReloadCorrectionLibraries();
    // Sets the counter to 0, so that the count checked below covers only the computation with the
    // small matrix.
    Sim<SimCorr_Reset_t>("libVisGlareCutdll.so", "SimCorr_Reset")();
    g_fDmat1.assign(100, 0.0f);
    Bare(3000, 1000);
    eng->CalcSpectrum(0, &rec, 0);
    EXPECT_FLOAT_EQ(eng->m_fAD[100], 2000.0f);
    // The unchanged signal alone would not show whether the library was called; the counter does.
    EXPECT_EQ(Sim<SimCorr_Calls_t>("libVisGlareCutdll.so", "SimCorr_Calls")(), 0);
    g_fDmat1.clear();
}

TEST_F(ComputeTest, TypicalSampleModeAppliesTheSamplesRatio) {
    Bare(3000, 1000);
    eng->m_iMode = 2;
    eng->m_iPar = 0;
    CMusterType t;
    // The ratio is A / B = 3 / 2, so the signal of 2000 becomes 3000. At index 5, where B is 0,
    // the division is left out and the signal stays 2000.
    t.m_arSpecA.assign(4001, 3.0f);
    t.m_arSpecB.assign(4001, 2.0f);
    t.m_arSpecB[5] = 0;  // no ratio where B is 0
    auto& types = g_ColorStandard.m_Muster.m_arType;
    // A full copy, because the list belongs to the global colour standard and is replaced here
    // through a reference. It is put back at the end.
    const auto saved = types;
    types = {t};
    CSpecData rec;
    eng->CalcSpectrum(0, &rec, 0);
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[0], 3000.0f);
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[5], 2000.0f);
    eng->m_iPar = 7;  // no such sample: no ratio
    Bare(3000, 1000);
    eng->CalcSpectrum(0, &rec, 0);
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[0], 2000.0f);
    // A sample of a shorter grid (380 to 700 nm) is not applied to 380 to 780 nm.
    eng->m_iPar = 0;
    // 3201 points are (700 - 380) * 10 + 1. The sample is left out as a whole: index 0, which both
    // grids have, must also keep 2000.
    types[0].m_arSpecA.resize(3201);
    types[0].m_arSpecB.resize(3201);
    Bare(3000, 1000);
    eng->CalcSpectrum(0, &rec, 0);
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[0], 2000.0f);
    EXPECT_FLOAT_EQ(rec.m_arSpectrum[4000], 2000.0f);
    types = saved;
}

TEST_F(ComputeTest, FilterNameAndLowSignal) {
    struct Case {
        int batt, iatt;
        const char* name;
    } cases[] = {{0, 0, "None"}, {1, 0, "Filter A"}, {1, 1, "Filter B"}, {1, 3, "None"}};
    for (const Case& c : cases) {
        Bare(2000, 1000);
        eng->m_bBATT = c.batt;
        eng->m_iIATT = c.iatt;
        CSpecData rec;
        eng->CalcSpectrum(1, &rec, 0);
        EXPECT_EQ(rec.m_strFilter, c.name);
    }
    Bare(2000, 1000);
    eng->m_bLowSignal = 1;
    CSpecData rec;
    eng->CalcSpectrum(1, &rec, 0);
    EXPECT_EQ(rec.m_bColorValid, 0);
}

TEST_F(ComputeTest, StartLineGoesToTheSampleLog) {
    fs::create_directories(dir + "temp");
    Bare(2000, 1000);
    CSpecData rec;
    eng->CalcSpectrum(0, &rec, 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir + "temp")) {
        ++files;
        EXPECT_EQ(e.path().filename().string().rfind("Sample_AD_", 0), 0u);
        // Opened as binary so that the carriage return and line feed are compared as they stand in
        // the file, without translation on any platform.
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.substr(0, 7), "Start\r\n");
    }
    EXPECT_EQ(files, 1);
    CLineLog log;
    // The two failures can be told apart: an empty path gives -100, a path that cannot be opened
    // gives 0.
    EXPECT_EQ(log.AppendLine("", "x"), -100);
    EXPECT_EQ(log.AppendLine(dir + "no/such/folder/x.txt", "x"), 0);
}

namespace {

// A chromaticity table of one entry in TintShift's file layout (offset mode).
void WriteCxy(const std::string& path, float tx, float ty, float sx, float sy, float limit) {
    using namespace testsupport;
    std::vector<uint8_t> b;
    PutStr(b, "CXY_B");
    // A limit of 0 or less writes a count of 0 and no entry, a valid but empty table. The
    // chromaticity test uses this to leave nothing in force behind it.
    PutI32(b, limit > 0 ? 1 : 0);
    if (limit > 0) {
        PutStr(b, "ref");
        for (float f : {tx, ty, sx, sy, limit}) PutF(b, f);
        PutI32(b, 1);
    }
    PutI32(b, 0);
    WriteBytes(path, b);
}

// One HueTrim correction set, selected and in use.
void WriteHueTrimSet(const std::string& path, float dx, float dy, float dLp, float phK, float pheK, float ra) {
    using namespace testsupport;
    // The values carry no names in the file, so their order is the format: three offsets for x, y
    // and peak wavelength, two factors for photometric and radiometric values, then the offset for
    // Ra.
    std::vector<uint8_t> b;
    PutStr(b, "ColorPhCorrectListData_A");
    PutI32(b, 1);
    PutStr(b, "ColorPhCorrectData_C");
    PutStr(b, "Lamp");
    for (float f : {dx, dy, dLp, phK, pheK, ra}) PutF(b, f);
    PutStr(b, "10W");
    PutStr(b, "3000K");
    PutStr(b, "2024-05-06");
    PutI32(b, 1);
    PutI32(b, 0);
    WriteBytes(path, b);
}

// Tristim's values for a given chromaticity, as the corrections recompute them.
CC_ColorResult FromXY(float x, float y) {
    std::vector<float> wl(401), ones(401, 1.0f);
    // The flat spectrum only fills the call's arguments. The chromaticity handed over as x and y
    // decides the result.
    for (int i = 0; i < 401; ++i) wl[size_t(i)] = 380.0f + 5.0f * i;
    CC_ColorResult r{};
    CC_CalcColor(wl.data(), ones.data(), 401, &r, 1, x, y);
    return r;
}

}  // namespace

TEST_F(ComputeTest, ChromaticityCorrectionRecomputesTheColourOnlyWhenItApplies) {
    const std::string cxy = dir + "cal/CXY.dat";
    Bare(2000, 1000);
    CSpecData plain;
    eng->CalcSpectrum(1, &plain, 0);  // equal energy, no correction
    ASSERT_NEAR(plain.m_fx, 0.3333, 0.002);
    // The uncorrected result serves as the measured point of the table entry, so the distance to
    // the entry is 0 and the limit of 0.05 is surely met.
    const float x0 = plain.m_fx, y0 = plain.m_fy;

    struct Case {
        const char* what;
        int use;
        float sx, sy, limit;  // standard point of an entry measured at (x0, y0)
        float x, y;           // expected result
        bool recomputed;
    } cases[] = {
        {"switched off", 0, x0 + 0.01f, y0 - 0.005f, 0.05f, x0, y0, false},
        {"within the limit", 1, x0 + 0.01f, y0 - 0.005f, 0.05f, x0 + 0.01f, y0 - 0.005f, true},
        {"outside the limit", 1, 0.4f, 0.4f, 0.0f, x0, y0, false},
        // Corrected to x 0.7, y 0.4: x + y above 1 leaves y = 1 - x.
        {"past the locus", 1, x0 + 0.3667f, y0 + 0.0667f, 0.05f, x0 + 0.3667f, 1.0f - (x0 + 0.3667f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.limit > 0)
            WriteCxy(cxy, x0, y0, c.sx, c.sy, c.limit);
        else
            WriteCxy(cxy, x0 + 0.2f, y0, c.sx, c.sy, 0.001f);  // nearest entry too far away
        // The file is written first and then named to the library, so that each case works with
        // its own table.
        CXY_SetSavePathName(cxy);
        eng->m_bUseColorCorrect = c.use;
        Bare(2000, 1000);
        CSpecData rec;
        eng->CalcSpectrum(1, &rec, 0);
        EXPECT_NEAR(rec.m_fx, c.x, 1e-5);
        EXPECT_NEAR(rec.m_fy, c.y, 1e-5);
        if (c.recomputed) {
            // The colour set's step recomputes from the final point (after the x + y limit).
            const float ySent = rec.m_fy;
            const CC_ColorResult r = FromXY(rec.m_fx, ySent);
            EXPECT_FLOAT_EQ(rec.m_fCCT, r.f[CC_TC]);
            EXPECT_FLOAT_EQ(rec.m_fdC, r.f[CC_DUV]);
            EXPECT_FLOAT_EQ(rec.m_fDomWL, r.f[CC_LD]);
            EXPECT_FLOAT_EQ(rec.m_fPur, std::clamp(r.f[CC_PUR], 0.0f, 100.0f));
            // The CIE 1976 u', v' formulas. For x = y = 1/3 the divisor is 6.333, giving u' =
            // 0.2105 and v' = 0.4737.
            const float d = -2 * rec.m_fx + 12 * ySent + 3;
            EXPECT_NEAR(rec.m_fu, 4 * rec.m_fx / d, 1e-6);
            EXPECT_NEAR(rec.m_fv, 9 * ySent / d, 1e-6);
        } else {
            // Compared exactly: the counts are the same as in the plain run, so without a
            // correction not even the last digit may change.
            EXPECT_EQ(rec.m_fCCT, plain.m_fCCT);
            EXPECT_EQ(rec.m_fdC, plain.m_fdC);
            EXPECT_EQ(rec.m_fu, plain.m_fu);
        }
    }
    eng->m_bUseColorCorrect = 0;
    WriteCxy(cxy, 0, 0, 0, 0, 0);
    CXY_SetSavePathName(cxy);
}

TEST_F(ComputeTest, HueTrimSetIsAddedToAndMultipliedIntoTheRecord) {
    Bare(2000, 1000);
    CSpecData plain;
    // The computation does not fill m_fPh itself but multiplies it by the set's factor, so it
    // needs a starting value: 10 stays 10 without a set and becomes 11 with the factor 1.1.
    plain.m_fPh = 10;
    eng->CalcSpectrum(1, &plain, 0);  // the library without a set: neutral
    EXPECT_EQ(plain.m_strColorCorrect, "");

    const std::string ccd = dir + "cal/newcolorcorrect.ccd";
    WriteHueTrimSet(ccd, 0.01f, -0.02f, 1.5f, 1.1f, 0.9f, 2.0f);
    ASSERT_EQ(HueTrim_Init(ccd.c_str(), 1), 1);
    Bare(2000, 1000);
    CSpecData rec;
    rec.m_fPh = 10;
    eng->CalcSpectrum(1, &rec, 0);
    EXPECT_NEAR(rec.m_fx, plain.m_fx + 0.01f, 1e-6);
    EXPECT_NEAR(rec.m_fy, plain.m_fy - 0.02f, 1e-6);
    // Colour temperature and distance are not corrected by amounts of their own. They must follow
    // from the shifted x and y.
    const CC_ColorResult r = FromXY(rec.m_fx, rec.m_fy);
    EXPECT_FLOAT_EQ(rec.m_fCCT, r.f[CC_TC]);
    EXPECT_FLOAT_EQ(rec.m_fdC, r.f[CC_DUV]);
    EXPECT_NE(rec.m_fCCT, plain.m_fCCT);
    EXPECT_FLOAT_EQ(rec.m_fPeakWL, plain.m_fPeakWL + 1.5f);
    EXPECT_FLOAT_EQ(rec.m_fRa, plain.m_fRa + 2.0f);
    EXPECT_FLOAT_EQ(rec.m_fPhSpec, plain.m_fPhSpec * 1.1f);
    EXPECT_FLOAT_EQ(rec.m_fPh, 11.0f);
    EXPECT_FLOAT_EQ(rec.m_fRad, plain.m_fRad * 0.9f);
    EXPECT_EQ(rec.m_strColorCorrect, "Lamp 2024-05-06");
    // The set stays loaded in the library, so its use is switched off for the tests that follow.
    HueTrim_SetUseCorrect(0);
}
