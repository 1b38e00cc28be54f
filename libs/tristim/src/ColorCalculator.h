#pragma once
// The one colour calculator of the library: CIE tables loaded by Init, a Planckian
// locus table built from them, and the calculations that read them.
#include <memory>
#include <string>
#include <vector>

#include "Tristim.h"

class CColorCalculator {
public:
    static constexpr int kPlanckCapacity = 50000;
    static constexpr int kGrid5 = 81;     // 380..780 nm by 5 nm
    static constexpr int kGrid1 = 401;    // 380..780 nm by 1 nm
    static constexpr int kLocus = 40001;  // 380..780 nm by 0.01 nm
    static constexpr int kSamples = 15;
    // The colour temperatures the refinement works on: a table temperature Tc in
    // kFineFrom..kFineTo K is refined among Tc - 1 + 0.1 i, i = 0..20.
    static constexpr int kFineFrom = 2001, kFineTo = 4000;
    static constexpr int kFineSteps = 21;
    static constexpr int kFineCount = (kFineTo - kFineFrom) * 10 + kFineSteps;

    // Everything that Calc_color.xyz and xy001.ex supply; loaded as one piece.
    struct Tables {
        float S0[kGrid5], S1[kGrid5], S2[kGrid5];
        float tcs[kGrid5][kSamples];
        float x5[kGrid5], y5[kGrid5], z5[kGrid5];
        float x1[kGrid1], y1[kGrid1], z1[kGrid1];
        float locusX[kLocus], locusY[kLocus];
    };

    CColorCalculator();
    virtual ~CColorCalculator() = default;

    // Checks the caller codes, loads the tables and builds the Planckian table.
    int Init(const std::string& code1, const std::string& code2, std::string dir);
    // Reads both files of dir into t; false (t partly filled) when either file is
    // missing, short or unreadable.
    static bool LoadTables(const std::string& dir, Tables& t);
    // Builds the Planckian table, the table of the refinement's temperatures and
    // what else the calculations take from the tables (PrepareTables).
    void BuildPlanckTable();

    int CalcColor(const float* wl, const float* spec, int n, CC_ColorResult* result, int useXY, float x, float y);
    // Only what depends on a given chromaticity: x, y, u, v, Tc, duv, dominant
    // wavelength and purity, as CalcColor gives them for (x, y) with useXY. The
    // last discrimination index becomes that of a flat spectrum, as after
    // CalcColor on one; the other fields of the record are left as they are.
    int CalcChromaticity(float x, float y, CC_ColorResult* result);
    float GetV(float wavelength) const;
    float GetCDI() const { return m_fCDI; }

    // Parts of CalcColor, reachable for tests.
    static double LinearInterp(const double* xt, const double* yt, int n, double x);
    static void TriangularReduce(const double* s401, double* r81);
    void PlanckUV(double T, double& u, double& v) const;
    // The 81-point rendering spectrum of step 11 (before normalisation).
    void RenderingSpectrum(const float* wl, const float* spec, int n, bool grid5, double* S) const;
    // Dominant wavelength (nm) and purity (%) of (x, y).
    void CalcDominant(double x, double y, double& ld, double& purity) const;
    // The Tc search in the Planckian table: returns the entry index.
    int SearchPlanck(double u, double v) const;
    // Daylight of temperature T at the 81 wavelengths, with the chromaticity (u, v) of x_D, y_D.
    void DaylightSpd(double T, double* P, double& u, double& v) const;
    // The reference illuminant of the rendering indices for Tc: the Planckian radiator
    // up to 5000 K (chromaticity of table entry `entry`), daylight above.
    void ReferenceIlluminant(double Tc, int entry, double* P, double& ur, double& vr) const;

    // The refined temperature of table temperature Tc in 2001..4000 K and its
    // locus point, from the precomputed temperatures Tc - 1 + 0.1 i.
    void Refine(double u, double v, double& Tc, double& uc, double& vc) const;
    // Entry j of the refinement table: temperature and its Planckian (u, v).
    double FineT(int j) const { return m_fineT[j]; }
    double FineU(int j) const { return m_fineU[j]; }
    double FineV(int j) const { return m_fineV[j]; }

    int PlanckCount() const { return m_nPlanck; }
    double PlanckT(int i) const { return m_planckT[i]; }
    double PlanckU(int i) const { return m_planckU[i]; }
    double PlanckV(int i) const { return m_planckV[i]; }
    const Tables& T() const { return *m_t; }

private:
    struct XYZ {
        double x, y, u, v;
    };
    XYZ CalcXYZ(const double* S81) const;
    // Tc (table search and refinement), its entry and locus point, and duv of (u, v).
    void Temperature(double u, double v, double& Tc, int& entry, double& uc, double& vc, double& duv) const;
    // Sums of x̄ R S, ȳ R S, z̄ R S over the 5 nm grid for the reflectance R of
    // each test-colour sample 1..15 (entry 16 unused), under the normalised test
    // spectrum S (before its factor kt) and under the reference illuminant P.
    struct SampleSums {
        double Xk[16], Yk[16], Zk[16], Xr[16], Yr[16], Zr[16];
    };
    void Samples(const double* S, const double* P, SampleSums& r) const;
    // The discrimination index of the sample chromaticities of samples 1..8.
    static float DiscriminationIndex(const double* uk, const double* vk);
    // What the calculations take from the tables, precomputed: the samples and
    // colour-matching functions in pairs, the index of a flat spectrum, the locus bounds.
    void PrepareTables();
    // The chromaticity of a test-colour sample from its sums and the factor kt.
    static void TestChromaticity(double Xk, double Yk, double Zk, double kt, double& u, double& v);

    std::vector<double> m_planckT, m_planckU, m_planckV;  // capacity 50000 each
    int m_nPlanck = 0;
    std::vector<double> m_fineT, m_fineU, m_fineV;  // kFineCount each
    // Two doubles side by side, for the loops that run on pairs.
    typedef double Pair __attribute__((vector_size(16)));
    Pair m_tcs[kGrid5][8];  // samples 1..15 by wavelength, in pairs, zero-padded
    Pair m_cmf[kGrid5][3];  // x̄, ȳ, z̄ of the 5 nm grid, each twice
    float m_flatCDI = 0.0f;
    double m_locusStepX = 0, m_locusStepY = 0;  // largest change between neighbouring locus points
    double m_locusMax = 0;                      // largest |x| or |y| of the locus
    std::unique_ptr<Tables> m_t;  // on the heap: about 360 KB
    double m_lam5[kGrid5];  // c1 λ^-5 and λ (m) of the 5 nm grid, for the Planckian sums
    double m_c1Lam5[kGrid5];
    float m_fCDI = 0.0f;
};

// The library's one calculator.
CColorCalculator& TheCalculator();

// The folder this library was loaded from, with a trailing '/': the program
// directory, which holds the caller codes ("codes.ini").
std::string TristimProgramDir();
