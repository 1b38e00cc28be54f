/*
 * Checks that CColorStandard loads its colour tables completely or refuses them without touching
 * what it already holds, and that its colour results are corrected as the program shows them. Each
 * test gets a private folder with copies of the four required files, overwrites or removes some
 * where needed, and loads from there; the shipped ellipses are read from the application folder
 * instead. Messages go into a list through a replaced sink, so no box waits for a user. The
 * locale, the sink and the two global flags are shared by the process, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ColorStandard.h"
#include "Tristim.h"
#include "platform/codepage.h"
#include "platform/message.h"

// Picks the language of the messages.
extern int g_bEnglish;
// When 0, negative rendering indices are shown as 0 and Ra is averaged again; when 1, they pass
// through.
extern int g_bRaShowNeg;

// Stand-in colour calculator: the tests decide what Tristim reports.
static CC_ColorResult g_fakeResult;
// This definition is the one the linker binds, so the spectrum and the other arguments have no
// effect: the caller gets a copy of whatever the test last put in g_fakeResult.
extern "C" int CC_CalcColor(float*, float*, int, CC_ColorResult* result, int, float, float)
{
    *result = g_fakeResult;
    return 1;
}

namespace fs = std::filesystem;

namespace {

// The order counts: MissingCase::removed indexes this array, and the messages number the files 1
// to 4 the same way. Only these are copied, so optional files are absent until a test writes them.
const char* const kRequired[] = {"standard.ren", "standard.xyz", "stad1nm.xyz", "xy001.ex"};

class ColorStandardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        // Process id and test name keep tests that run in parallel out of each other's folder.
        dir = fs::temp_directory_path() / ("colorstd_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* f : kRequired) fs::copy_file(std::string(ORVA_APPDIR) + f, dir / f);
        // The sink captures the fixture, so it must be replaced before the fixture is destroyed;
        // TearDown does that.
        previousSink = platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return platform::kIdOk;
        });
        cs = std::make_unique<CColorStandard>();
    }
    void TearDown() override
    {
        platform::SetMessageSink(previousSink);
        fs::remove_all(dir);
        g_bEnglish = 0;
        g_bRaShowNeg = 0;
        std::setlocale(LC_ALL, "C");
    }
    // Load takes a folder that ends in a slash, as ORVA_APPDIR does.
    std::string Dir() const { return dir.string() + "/"; }
    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps \r\n and zero bytes as given. The temporary stream closes at the end
        // of the statement, so the text is on disk before the next Load.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    fs::path dir;
    platform::MessageSink previousSink;
    std::vector<std::string> messages;
    std::unique_ptr<CColorStandard> cs;
};

TEST_F(ColorStandardTest, LoadsTheShippedTables)
{
    ASSERT_EQ(cs->Load(Dir()), 1);
    EXPECT_TRUE(messages.empty());
    // Published values at their places: ybar(555 nm) = 1, TCS01 at 380 nm, TCS15 at 780 nm.
    EXPECT_NEAR(cs->m_fYbar5[(555 - 380) / 5], 1.0, 1e-4);
    // The 1 nm tables start at 380 nm: 555 nm is entry 175 and 600 nm entry 220. In the 5 nm table
    // above, 555 nm is entry 35.
    EXPECT_NEAR(cs->m_fYbar1[555 - 380], 1.0, 1e-4);
    EXPECT_NEAR(cs->m_fXbar1[600 - 380], 1.062, 1e-3);
    EXPECT_FLOAT_EQ(cs->m_fRen[0][0], 0.219f);
    EXPECT_FLOAT_EQ(cs->m_fRen[0][2], 0.065f);
    // The count without mired rows; accepted rows are added to these 75.
    EXPECT_EQ(cs->m_nTab, 75);
    EXPECT_EQ(cs->m_nMiredRows, 0);
    // Spectral locus at 520 nm (index 14000 at 0.01 nm from 380 nm).
    EXPECT_NEAR(cs->m_fLocusX[14000], 0.0743, 2e-3);
    EXPECT_NEAR(cs->m_fLocusY[14000], 0.8338, 2e-3);
    // Without the optional files nothing else changes, and SUV_2.tab is written.
    EXPECT_EQ(cs->m_nSUV, 0);
    EXPECT_TRUE(fs::exists(dir / "SUV_2.tab"));
}

// One missing file with the list expected below the heading. The star marks the missing file in
// both languages; the Chinese list also says found or not found on each line.
struct MissingCase {
    int removed;  // index into kRequired; -1 = a short file instead
    const char* en;
    const char* zh;
};

TEST_F(ColorStandardTest, MissingRequiredFileMessageInBothLanguages)
{
    const std::string enHead = "Can not Find Relative File,Please Connected With Ostrelin Instrument Co.,Ltd!\n\n";
    const std::string zhHead = "未找到相关文件,请与澄栖公司联系!\n\n";
    const MissingCase cases[] = {
        {0, "* 1.standard.ren.\n  2.standard.xyz.\n  3.stad1nm.xyz.\n  4.xy001.ex.",
         "* 1.standard.ren 未找到.\n  2.standard.xyz 找到.\n  3.stad1nm.xyz  找到.\n  4.xy001.ex     找到."},
        {1, "  1.standard.ren.\n* 2.standard.xyz.\n  3.stad1nm.xyz.\n  4.xy001.ex.",
         "  1.standard.ren 找到.\n* 2.standard.xyz 未找到.\n  3.stad1nm.xyz  找到.\n  4.xy001.ex     找到."},
        {2, "  1.standard.ren.\n  2.standard.xyz.\n* 3.stad1nm.xyz.\n  4.xy001.ex.",
         "  1.standard.ren 找到.\n  2.standard.xyz 找到.\n* 3.stad1nm.xyz  未找到.\n  4.xy001.ex     找到."},
        {3, "  1.standard.ren.\n  2.standard.xyz.\n  3.stad1nm.xyz.\n* 4.xy001.ex.",
         "  1.standard.ren 找到.\n  2.standard.xyz 找到.\n  3.stad1nm.xyz  找到.\n* 4.xy001.ex     未找到."},
    };
    for (const MissingCase& c : cases) {
        const std::string name = kRequired[c.removed];
        // Renamed away and put back at the end of the round, so exactly one file is missing in
        // each case.
        fs::rename(dir / name, dir / (name + ".away"));
        for (int english : {1, 0}) {
            g_bEnglish = english;
            messages.clear();
            // A new object for each language, so no earlier load can influence the result.
            CColorStandard fresh;
            EXPECT_EQ(fresh.Load(Dir()), 0) << name;
            ASSERT_EQ(messages.size(), 1u) << name;
            EXPECT_EQ(messages[0], english ? enHead + c.en : zhHead + c.zh) << name << " english=" << english;
        }
        fs::rename(dir / (name + ".away"), dir / name);
    }
}

TEST_F(ColorStandardTest, MalformedRequiredFilesAreRefusedAndTablesStay)
{
    ASSERT_EQ(cs->Load(Dir()), 1);
    // One value from each of three tables, taken after a good load. They must be unchanged after
    // every refusal, whichever file was bad, so Load may not store a table before all files have
    // passed.
    const float ybar = cs->m_fYbar1[175], locus = cs->m_fLocusX[14000], ren = cs->m_fRen[40][7];
    const std::string xy = [&] {
        std::ifstream in(dir / "xy001.ex", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Bad {
        const char* file;
        std::string content;
    };
    // A full stad1nm.xyz has 401 * 12 = 4812 bytes, three 4-byte floats for each nanometre from
    // 380 to 780; the first case has 4808.
    const Bad bad[] = {
        {"stad1nm.xyz", std::string(401 * 12 - 4, '\0')},            // one float short
        {"standard.ren", std::string(100, '\x7f')},                    // far too short
        {"xy001.ex", xy.substr(0, xy.size() / 2)},                     // truncated
        {"xy001.ex", "380.00 0.17 0.005\nnonsense\n" + xy},            // a broken line
        {"standard.xyz", ""},                                          // empty
    };
    for (const Bad& b : bad) {
        // The good file is kept aside and restored after the check, so only one file is bad at a
        // time. From the second round on "keep" exists, and copy_file would throw without
        // overwrite_existing.
        fs::copy_file(dir / b.file, dir / "keep", fs::copy_options::overwrite_existing);
        Write(b.file, b.content);
        messages.clear();
        EXPECT_EQ(cs->Load(Dir()), 0) << b.file;
        ASSERT_EQ(messages.size(), 1u);
        // A malformed file gets the same starred list as a missing one.
        EXPECT_NE(messages[0].find(std::string("* ")), std::string::npos);
        EXPECT_FLOAT_EQ(cs->m_fYbar1[175], ybar) << b.file;
        EXPECT_FLOAT_EQ(cs->m_fLocusX[14000], locus) << b.file;
        EXPECT_FLOAT_EQ(cs->m_fRen[40][7], ren) << b.file;
        fs::copy_file(dir / "keep", dir / b.file, fs::copy_options::overwrite_existing);
    }
}

TEST_F(ColorStandardTest, MiredRowsGoInFrontOfTheSecondBlock)
{
    struct Case {
        std::string text;
        int rows;
    };
    const Case cases[] = {
        {"mired:2\n1.5 2.5 3.5\n4 5 6\n", 2},
        {"mired:12\n1 2 3\n", 0},                  // a count above 9 adds no rows
        {"mired:3\n1 2 3\n4 5 6\n", 0},            // fewer rows than announced: refused
        {"mired:-4\n", 0},
        {"mired:9\n" + std::string(9 * 0, ' ') + [] { std::string s; for (int i = 0; i < 9; ++i) s += "1 1 1\n"; return s; }(), 9},
    };
    for (const Case& c : cases) {
        Write("standard.xyz2", c.text);
        // Load succeeds even when this optional file is refused. The same object is loaded again
        // each time, so a result of 0 rows also shows that rows of the case before are gone.
        ASSERT_EQ(cs->Load(Dir()), 1) << c.text;
        EXPECT_EQ(cs->m_nMiredRows, c.rows) << c.text;
        EXPECT_EQ(cs->m_nTab, 75 + c.rows) << c.text;
    }
    Write("standard.xyz2", "mired:2\r\n1.5 2.5 3.5\r\n4 5 6\r\n");
    ASSERT_EQ(cs->Load(Dir()), 1);
    // Rows are stored by column: 1.5 is row 0 of the first column, 6 is row 1 of the third, and
    // row 2 is already the first shipped one.
    EXPECT_FLOAT_EQ(cs->m_fTabA[0], 1.5f);
    EXPECT_FLOAT_EQ(cs->m_fTabC[1], 6.0f);
    EXPECT_FLOAT_EQ(cs->m_fTabA[2], 0.0f);  // the shipped second block is zeros
}

TEST_F(ColorStandardTest, UltravioletWeightingAndStandardSpectrum)
{
    // No closing pair of zeros: the table ends at its last pair.
    Write("SUV.tab", "250 0.5\n260 1.0\n270 0.0\n");
    std::string uv;
    // Line i belongs to 200 + 10 * i nm and its value is the distance from 200 nm, so expected
    // values are easy to read off. The 19 lines end at 380 nm with 180.
    for (int i = 0; i < 19; ++i) uv += std::to_string(i) + ": " + std::to_string(10 * i) + ".0\n";
    fs::create_directories(dir / "cal");
    Write("cal/uvstdspec.dat", uv);
    ASSERT_EQ(cs->Load(Dir()), 1);
    EXPECT_EQ(cs->m_nSUV, 3);
    EXPECT_FLOAT_EQ(cs->m_fSUV[1], 1.0f);
    EXPECT_NEAR(cs->m_fUVStd[0], 0.0, 1e-5);        // 200.0 nm
    EXPECT_NEAR(cs->m_fUVStd[55], 5.5, 1e-4);       // 205.5 nm
    EXPECT_NEAR(cs->m_fUVStd[2000], 200.0, 1e-3);   // 400 nm, extrapolated from the last interval

    std::ifstream in(dir / "SUV_2.tab", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The first interval rises 0.5 in 10 nm, so 200 nm gives 0.5 - 50 * 0.05 = -2. Halfway, 255 nm
    // gives 0.75. From 200 to 400 nm in steps of 0.1 there are 2001 lines.
    EXPECT_EQ(all.substr(0, 14), "200.0 -2.000\r\n");  // extrapolated below 250 nm, point not comma
    EXPECT_NE(all.find("255.0 0.750\r\n"), std::string::npos);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2001);

    // Closing zeros end the table; more than 200 pairs are cut at 200.
    Write("SUV.tab", "250 0.5\n0 0\n260 1.0\n");
    ASSERT_EQ(cs->Load(Dir()), 1);
    EXPECT_EQ(cs->m_nSUV, 1);
    std::string many;
    for (int i = 0; i < 250; ++i) many += std::to_string(200 + i) + " 1.0\n";
    Write("SUV.tab", many);
    ASSERT_EQ(cs->Load(Dir()), 1);
    EXPECT_EQ(cs->m_nSUV, 200);
}

TEST_F(ColorStandardTest, ShippedEllipsesAndFiveStepOutline)
{
    // Read from the application folder, because SetUp does not copy sdcm.dat.
    ASSERT_EQ(cs->LoadSdcm(ORVA_APPDIR), 1);
    ASSERT_EQ(cs->m_arSdcm.size(), 6u);
    const char* names[] = {"F6500", "F5000", "F4000", "F3500", "F3000", "F2700"};
    for (size_t k = 0; k < 6; ++k) {
        const CSdcmEllipse& e = cs->m_arSdcm[k];
        EXPECT_EQ(e.m_strName, names[k]);
        EXPECT_NEAR(e.m_fxs, e.m_fx - 0.015, 1e-6);  // the 0.03 x 0.04 chart window is centred
        EXPECT_NEAR(e.m_fys, e.m_fy - 0.02, 1e-6);
        // Points of the 5-step outline as the tolerance chart draws it.
        for (double deg = 1; deg < 360; deg += 25) {
            const double phi = deg * 0.01745328;
            // The root holds g11 cos² + 2 g12 sin cos + g22 sin², written with the double angle.
            // Distance must undo this: the offset's quadratic form is r² times that sum, and its
            // root divided by 0.01 gives 5 in every direction.
            const double r = 5 * 0.01 /
                             std::sqrt((e.m_fg11 * (1 + std::cos(2 * phi)) + e.m_fg22 * (1 - std::cos(2 * phi))) * 0.5 +
                                       e.m_fg12 * std::sin(2 * phi));
            const float x = static_cast<float>(e.m_fx + r * std::cos(phi));
            const float y = static_cast<float>(e.m_fy + r * std::sin(phi));
            EXPECT_NEAR(e.Distance(x, y), 5.0, 0.05) << names[k] << " " << deg;
            // The outline stays inside the chart window.
            EXPECT_GT(x, e.m_fxs);
            EXPECT_LT(x, e.m_fxs + 0.03);
            EXPECT_GT(y, e.m_fys);
            EXPECT_LT(y, e.m_fys + 0.04);
        }
    }
}

TEST_F(ColorStandardTest, MalformedSdcmIsRefusedWhole)
{
    // Fills the list with the six shipped ellipses, which each refused file must leave in place.
    ASSERT_EQ(cs->ReadSdcm(ORVA_APPDIR), 1);
    const std::string one = "\nF1\nx=0.3 y=0.3\ng11=1 g12=0 g22=1\nxs=0.28 ys=0.28\n";
    // In order: fewer entries than announced, an entry cut short, a zero, a negative and a huge
    // count, an empty file, and an entry without g22.
    const std::string bad[] = {"SDCM:2\n" + one, "SDCM:1\n\nF1\nx=0.3 y=0.3\n", "SDCM:0\n", "SDCM:-1\n",
                               "SDCM:99999999\n" + one, "", "SDCM:1\n\nF1\nx=0.3 y=0.3\ng11=1 g12=0\nxs=1 ys=1\n"};
    for (const std::string& text : bad) {
        Write("sdcm.dat", text);
        EXPECT_EQ(cs->ReadSdcm(Dir()), 0) << text;
        EXPECT_EQ(cs->m_arSdcm.size(), 6u);
    }
    // An accepted file replaces the list instead of adding to it, and the two line endings may be
    // mixed.
    Write("sdcm.dat", "SDCM:1\r\n" + one);
    EXPECT_EQ(cs->ReadSdcm(Dir()), 1);
    ASSERT_EQ(cs->m_arSdcm.size(), 1u);
    EXPECT_EQ(cs->m_arSdcm[0].m_strName, "F1");
}

TEST_F(ColorStandardTest, SdcmNamesComeBackFromTheFilesCodePage)
{
    // The program's text files keep Chinese names in GBK.
    const std::string name = "暖白 2700K";
    // Written as GBK but compared as UTF-8, so ReadSdcm has to convert the name.
    Write("sdcm.dat", platform::Utf8ToGbk("SDCM:1\r\n\r\n" + name + "\r\nx=0.4578 y=0.4101\r\n"
                                          "g11=39 g12=-19.5 g22=27.5\r\nxs=0.4428 ys=0.3901\r\n"));
    ASSERT_EQ(cs->ReadSdcm(Dir()), 1);
    ASSERT_EQ(cs->m_arSdcm.size(), 1u);
    EXPECT_EQ(cs->m_arSdcm[0].m_strName, name);
}

TEST_F(ColorStandardTest, MissingSdcmEndsTheProgramWithAFailureCode)
{
    fs::remove(dir / "sdcm.dat");
    // The block runs in a child process, whose message list the test could not see. The sink
    // therefore prints to stderr, the stream that the pattern is matched against.
    EXPECT_EXIT(
        {
            platform::SetMessageSink([](const platform::Message& m) {
                std::fprintf(stderr, "[%s]", m.text.c_str());
                return platform::kIdOk;
            });
            cs->LoadSdcm(Dir());
        },
        ::testing::ExitedWithCode(1), "\\[Can not file sdcm.dat\\]");
}

TEST_F(ColorStandardTest, CalcColorGivesCie1976AndClipsNegativeIndices)
{
    g_fakeResult = {};
    g_fakeResult.f[CC_X] = 0.3127f;
    g_fakeResult.f[CC_Y] = 0.3291f;
    g_fakeResult.f[CC_U] = 0.1978f;
    g_fakeResult.f[CC_V] = 0.3122f;  // CIE 1960 v: must be replaced
    g_fakeResult.f[CC_TC] = 6500;
    g_fakeResult.f[CC_RA] = 80;
    // R1 to R15 become 80 to 94, before R9 and R3 are made negative.
    for (int i = 0; i < 15; ++i) g_fakeResult.f[CC_R1 + i] = 80.0f + i;
    g_fakeResult.f[CC_R1 + 8] = -20.0f;  // R9
    g_fakeResult.f[CC_R1 + 2] = -8.0f;   // R3, inside the Ra mean
    g_fakeResult.f[CC_LC] = 555.0f;
    g_fakeResult.f[CC_RED] = 12.5f;

    float wl[2] = {380, 780}, sp[2] = {1, 1};
    float x, y, u, v, r, g, b, lp, hw, tc, duv, ra, ri[15], ld, pur;
    for (int showNeg : {0, 1}) {
        g_bRaShowNeg = showNeg;
        cs->CalcColor(2, wl, sp, &x, &y, &u, &v, &r, &g, &b, &lp, &hw, &tc, &duv, &ra, ri, &ld, &pur);
        // u' = 4x / (-2x + 12y + 3) = 0.19779, v' = 9y / (...) = 0.46837: the
        // D65 point 0.1978, 0.4683 within its last digit.
        EXPECT_NEAR(u, 0.1978, 1e-4);
        EXPECT_NEAR(v, 0.4683, 1e-4);
        EXPECT_NEAR(v, 9 * 0.3291 / (-2 * 0.3127 + 12 * 0.3291 + 3), 1e-6);
        EXPECT_FLOAT_EQ(r, 12.5f);
        EXPECT_FLOAT_EQ(tc, 6500.0f);
        if (showNeg) {
            EXPECT_FLOAT_EQ(ri[8], -20.0f);
            EXPECT_FLOAT_EQ(ra, 80.0f);
        } else {
            EXPECT_FLOAT_EQ(ri[8], 0.0f);
            EXPECT_FLOAT_EQ(ri[2], 0.0f);
            // R3 counts as 0, so the mean of R1 to R8 is 586 / 8 = 73.25 instead of the reported
            // 80. R9 is clipped too but lies outside the mean.
            EXPECT_FLOAT_EQ(ra, (80 + 81 + 0 + 83 + 84 + 85 + 86 + 87) / 8.0f);
        }
    }
    // With y = 0.3290 both round to the figures at four decimals.
    g_fakeResult.f[CC_Y] = 0.3290f;
    cs->CalcColor(2, wl, sp, &x, &y, &u, &v, &r, &g, &b, &lp, &hw, &tc, &duv, &ra, ri, &ld, &pur);
    // The denominator is now 6.3226, giving 0.19783 and 0.46832. With y = 0.3291, v was 0.46837
    // and would round to 4684.
    EXPECT_EQ(std::lround(u * 1e4f), 1978);
    EXPECT_EQ(std::lround(v * 1e4f), 4683);
}

}  // namespace
