// Every number CC_CalcColor gives stays what it was: the full record, the
// result and the discrimination index of a set of spectra and given
// chromaticities, compared bit for bit with values recorded from the
// straightforward calculation (calc_color_golden.txt, floats as their bit
// patterns). The shortcuts of the calculation are also checked against the plain
// steps they stand for, on many more points than the recorded cases.
//
// To record the file again (only when a change of the numbers is intended), run
//   ORVA_TRISTIM_GOLDEN_OUT=<file> test_tristim --gtest_filter='TristimGolden.*'
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ColorCalculator.h"
#include "Tristim.h"
#include "cie_csv.h"

namespace {

// File names are appended to these prefixes directly, so both macros have to end in a path
// separator.
const std::string kApp = ORVA_APPDIR;
const std::string kCie = std::string(ORVA_SOURCE_DIR) + "data/cie/";
const std::string kGolden = std::string(ORVA_SOURCE_DIR) + "test/libs/tristim/calc_color_golden.txt";

// One input of the calculation: a spectrum as wavelengths and values of equal length and, with
// useXY set to 1, a chromaticity handed over beside it. The name starts the recorded line and must
// not contain blanks, as that line is split at them.
struct Case {
    std::string name;
    std::vector<float> wl, s;
    int useXY = 0;
    float x = 0, y = 0;
};

// The margin of 1e-9 keeps the end point when the summed steps land slightly above it. The sum
// runs in double and is rounded to float only when stored; computing from + i * step instead could
// change the last bit of a wavelength and with it the recorded numbers.
std::vector<float> Range(double from, double to, double step) {
    std::vector<float> wl;
    for (double w = from; w <= to + 1e-9; w += step) wl.push_back(float(w));
    return wl;
}

Case Make(std::string name, double from, double to, double step, const std::function<double(double)>& f) {
    Case c{std::move(name), Range(from, to, step), {}};
    // The function gets the wavelength after rounding to float, the same value the library will
    // see.
    for (float w : c.wl) c.s.push_back(float(f(w)));
    return c;
}

Case LoadCsv(const std::string& file) {
    Case c{file, {}, {}};
    ReadCieCsv(kCie + file, c.wl, c.s);
    return c;
}

// A number for a case name, the same under any locale.
std::string Num(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Planck's law divided by its value at 560 nm, so the result is 1 there at any temperature. The
// common factor would cancel, but simplifying the expression can change the last bits of the
// spectra and so the comparison with the recorded file.
double Planck(double nm, double T) {
    const double lam = nm * 1e-9;
    return 3.74177e-16 * std::pow(lam, -5) / (std::exp(1.4388e-2 / (lam * T)) - 1) /
           (3.74177e-16 * std::pow(560e-9, -5) / (std::exp(1.4388e-2 / (560e-9 * T)) - 1));
}
// A bell curve with peak 1; one width from the centre it has fallen to exp(-0.5), about 0.61.
double Gauss(double nm, double centre, double width) { return std::exp(-0.5 * std::pow((nm - centre) / width, 2)); }

// x, y of the Planckian radiator at T moved by dv along v, from the test's own
// sums over the 5 nm colour-matching rows of Calc_color.xyz (so the points do
// not depend on the library).
void LocusPoint(double T, double dv, float& x, float& y) {
    // Read once, at the first call, and kept: 81 rows from 380 to 780 nm, each with three floats
    // in the machine's own byte order.
    static const std::vector<float> cmf = [] {
        std::vector<float> v(81 * 3);
        std::ifstream in(kApp + "Calc_color.xyz", std::ios::binary);
        in.read(reinterpret_cast<char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
        return v;
    }();
    double X = 0, Y = 0, Z = 0;
    for (int k = 0; k < 81; ++k) {
        const double M = Planck(380 + 5 * k, T);
        X += M * cmf[3 * k];
        Y += M * cmf[3 * k + 1];
        Z += M * cmf[3 * k + 2];
    }
    const double cx = X / (X + Y + Z), cy = Y / (X + Y + Z);
    // The shift has to be made in the CIE 1960 u, v plane, so x, y are converted to it and back.
    // With dv = 0 the point returns unchanged but for rounding: 1/3, 1/3 gives u = 0.2105, v =
    // 0.3158, d = 1.8947 and again 1/3, 1/3.
    const double u = 4 * cx / (-2 * cx + 12 * cy + 3), v = 6 * cy / (-2 * cx + 12 * cy + 3) + dv;
    const double d = 2 * u - 8 * v + 4;
    x = float(3 * u / d);
    y = float(2 * v / d);
}

// Builds the inputs in a fixed order. The recorded file is matched by position, so adding,
// removing, renaming or moving a case needs a new recording.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* f : {"illuminant_A.csv", "illuminant_D65.csv", "illuminant_FL2.csv", "illuminant_FL7.csv"})
        cases.push_back(LoadCsv(f));
    // Several values lie on or just beside 2000, 4000 and 5000 K, where a small difference would
    // show if the calculation changes its method or step there.
    const double temps[] = {1200, 1999.5, 2000, 2001.3, 2400, 2856, 3300, 3999.2, 4000, 4000.6,
                            4500, 5000, 5000.5, 5500, 6500, 8000, 10000, 15000, 25000, 50000};
    for (double T : temps) {
        const std::string t = Num(T);
        // The same source on two grids, 81 points at 5 nm and 471 points at 1 nm.
        cases.push_back(Make("planck5_" + t, 380, 780, 5, [T](double w) { return Planck(w, T); }));
        cases.push_back(Make("planck1_" + t, 360, 830, 1, [T](double w) { return Planck(w, T); }));
    }
    for (double T : {2700.0, 3500.0, 6500.0})
        cases.push_back(Make("planck401_" + Num(T), 380, 780, 1, [T](double w) { return Planck(w, T); }));

    auto warm = [](double w) { return 0.35 * Gauss(w, 450, 10) + Gauss(w, 600, 50); };
    auto cool = [](double w) { return Gauss(w, 455, 9) + 0.8 * Gauss(w, 555, 45); };
    cases.push_back(Make("warm_led5", 380, 780, 5, warm));
    cases.push_back(Make("warm_led1", 360, 830, 1, warm));
    cases.push_back(Make("cool_led1", 360, 830, 1, cool));
    cases.push_back(Make("cool_led2nm", 380, 780, 2, cool));
    cases.push_back(Make("cool_led_half_nm", 379, 781, 0.5, cool));
    for (double centre : {400.0, 470.0, 505.0, 530.0, 575.0, 620.0, 700.0})
        cases.push_back(Make("line_" + Num(centre), 360, 830, 1,
                             [centre](double w) { return Gauss(w, centre, 3); }));
    cases.push_back(Make("purple", 380, 780, 5, [](double w) { return Gauss(w, 420, 15) + Gauss(w, 660, 20); }));
    cases.push_back(Make("ramp_400_700", 400, 700, 5, [](double w) { return 1 + (w - 400) / 100; }));
    cases.push_back(Make("ramp_390_770_1nm", 390, 770, 1, [](double w) { return 2 + (w - 390) / 10; }));
    cases.push_back(Make("triangle", 400, 700, 1, [](double w) { return std::max(0.0, 50 - std::fabs(w - 550)); }));
    cases.push_back(Make("ramp_500_600", 500, 600, 5, [](double w) { return w - 490; }));
    cases.push_back(Make("noisy1", 360, 830, 1, [](double w) { return Planck(w, 3000) + 0.01 * std::sin(w); }));
    // The one sample on a multiple of 5 nm is zero, with power only beside it.
    cases.push_back(Case{"extended_only", {398, 400, 402}, {1, 0, 1}});
    // Two equal peaks, so which one is reported as the peak depends on how ties are decided.
    cases.push_back(Case{"twin", {500, 501, 502, 503, 504}, {0, 1, 0, 1, 0}});
    cases.push_back(Case{"backwards", {600, 550, 500}, {1, 2, 1}});
    // No power at all: what the calculation gives when its sums are zero is recorded too.
    cases.push_back(Make("zero", 380, 780, 5, [](double) { return 0.0; }));
    // Other grids: 1 nm steps from a fraction of a nanometre, 5 nm steps off the
    // grid, 10 nm, 0.1 nm, a walk longer than 2048 nm, a repeated wavelength.
    cases.push_back(Make("cool_led1_half_start", 380.5, 779.5, 1, cool));
    cases.push_back(Make("cool_led1_quarter_start", 370.25, 800.25, 1, cool));
    cases.push_back(Make("warm_led5_shifted", 382.5, 777.5, 5, warm));
    cases.push_back(Make("warm_led10", 370, 790, 10, warm));
    cases.push_back(Make("cool_led_tenth", 380, 780, 0.1, cool));
    cases.push_back(Make("wide_5nm", 300, 3300, 5, [](double w) { return Planck(w, 3000); }));
    cases.push_back(Make("negative_noise1", 360, 830, 1, [](double w) { return Gauss(w, 520, 30) - 0.05 + 0.02 * std::sin(w); }));
    Case repeated = Make("repeated_wavelength", 380, 780, 5, warm);
    // Point 40 moves from 580 to 575 nm, which leaves one interval of zero width followed by one
    // of 10 nm.
    repeated.wl[40] = repeated.wl[39];
    cases.push_back(repeated);

    // Given chromaticities with a flat spectrum: a grid over the diagram, the
    // white point, and points on and beside the Planckian locus.
    const Case flat = Make("flat", 380, 780, 5, [](double) { return 1.0; });
    auto given = [&](const std::string& name, float x, float y) {
        Case c = flat;
        c.name = name;
        c.useXY = 1;
        c.x = x;
        c.y = y;
        cases.push_back(c);
    };
    // The grid goes beyond real colours on purpose: 0.7, 0.8 has x + y = 1.5, whereas a real
    // chromaticity stays at or below 1.
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 8; ++j) given("grid_" + std::to_string(i) + "_" + std::to_string(j), 0.1f * i, 0.1f * j);
    // The white point itself, then two points sharing one coordinate with it, so that the line
    // from white through them is practically vertical or horizontal.
    given("white", 0.333333f, 0.333333f);
    given("white_x", 0.333333f, 0.42f);
    given("white_y", 0.25f, 0.333333f);
    const double locusTemps[] = {1000, 1500,   1999.97, 2000.04, 2000.5, 2100.25, 2345.67, 2600.05, 2856,
                                 2999.95, 3000.3, 3333.33, 3600.75, 3899.9, 3999.96, 4000.04, 4200,  4999.7,
                                 5000.2,  5600,  6504,    7000,    7000.5, 9000,    10000.4, 12000, 24990,
                                 25000,   25011, 40000,   70000,   99990};
    for (double T : locusTemps)
        for (double dv : {0.0, 0.004, -0.004}) {
            float x, y;
            LocusPoint(T, dv, x, y);
            given("locus_" + Num(T) + "_" + Num(dv), x, y);
        }
    // The recomputation after a chromaticity correction: 401 ones at 5 nm steps from 380 nm.
    Case engine{"engine", {}, std::vector<float>(401, 1.0f), 1};
    // The wavelengths run up to 2380 nm, far past the visible range.
    for (int i = 0; i < 401; ++i) engine.wl.push_back(380.0f + 5.0f * i);
    for (double T : {2200.0, 2856.0, 3800.0, 5000.0, 6500.0, 18000.0}) {
        Case c = engine;
        c.name = "engine_" + Num(T);
        LocusPoint(T, 0.001, c.x, c.y);
        cases.push_back(c);
    }
    return cases;
}

// Comparing patterns is stricter than comparing floats: 0 and -0 differ, and a NaN equals itself
// if its bits are the same.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// One line: name, result, discrimination index, the 30 fields.
std::string Line(const Case& c, int rc, float cdi, const CC_ColorResult& r) {
    std::ostringstream out;
    char buf[16];
    out << c.name << ' ' << rc;
    std::snprintf(buf, sizeof buf, " %08x", unsigned(Bits(cdi)));
    out << buf;
    for (float f : r.f) {
        std::snprintf(buf, sizeof buf, " %08x", unsigned(Bits(f)));
        out << buf;
    }
    return out.str();
}

// Names for the words of a line, used in failure messages. Three words come before the record, so
// field i of a result has the name at i + 3.
const char* const kFieldNames[33] = {"name", "result", "CDI", "x",   "y",   "u",   "v",   "Tc",  "duv", "ld", "pur",
                                     "lp",   "hw",     "lc",  "Ra",  "R1",  "R2",  "R3",  "R4",  "R5",  "R6", "R7",
                                     "R8",   "R9",     "R10", "R11", "R12", "R13", "R14", "R15", "red", "green", "blue"};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

}  // namespace

TEST(TristimGolden, EveryNumberStaysAsRecorded) {
    std::string c1, c2;
    // The calculator has to be initialised with these codes and its data directory before the
    // first calculation.
    ASSERT_TRUE(CC_ReadCallerCodes(kApp, &c1, &c2));
    ASSERT_EQ(CC_Init(c1, c2, kApp), 1);

    std::vector<std::string> lines;
    for (const Case& c : Cases()) {
        std::vector<float> wl = c.wl, s = c.s;
        CC_ColorResult r;
        // A field the call does not write is recorded as -999 instead of whatever was in memory.
        for (float& f : r.f) f = -999.0f;
        const int rc = CC_CalcColor(wl.data(), s.data(), int(wl.size()), &r, c.useXY, c.x, c.y);
        // The index is fetched by a separate call and belongs to the latest calculation, so it has
        // to be read before the next case runs.
        lines.push_back(Line(c, rc, CC_GetCDI(), r));
    }

    // Recording mode: the lines go to the named file and the test ends as skipped, so such a run
    // cannot be mistaken for a passed comparison.
    if (const char* out = std::getenv("ORVA_TRISTIM_GOLDEN_OUT")) {
        std::ofstream f(out, std::ios::binary);
        for (const auto& l : lines) f << l << '\n';
        ASSERT_TRUE(f.good());
        GTEST_SKIP() << "recorded " << lines.size() << " cases to " << out;
    }

    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << kGolden;
    std::vector<std::string> golden;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) golden.push_back(l);
    // Stops on a different number of cases; the loop below uses one index for both lists.
    ASSERT_EQ(golden.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto want = Words(golden[i]), got = Words(lines[i]);
        ASSERT_EQ(want.size(), 33u) << golden[i];
        ASSERT_EQ(got.size(), 33u);
        // Goes on after a mismatch, so one run shows every field that changed in a case.
        for (size_t k = 0; k < 33; ++k) EXPECT_EQ(got[k], want[k]) << want[0] << ": " << kFieldNames[k];
    }
}

namespace {

// The dominant wavelength as a plain walk: every distance divided, each candidate
// strictly nearer than the best taken, a coarse pass by 5 nm and a fine one by
// 0.01 nm around its result.
void PlainDominant(const CColorCalculator::Tables& t, double x, double y, double& ld, double& purity) {
    double wx = 0.333333, wy = 0.333333;
    // At the white point no line is defined, so white is moved slightly to give one a direction.
    // The comparison is made in float because the inputs come from floats: 0.333333f widened to
    // double is not the double 0.333333.
    if (float(x) == float(wx) && float(y) == float(wy)) wx -= 0.0001;
    const bool vertical = (x == wx);
    const bool horizontal = !vertical && (y == wy);
    const double k = vertical ? 0 : (y - wy) / (x - wx);
    const double b = wy - k * wx;
    const double norm = std::sqrt(k * k + 1);
    // Distance of locus point i from the line through white and the given point, |k * lx - ly + b|
    // / sqrt(k * k + 1). A vertical line has no slope and is measured along x alone.
    auto distance = [&](int i) {
        const double lx = t.locusX[i], ly = t.locusY[i];
        if (vertical) return std::fabs(lx - wx);
        if (horizontal) return std::fabs(ly - wy);
        return std::fabs(k * lx - ly + b) / norm;
    };
    // The line meets the locus on both sides of white. Both products are non-negative only if the
    // locus point lies on the same side as the given point: with x = 0.5, a locus x of 0.6 passes
    // and one of 0.1 does not.
    auto candidate = [&](int i) {
        return (wx - t.locusX[i]) * (wx - x) >= 0 && (wy - t.locusY[i]) * (wy - y) >= 0;
    };
    double best = 100;
    int bestIdx = -1;
    ld = 0;
    // Index i stands for 380 + 0.01 * i nm, so 500 entries are 5 nm; i = 7500 gives 455 nm.
    for (int i = 0; i < 40001; i += 500) {
        if (candidate(i) && distance(i) < best) {
            best = distance(i);
            bestIdx = i;
            ld = 380 + 5 * (i / 500);
        }
    }
    // No locus point lies in the direction of the given point; both the wavelength and the purity
    // are then 0.
    if (bestIdx < 0) {
        purity = 0;
        return;
    }
    const int from = std::max(bestIdx - 500, 0), to = std::min(bestIdx + 500, 40000);
    // The best distance of the coarse pass is kept, so the coarse wavelength stays unless a
    // neighbour is strictly nearer. Index 7512 would give 455.12 nm.
    for (int i = from; i <= to; ++i) {
        if (candidate(i) && distance(i) < best) {
            best = distance(i);
            bestIdx = i;
            ld = 380 + 0.01 * i;
        }
    }
    const double lx = t.locusX[bestIdx] - wx, ly = t.locusY[bestIdx] - wy;
    const double cx = x - wx, cy = y - wy;
    // Purity is the distance from white to the point as a percentage of that from white to the
    // chosen locus point.
    purity = 100 * std::sqrt(cx * cx + cy * cy) / std::sqrt(lx * lx + ly * ly);
    // Written as a negation so that a NaN, for which every comparison is false, also becomes 0.
    if (!(purity >= 0)) purity = 0;
    if (purity > 100) purity = 100;
}

// Chromaticities all over the diagram and beyond it, near the white point, on
// and just off the locus, reproducibly.
std::vector<std::pair<float, float>> ManyPoints(const CColorCalculator::Tables& t) {
    std::vector<std::pair<float, float>> p;
    uint32_t state = 12345;
    // A simple generator with a fixed start, so each run tests the same points. The unsigned state
    // wraps at 32 bits; its upper 24 bits give a number from 0 up to but not including 1.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < 4000; ++i) p.emplace_back(float(-0.1 + 0.95 * next()), float(-0.1 + 1.0 * next()));
    for (int i = 0; i < 500; ++i)
        p.emplace_back(float(0.333333 + 0.002 * (next() - 0.5)), float(0.333333 + 0.002 * (next() - 0.5)));
    // 97 shares no factor with 500, so the samples fall at changing places between the 5 nm stops
    // of the coarse pass.
    for (int i = 0; i < 40001; i += 97) {
        p.emplace_back(t.locusX[i], t.locusY[i]);
        p.emplace_back(float(t.locusX[i] + 0.001 * (next() - 0.5)), float(t.locusY[i] + 0.001 * (next() - 0.5)));
    }
    p.emplace_back(0.333333f, 0.333333f);
    p.emplace_back(0.333333f, 0.6f);
    p.emplace_back(0.1f, 0.333333f);
    return p;
}

uint64_t Bits64(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Initialises the library once for the whole suite, since the calculator and its tables are shared
// by these tests.
class TristimSame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string c1, c2;
        ASSERT_TRUE(CC_ReadCallerCodes(kApp, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, kApp), 1);
    }
};

}  // namespace

TEST_F(TristimSame, DominantWavelengthWalkMatchesThePlainWalk) {
    const auto& calc = TheCalculator();
    for (auto [x, y] : ManyPoints(calc.T())) {
        double ld, pur, ld0, pur0;
        calc.CalcDominant(x, y, ld, pur);
        PlainDominant(calc.T(), x, y, ld0, pur0);
        // Ends the test at the first difference, as one wrong step could otherwise report
        // thousands of points.
        ASSERT_EQ(Bits64(ld), Bits64(ld0)) << x << ", " << y;
        ASSERT_EQ(Bits64(pur), Bits64(pur0)) << x << ", " << y;
    }
}

// Entry 10 * (Tc - kFineFrom) + i must equal Tc - 1 + 0.1 * i to the last bit. Step i + 10 of one
// Tc falls on the same entry as step i of the next, so wherever both are used the two sums must
// round to the same double. The second loop then recomputes u, v for each entry.
TEST_F(TristimSame, RefinementTableHoldsThePlanckianPointOfEveryStep) {
    const auto& calc = TheCalculator();
    // Every temperature the refinement tries is an entry, written the same way.
    for (int Tc = CColorCalculator::kFineFrom; Tc <= CColorCalculator::kFineTo; ++Tc)
        for (int i = 0; i < CColorCalculator::kFineSteps; ++i)
            ASSERT_EQ(calc.FineT(10 * (Tc - CColorCalculator::kFineFrom) + i), (double(Tc) - 1) + 0.1 * i)
                << Tc << " " << i;
    for (int j = 0; j < CColorCalculator::kFineCount; ++j) {
        double u, v;
        calc.PlanckUV(calc.FineT(j), u, v);
        ASSERT_EQ(Bits64(calc.FineU(j)), Bits64(u)) << j;
        ASSERT_EQ(Bits64(calc.FineV(j)), Bits64(v)) << j;
    }
}

TEST_F(TristimSame, ChromaticityEntryMatchesTheFullCalculation) {
    // The full calculation as the engine used it: 401 ones at 5 nm steps from 380 nm.
    std::vector<float> wl(401), ones(401, 1.0f);
    for (int i = 0; i < 401; ++i) wl[size_t(i)] = 380.0f + 5.0f * i;
    std::vector<std::pair<float, float>> points = ManyPoints(TheCalculator().T());
    // Steps of 1.3 % spread some 350 points evenly in ratio over the temperatures, each slightly
    // off the locus.
    for (double T = 1000; T < 100000; T *= 1.013) {
        float x, y;
        LocusPoint(T, 0.002, x, y);
        points.emplace_back(x, y);
    }
    const Case d65 = LoadCsv("illuminant_D65.csv");
    for (size_t n = 0; n < points.size(); n += 3) {  // every third point: the full call is slow
        const auto [x, y] = points[n];
        CC_ColorResult full, part, other;
        // Marks the fields, so that the check below can tell which ones the short entry has
        // written.
        for (float& f : part.f) f = -999.0f;
        ASSERT_EQ(CC_CalcColor(wl.data(), ones.data(), 401, &full, 1, x, y), 1);
        // Has to be saved now, because the next calculation replaces the stored index.
        const float cdi = CC_GetCDI();
        CC_CalcColor(const_cast<float*>(d65.wl.data()), const_cast<float*>(d65.s.data()), int(d65.wl.size()), &other,
                     0, 0, 0);  // another index in between
        // Makes sure the D65 call really changed the index. Without that, the equality after
        // CC_CalcChromaticity could simply be the old value left in place.
        ASSERT_NE(Bits(CC_GetCDI()), Bits(cdi));
        ASSERT_EQ(CC_CalcChromaticity(x, y, &part), 1);
        EXPECT_EQ(Bits(CC_GetCDI()), Bits(cdi));
        for (int i = 0; i < 30; ++i) {
            // The short entry fills the record up to CC_PUR and must leave everything after it
            // untouched.
            if (i <= CC_PUR)
                ASSERT_EQ(Bits(part.f[i]), Bits(full.f[i])) << x << ", " << y << ": " << kFieldNames[i + 3];
            else
                ASSERT_EQ(part.f[i], -999.0f) << i;
        }
    }
    // Without a record to fill, the call reports 0 rather than writing.
    EXPECT_EQ(CC_CalcChromaticity(0.3f, 0.3f, nullptr), 0);
}
