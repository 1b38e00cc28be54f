// Tristim: initialisation, the colour calculation and the lookups, against the
// published CIE 15:2004 values and the edge cases that catch real faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ColorCalculator.h"
#include "Tristim.h"
#include "cie_csv.h"
#include "platform/appdir.h"
#include "platform/message.h"

namespace fs = std::filesystem;

namespace {

// Numbers are read and written under a locale with a decimal comma.
const bool g_env = [] {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    static std::string config = (fs::temp_directory_path() / ("tristim_cfg_" + std::to_string(getpid()))).string();
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    return true;
}();

const std::string kApp = ORVA_APPDIR;
const std::string kCie = std::string(ORVA_SOURCE_DIR) + "data/cie/";

struct Spectrum {
    std::vector<float> wl, s;
    int n() const { return int(wl.size()); }
};

Spectrum LoadCsv(const std::string& name) {
    Spectrum sp;
    ReadCieCsv(kCie + name, sp.wl, sp.s);
    return sp;
}

Spectrum Make(double from, double to, double step, const std::function<double(double)>& f) {
    Spectrum sp;
    for (double w = from; w <= to + 1e-9; w += step) {
        sp.wl.push_back(float(w));
        sp.s.push_back(float(f(w)));
    }
    return sp;
}

double Planck(double nm, double T) {
    const double lam = nm * 1e-9;
    return 3.74177e-16 * std::pow(lam, -5) / (std::exp(1.4388e-2 / (lam * T)) - 1);
}

struct Codes {
    std::string c1, c2;
};
Codes ShippedCodes() {
    Codes c;
    EXPECT_TRUE(CC_ReadCallerCodes(kApp, &c.c1, &c.c2));
    return c;
}

// Records the messages the library shows.
struct MessageLog {
    std::vector<std::string> texts;
    platform::MessageSink previous;
    MessageLog() {
        previous = platform::SetMessageSink([this](const platform::Message& m) {
            texts.push_back(m.text);
            return int(platform::kIdOk);
        });
    }
    ~MessageLog() { platform::SetMessageSink(previous); }
};

CC_ColorResult Calc(Spectrum sp, int useXY = 0, float x = 0, float y = 0, int* rc = nullptr) {
    CC_ColorResult r;
    for (float& v : r.f) v = -999.0f;
    int res = CC_CalcColor(sp.wl.data(), sp.s.data(), sp.n(), &r, useXY, x, y);
    if (rc) *rc = res;
    return r;
}

// Chromaticity x, y of a CIE 1960 point.
void XyOfUv(double u, double v, float& x, float& y) {
    const double d = 2 * u - 8 * v + 4;
    x = float(3 * u / d);
    y = float(2 * v / d);
}

CColorCalculator& Calc() { return TheCalculator(); }

class TempDir {
public:
    TempDir() {
        static int counter = 0;
        m_path = (fs::temp_directory_path() / ("tristim_" + std::to_string(getpid()) + "_" + std::to_string(++counter)))
                     .string() +
                 "/";
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Calc_color.xyz with every value doubled: loads fine, and shows whether it was taken.
std::string DoubledXyz() {
    std::string b = ReadFile(kApp + "Calc_color.xyz");
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        float f;
        std::memcpy(&f, &b[i], 4);
        f *= 2;
        std::memcpy(&b[i], &f, 4);
    }
    return b;
}

class TristimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Codes c = ShippedCodes();
        ASSERT_EQ(CC_Init(c.c1, c.c2, kApp), 1);
    }
};

}  // namespace

// Must run before any calculation of this process.
TEST(TristimFresh, DiscriminationIndexIsZeroBeforeAnyCalculation) { EXPECT_EQ(CC_GetCDI(), 0.0f); }

TEST(TristimFresh, Version) {
    std::string v;
    CC_GetVer(&v);
    EXPECT_EQ(v, "V1.08 2012.11");
    char buf[20];
    std::memset(buf, 0x7F, sizeof buf);
    CC_GetVer_ASCII(buf);
    EXPECT_STREQ(buf, "V1.08 2012.11");
    EXPECT_EQ(buf[14], 0x7F);  // 13 characters and the zero, nothing more
}

TEST(TristimFresh, ShippedCodesHaveTheirLengths) {
    Codes c = ShippedCodes();
    EXPECT_EQ(c.c1.size(), 17u);
    EXPECT_EQ(c.c2.size(), 10u);
}

TEST(TristimInit, BuildsThePlanckianTable) {
    Codes c = ShippedCodes();
    ASSERT_EQ(CC_Init_ASCII(c.c1.c_str(), c.c2.c_str(), kApp.c_str()), 1);
    ASSERT_EQ(Calc().PlanckCount(), 27751);
    EXPECT_EQ(Calc().PlanckT(0), 1000.0);
    EXPECT_EQ(Calc().PlanckT(24000), 25000.0);
    EXPECT_EQ(Calc().PlanckT(24001), 25020.0);
    EXPECT_EQ(Calc().PlanckT(27750), 100000.0);
    // Entry 1856 is 2856 K: illuminant A's chromaticity (u 0.2560, v 0.3495).
    EXPECT_NEAR(Calc().PlanckU(1856), 0.2560, 0.0001);
    EXPECT_NEAR(Calc().PlanckV(1856), 0.3495, 0.0001);
    EXPECT_EQ(Calc().T().locusX[14000], 0.074302f);
}

TEST(TristimInit, WrongCodesAreRefusedBeforeAnyFileIsRead) {
    Codes c = ShippedCodes();
    ASSERT_EQ(CC_Init(c.c1, c.c2, kApp), 1);
    TempDir dir;  // tables that would show if they were read
    WriteFile(dir.path() + "Calc_color.xyz", DoubledXyz());
    fs::copy_file(kApp + "xy001.ex", dir.path() + "xy001.ex");
    const float y555 = Calc().T().y5[35];
    {
        MessageLog log;
        std::string wrong1 = c.c1;
        wrong1[0] ^= 0x20;  // case differs
        EXPECT_EQ(CC_Init(wrong1, "also wrong", dir.path()), 0);
        ASSERT_EQ(log.texts.size(), 1u);  // code2 is not examined after code1 failed
        EXPECT_EQ(log.texts[0], "Error:PW1=" + wrong1);
    }
    {
        MessageLog log;
        EXPECT_EQ(CC_Init(c.c1, c.c2 + " ", dir.path()), 0);
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_EQ(log.texts[0], "Error:PW2=" + c.c2 + " ");
    }
    EXPECT_EQ(Calc().T().y5[35], y555);
}

TEST(TristimInit, DirectoryIsJoinedWithoutSeparatorAndDefaultsToProgramDir) {
    Codes c = ShippedCodes();
    TempDir dir;
    WriteFile(dir.path() + "preCalc_color.xyz", DoubledXyz());
    fs::copy_file(kApp + "xy001.ex", dir.path() + "prexy001.ex");
    ASSERT_EQ(CC_Init(c.c1, c.c2, dir.path() + "pre"), 1);
    EXPECT_EQ(Calc().T().y5[35], 2.0f);

    // An empty directory means the calling program's own directory.
    WriteFile(dir.path() + "Calc_color.xyz", ReadFile(kApp + "Calc_color.xyz"));
    fs::copy_file(kApp + "xy001.ex", dir.path() + "xy001.ex");
    const std::string saved = platform::ProgramDir();
    platform::SetProgramDir(dir.path());
    EXPECT_EQ(CC_Init(c.c1, c.c2, ""), 1);
    platform::SetProgramDir(saved);
    EXPECT_EQ(Calc().T().y5[35], 1.0f);
}

TEST(TristimInit, DamagedFilesAreRefusedAndTheTablesStay) {
    Codes c = ShippedCodes();
    ASSERT_EQ(CC_Init(c.c1, c.c2, kApp), 1);
    const std::string goodXyz = ReadFile(kApp + "Calc_color.xyz");
    const std::string goodEx = ReadFile(kApp + "xy001.ex");
    std::string last40000 = goodEx.substr(0, goodEx.rfind("780.00"));
    std::string garbled = goodEx;
    garbled.replace(garbled.find("500.00"), 6, "500,00");
    std::string cut = goodEx.substr(0, goodEx.size() - 12);  // last line loses its y

    struct Case {
        const char* name;
        std::string xyz;  // "-" leaves the file out
        std::string ex;
    };
    const std::vector<Case> cases = {
        {"no Calc_color.xyz", "-", goodEx},
        {"empty Calc_color.xyz", "", goodEx},
        {"Calc_color.xyz one byte short", DoubledXyz().substr(0, 11299), goodEx},
        {"no xy001.ex", DoubledXyz(), "-"},
        {"xy001.ex with 40000 lines", DoubledXyz(), last40000},
        {"xy001.ex with an unreadable line", DoubledXyz(), garbled},
        {"xy001.ex with a truncated last line", DoubledXyz(), cut},
    };
    const auto before = std::make_unique<CColorCalculator::Tables>(Calc().T());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        if (k.xyz != "-") WriteFile(dir.path() + "Calc_color.xyz", k.xyz);
        if (k.ex != "-") WriteFile(dir.path() + "xy001.ex", k.ex);
        EXPECT_EQ(CC_Init(c.c1, c.c2, dir.path()), 0);
        EXPECT_EQ(std::memcmp(before.get(), &Calc().T(), sizeof(CColorCalculator::Tables)), 0);
        EXPECT_EQ(Calc().PlanckCount(), 27751);
    }
    // A longer file is read up to what the layout holds.
    TempDir dir;
    WriteFile(dir.path() + "Calc_color.xyz", goodXyz + "extra");
    WriteFile(dir.path() + "xy001.ex", goodEx + "781.00 0.7 0.3\r\n");
    EXPECT_EQ(CC_Init(c.c1, c.c2, dir.path()), 1);
}

// ---------------------------------------------------------------------------

TEST_F(TristimTest, PublishedIlluminants) {
    struct Case {
        const char* file;
        double x, y, tc, tcTol, ra, raTol;
        int duvSign;
    };
    // CIE 15:2004: chromaticities of A and D65, Tc of A and D65; CIE 13.3 Ra of F2 and F7.
    const Case cases[] = {
        {"illuminant_A.csv", 0.4476, 0.4074, 2856, 2, 100, 0.1, 0},
        {"illuminant_D65.csv", 0.3127, 0.3290, 6504, 10, 0, -1, +1},
        {"illuminant_FL2.csv", 0, 0, 0, -1, 64, 0.6, 0},
        {"illuminant_FL7.csv", 0, 0, 0, -1, 90, 0.6, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        int rc = 0;
        CC_ColorResult r = Calc(LoadCsv(k.file), 0, 0, 0, &rc);
        EXPECT_EQ(rc, 1);
        if (k.x > 0) {
            EXPECT_NEAR(r.f[CC_X], k.x, 0.0001);
            EXPECT_NEAR(r.f[CC_Y], k.y, 0.0001);
        }
        if (k.tcTol > 0) {
            EXPECT_NEAR(r.f[CC_TC], k.tc, k.tcTol);
        }
        if (k.raTol > 0) {
            EXPECT_NEAR(r.f[CC_RA], k.ra, k.raTol);
        }
        if (k.duvSign > 0) {
            EXPECT_GT(r.f[CC_DUV], 0.0f);
        }
        EXPECT_NEAR(r.f[CC_RED] + r.f[CC_GREEN] + r.f[CC_BLUE], 100.0f, 0.001);
        for (int i = CC_R1; i <= CC_R1 + 14; ++i) EXPECT_LE(r.f[i], 100.0f);
    }
    // Illuminant A against its own Planckian reference renders perfectly.
    CC_ColorResult a = Calc(LoadCsv("illuminant_A.csv"));
    EXPECT_GE(a.f[CC_RA], 99.9f);
}

TEST_F(TristimTest, FiveNanometreInputCoveringTheRangeGivesTheSameGridTwice) {
    Spectrum sp = LoadCsv("illuminant_FL2.csv");
    ASSERT_EQ(sp.n(), 81);
    double S[81];
    Calc().RenderingSpectrum(sp.wl.data(), sp.s.data(), sp.n(), true, S);
    for (int k = 0; k < 81; ++k) EXPECT_NEAR(S[k], sp.s[k], 1e-6) << k;
}

TEST_F(TristimTest, PartialInputZeroesChromaticityGridButExtendsRenderingSpectrum) {
    // 400..700 nm by 5 nm, a straight ramp: the extended end segments continue it.
    Spectrum sp = Make(400, 700, 5, [](double w) { return 1 + (w - 400) / 100; });
    double S[81];
    Calc().RenderingSpectrum(sp.wl.data(), sp.s.data(), sp.n(), true, S);
    EXPECT_NEAR(S[0], 0.8, 1e-6);   // 380 nm
    EXPECT_NEAR(S[80], 4.8, 1e-5);  // 780 nm

    double X = 0, Y = 0, Z = 0;
    const auto& t = Calc().T();
    for (int k = 0; k < 81; ++k) {
        const double w = 380 + 5 * k;
        const double v = (w < 400 || w > 700) ? 0 : 1 + (w - 400) / 100;
        X += t.x5[k] * v;
        Y += t.y5[k] * v;
        Z += t.z5[k] * v;
    }
    CC_ColorResult r = Calc(sp);
    EXPECT_NEAR(r.f[CC_X], X / (X + Y + Z), 1e-6);
    EXPECT_NEAR(r.f[CC_Y], Y / (X + Y + Z), 1e-6);
}

TEST_F(TristimTest, OneNanometreInputIsReducedByPosition) {
    // 360..830 nm: the rendering spectrum is the reduction of samples 20..420.
    Spectrum sp = Make(360, 830, 1, [](double w) { return Planck(w, 3000) * 1e-13 + 0.01 * std::sin(w); });
    ASSERT_EQ(sp.n(), 471);
    double S[81], s401[401], expect[81];
    for (int m = 0; m < 401; ++m) s401[m] = sp.s[20 + m];
    CColorCalculator::TriangularReduce(s401, expect);
    Calc().RenderingSpectrum(sp.wl.data(), sp.s.data(), sp.n(), false, S);
    for (int k = 0; k < 81; ++k) EXPECT_EQ(S[k], expect[k]) << k;
    // The end values are single samples; the inner ones weigh nine samples to 5.
    EXPECT_EQ(expect[0], double(sp.s[20]));
    EXPECT_EQ(expect[80], double(sp.s[420]));
    Spectrum flat = Make(360, 830, 1, [](double) { return 2.0; });
    Calc().RenderingSpectrum(flat.wl.data(), flat.s.data(), flat.n(), false, S);
    EXPECT_NEAR(S[40], 10.0, 1e-12);
}

TEST_F(TristimTest, OneNanometreInputShortOfTheRangeIsExtendedNotOverread) {
    // 390..770 nm: the samples for 380..389 and 771..780 nm do not exist and are
    // taken by the interpolation rule (extended end segments).
    Spectrum sp = Make(390, 770, 1, [](double w) { return 2 + (w - 390) / 10; });
    double S[81], s401[401], expect[81];
    for (int m = 0; m < 401; ++m) s401[m] = 2 + (380 + m - 390) / 10.0;
    CColorCalculator::TriangularReduce(s401, expect);
    Calc().RenderingSpectrum(sp.wl.data(), sp.s.data(), sp.n(), false, S);
    for (int k = 0; k < 81; ++k) EXPECT_NEAR(S[k], expect[k], 1e-4) << k;
    int rc = 0;
    CC_ColorResult r = Calc(sp, 0, 0, 0, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(std::isfinite(r.f[CC_RA]));
}

TEST_F(TristimTest, PositiveOnlyThroughExtendedSegments) {
    // The only grid point inside the input's range (400 nm) is 0; the extended end
    // segments are positive at every grid point outside it.
    Spectrum sp{{398, 400, 402}, {1, 0, 1}};
    int rc = 0;
    CC_ColorResult r = Calc(sp, 0, 0, 0, &rc);
    EXPECT_EQ(rc, 1);
    // The grid outside the range was zeroed, so Y = 0 is taken as 1.
    EXPECT_FLOAT_EQ(r.f[CC_X], 0.0f);
    EXPECT_FLOAT_EQ(r.f[CC_Y], 1.0f);
    EXPECT_FLOAT_EQ(r.f[CC_U], 0.0f);
    EXPECT_FLOAT_EQ(r.f[CC_V], 0.4f);
}

TEST_F(TristimTest, NothingPositiveWritesOnlyChromaticityAndPeakFields) {
    CC_ColorResult full = Calc(LoadCsv("illuminant_D65.csv"));
    const float cdi = CC_GetCDI();
    EXPECT_GT(cdi, 0.0f);
    (void)full;

    Spectrum zero = Make(380, 780, 5, [](double) { return 0.0; });
    int rc = -1;
    CC_ColorResult r = Calc(zero, 0, 0, 0, &rc);
    EXPECT_EQ(rc, 0);
    for (int i : {CC_X, CC_Y, CC_U, CC_V}) EXPECT_EQ(r.f[i], 0.0f);
    for (int i : {CC_LP, CC_HW, CC_LC}) EXPECT_NE(r.f[i], -999.0f);
    EXPECT_TRUE(std::isfinite(r.f[CC_HW]));
    for (int i = 0; i < 30; ++i) {
        if (i <= CC_V || i == CC_LP || i == CC_HW || i == CC_LC) continue;
        EXPECT_EQ(r.f[i], -999.0f) << i;
    }
    EXPECT_EQ(CC_GetCDI(), cdi);
}

TEST_F(TristimTest, FewerThanThreePointsLeaveTheRecordUntouched) {
    for (int n : {0, 1, 2, -5}) {
        float wl[2] = {500, 505}, s[2] = {1, 1};
        CC_ColorResult r;
        for (float& v : r.f) v = 123.0f;
        EXPECT_EQ(CC_CalcColor(wl, s, n, &r, 0, 0, 0), 0);
        for (float v : r.f) EXPECT_EQ(v, 123.0f);
    }
}

TEST_F(TristimTest, TemperatureSearchAndRefinement) {
    // Points on the Planckian locus, given as x, y.
    struct Case {
        double T;
        bool refined;  // found to 0.1 K, else a table temperature
        double tol;
    };
    const Case cases[] = {
        {3000.3, true, 0.05},   {2500.7, true, 0.05},  {1800.4, false, 0.6},
        {4500.5, false, 3.6},   {12000.5, false, 11},  {40010, false, 60},
    };
    Spectrum flat = Make(380, 780, 5, [](double) { return 1.0; });
    for (const auto& k : cases) {
        SCOPED_TRACE(k.T);
        double u, v;
        Calc().PlanckUV(k.T, u, v);
        float x, y;
        XyOfUv(u, v, x, y);
        CC_ColorResult r = Calc(flat, 1, x, y);
        EXPECT_NEAR(r.f[CC_TC], k.T, k.tol);
        const double frac = r.f[CC_TC] - std::floor(r.f[CC_TC]);
        if (k.refined) {
            EXPECT_GT(std::min(frac, 1 - frac), 0.05);
        } else {
            EXPECT_EQ(frac, 0.0);
        }
        EXPECT_LT(std::fabs(r.f[CC_DUV]), 2e-4);
    }
    // The refinement covers 2999.0..3001.0 K around a search result of 3000 K.
    double u, v;
    Calc().PlanckUV(2998.5, u, v);
    float x, y;
    XyOfUv(u, v, x, y);
    CC_ColorResult r = Calc(flat, 1, x, y);
    EXPECT_GE(r.f[CC_TC], 2998.0f);
    EXPECT_LE(r.f[CC_TC], 3000.0f);
}

TEST_F(TristimTest, ReferenceIlluminantSwitchesAbove5000K) {
    double P[81], D[81], ur, vr, du, dv;
    const int entry = 4000;  // 5000 K
    ASSERT_EQ(Calc().PlanckT(entry), 5000.0);
    Calc().ReferenceIlluminant(5000.0, entry, P, ur, vr);
    EXPECT_NEAR(P[36] / P[0], Planck(560, 5000) / Planck(380, 5000), 1e-9);
    EXPECT_EQ(ur, Calc().PlanckU(entry));
    EXPECT_EQ(vr, Calc().PlanckV(entry));
    Calc().ReferenceIlluminant(5000.1, entry, P, ur, vr);
    Calc().DaylightSpd(5000.1, D, du, dv);
    for (int k = 0; k < 81; ++k) EXPECT_EQ(P[k], D[k]);
    EXPECT_EQ(ur, du);
    // D65 from the daylight components: x_D, y_D of 6504 K.
    Calc().DaylightSpd(6504, D, du, dv);
    EXPECT_NEAR(du, 0.1978, 0.0001);
    EXPECT_NEAR(dv, 0.3122, 0.0001);
}

TEST_F(TristimTest, GivenChromaticityDrivesTheColourQuantities) {
    Spectrum flat = Make(380, 780, 5, [](double) { return 1.0; });
    CC_ColorResult own = Calc(flat);
    CC_ColorResult r = Calc(flat, 1, 0.3127f, 0.3290f);
    EXPECT_EQ(r.f[CC_X], 0.3127f);
    EXPECT_EQ(r.f[CC_Y], 0.3290f);
    EXPECT_NEAR(r.f[CC_TC], 6504, 10);
    EXPECT_GT(r.f[CC_DUV], 0.0f);
    EXPECT_NE(r.f[CC_LD], own.f[CC_LD]);
    // What the spectrum alone decides stays.
    for (int i : {CC_LP, CC_HW, CC_LC, CC_RED, CC_GREEN, CC_BLUE}) EXPECT_EQ(r.f[i], own.f[i]) << i;
}

TEST_F(TristimTest, DuvSignFollowsU) {
    Spectrum flat = Make(380, 780, 5, [](double) { return 1.0; });
    double u, v;
    Calc().PlanckUV(3000, u, v);
    struct Case {
        double du, dv;
        int sign;
    };
    for (const Case& k : {Case{-0.004, 0, +1}, Case{+0.004, 0, -1}, Case{0, 0.004, +1}, Case{0, -0.004, -1}}) {
        float x, y;
        XyOfUv(u + k.du, v + k.dv, x, y);
        CC_ColorResult r = Calc(flat, 1, x, y);
        EXPECT_EQ(r.f[CC_DUV] > 0 ? 1 : -1, k.sign) << k.du << " " << k.dv;
        // The distance is to the nearest locus point, which the tilt of the locus brings closer.
        EXPECT_GT(std::fabs(r.f[CC_DUV]), 0.001);
        EXPECT_LE(std::fabs(r.f[CC_DUV]), 0.0041);
    }
}

TEST_F(TristimTest, PeakHalfWidthAndCentroid) {
    // A triangle 500..600 nm peaking at 550: half maximum at 525 and 575.
    Spectrum tri = Make(400, 700, 1, [](double w) { return std::max(0.0, 50 - std::fabs(w - 550)); });
    CC_ColorResult r = Calc(tri);
    EXPECT_EQ(r.f[CC_LP], 550.0f);
    EXPECT_NEAR(r.f[CC_HW], 50.0f, 1e-4);
    EXPECT_NEAR(r.f[CC_LC], 550.0f, 1.0f);
    EXPECT_NEAR(r.f[CC_LD], 555, 10);

    // Rising to the end: the right edge is the last wavelength.
    Spectrum ramp = Make(500, 600, 5, [](double w) { return w - 490; });
    r = Calc(ramp);
    EXPECT_EQ(r.f[CC_LP], 600.0f);
    EXPECT_NEAR(r.f[CC_HW], 600 - 545, 1e-4);  // half of 110 is 55, reached at 545 nm

    // The first of two equal maxima is the peak.
    Spectrum twin{{500, 501, 502, 503, 504}, {0, 1, 0, 1, 0}};
    r = Calc(twin);
    EXPECT_EQ(r.f[CC_LP], 501.0f);

    // Wavelengths running backwards: the centroid is the middle of the ends.
    Spectrum back{{600, 550, 500}, {1, 2, 1}};
    r = Calc(back);
    EXPECT_EQ(r.f[CC_LC], 550.0f);
}

TEST_F(TristimTest, DominantWavelengthAndPurity) {
    Spectrum flat = Make(380, 780, 5, [](double) { return 1.0; });
    // The locus point of 520 nm: its own wavelength at full purity.
    const auto& t = Calc().T();
    CC_ColorResult r = Calc(flat, 1, t.locusX[14000], t.locusY[14000]);
    EXPECT_NEAR(r.f[CC_LD], 520.0f, 0.011);
    EXPECT_NEAR(r.f[CC_PUR], 100.0f, 0.01);
    // Half way between white and the 600 nm locus point.
    const float lx = t.locusX[22000], ly = t.locusY[22000];
    r = Calc(flat, 1, (lx + 0.333333f) / 2, (ly + 0.333333f) / 2);
    EXPECT_NEAR(r.f[CC_LD], 600.0f, 0.05);
    EXPECT_NEAR(r.f[CC_PUR], 50.0f, 0.1);
    // White itself and a purple: finite answers on the locus, purity in 0..100.
    for (auto [x, y] : {std::pair{0.333333f, 0.333333f}, std::pair{0.40f, 0.20f}, std::pair{0.333333f, 0.5f},
                        std::pair{0.5f, 0.333333f}}) {
        r = Calc(flat, 1, x, y);
        EXPECT_GE(r.f[CC_LD], 380.0f) << x << "," << y;
        EXPECT_LE(r.f[CC_LD], 780.0f) << x << "," << y;
        EXPECT_GE(r.f[CC_PUR], 0.0f);
        EXPECT_LE(r.f[CC_PUR], 100.0f);
    }
}

TEST_F(TristimTest, LuminousEfficiency) {
    const auto& t = Calc().T();
    EXPECT_EQ(CC_GetV(379.9f), 0.0f);
    EXPECT_EQ(CC_GetV(780.1f), 0.0f);
    EXPECT_EQ(CC_GetV(555.0f), 1.0f);
    EXPECT_EQ(CC_GetV(380.0f), t.y5[0]);
    EXPECT_EQ(CC_GetV(780.0f), t.y5[80]);
    EXPECT_FLOAT_EQ(CC_GetV(552.5f), (t.y5[34] + t.y5[35]) / 2);
}

TEST_F(TristimTest, DiscriminationIndexIsTheSamplePolygonArea) {
    Calc(LoadCsv("illuminant_D65.csv"));
    const float d65 = CC_GetCDI();
    Calc(LoadCsv("illuminant_FL2.csv"));
    const float f2 = CC_GetCDI();
    // The cool-white fluorescent lamp shows the samples less saturated than daylight.
    EXPECT_GT(d65, 0.0f);
    EXPECT_LT(f2, d65);
    // Scaling the spectrum changes no chromaticity, hence no index.
    Spectrum sp = LoadCsv("illuminant_D65.csv");
    for (float& v : sp.s) v *= 7;
    Calc(sp);
    EXPECT_FLOAT_EQ(CC_GetCDI(), d65);
}
