// ".trh" files as the pages open and save them, and the colour of a result.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "AppGlobals.h"
#include "Exports.h"
#include "FastScan.h"
#include "SpecData.h"
#include "RouColor.h"
#include "RouData.h"
#include "RouFile.h"
#include "RouLamps.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "platform/archive.h"
#include "testsupport/fixture.h"

namespace {

// Checks what surrounds a measured curve without a page or a device: result files written and read
// back, the colour calculated under a lamp, the photometric rules of the fast scan, and the lamp
// list. File tests work in the scratch folder m_dir and read the user messages back through
// Messages(), so a refusal is judged by its return value, by its message and by the record left
// unchanged. The colour tests need CC_Init to have succeeded first, which their suite does once.
CRouData Measured(float wl1, float wl2, float step, float value) {
    CRouData r(wl1, wl2);
    r.m_fStep = step;
    r.m_bHaveData = 1;
    // The half guards against a quotient that falls just short in float: 400 / 0.1 + 1.5 is about
    // 4001.5 and is cut to 4001, both ends included.
    const int n = static_cast<int>((wl2 - wl1) / step + 1.5f);
    r.m_arRatio.assign(static_cast<size_t>(n), value);
    r.m_arSpectrum.assign(static_cast<size_t>(n), 0.0f);
    return r;
}

class RouFileTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
    }
};

TEST_F(RouFileTest, RoundTripThroughAFileWithBlanksInItsPath) {
    CRouData r = Measured(380, 780, 0.1f, 0.25f);
    r.m_strModel = "样品 A";
    r.m_fX = 0.4f;
    r.m_fY = 0.4f;
    const std::string path = m_dir + "a result.trh";
    ASSERT_TRUE(SaveRouFile(path, r));
    CRouData back;
    ASSERT_EQ(OpenRouFile(path, back), RouFileResult::Ok);
    EXPECT_EQ(back.m_arRatio.size(), 4001u);
    // Compared for exact equality, because storing a float and loading it again must not change a
    // bit.
    EXPECT_EQ(back.m_arRatio, r.m_arRatio);
    EXPECT_EQ(back.m_strModel, "样品 A");
    EXPECT_FLOAT_EQ(back.m_fStep, 0.1f);
    EXPECT_TRUE(Messages().empty());
}

// Files whose header and arrays disagree are refused whole: the record the
// page holds stays as it was.
TEST_F(RouFileTest, InconsistentFilesAreRefused) {
    // n is the number of values written, to be held against what range and step call for. 380 to
    // 780 nm at 0.1 nm needs 4001, so 4000 is one short, while at 1 nm it needs 401 and 4001 is
    // far too many.
    struct Case {
        const char* what;
        float wl1, wl2, step;
        size_t n;
    } cases[] = {
        {"too few values for the range", 380, 780, 0.1f, 4000},
        {"too many values for the range", 380, 780, 1.0f, 4001},
        {"zero step", 380, 780, 0.0f, 401},
        {"negative step", 380, 780, -1.0f, 401},
        {"reversed range", 780, 380, 1.0f, 401},
        {"step not a number", 380, 780, NAN, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRouData bad(c.wl1, c.wl2);
        bad.m_fStep = c.step;
        bad.m_arRatio.assign(c.n, 0.5f);
        const std::string path = m_dir + "bad.trh";
        // Written with Store directly instead of SaveRouFile, so the inconsistent record reaches
        // the disk whatever the save function may check.
        platform::ArchiveWriter w;
        bad.Store(w);
        ASSERT_TRUE(w.SaveToFile(path));
        // The held record differs from the bad one in range, length and value. 301 values from 400
        // nm afterwards show that nothing was taken over, not even the header.
        CRouData held = Measured(400, 700, 1.0f, 0.7f);
        ClearMessages();
        EXPECT_EQ(OpenRouFile(path, held), RouFileResult::Refused);
        EXPECT_EQ(held.m_arRatio.size(), 301u);
        EXPECT_FLOAT_EQ(held.m_fWL1, 400.0f);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find("Can not open this file!"), std::string::npos);
    }
}

TEST_F(RouFileTest, TruncatedWrongAndMissingFiles) {
    CRouData r = Measured(380, 780, 1.0f, 0.5f);
    platform::ArchiveWriter w;
    r.Store(w);
    std::vector<uint8_t> bytes = w.Data();
    // Cutting the file in half leaves the beginning intact, so the loader meets the end of the
    // data while it is already reading.
    bytes.resize(bytes.size() / 2);
    const std::string cut = m_dir + "cut.trh";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CRouData held;
    EXPECT_EQ(OpenRouFile(cut, held), RouFileResult::Refused);
    EXPECT_TRUE(held.m_arRatio.empty());

    // The first byte, 10, equals the number of characters after it. The hex escape ends at the O,
    // which is no hex digit.
    std::ofstream(m_dir + "other.trh", std::ios::binary) << "\x0AORVA_XXX_A";
    ClearMessages();
    EXPECT_EQ(OpenRouFile(m_dir + "other.trh", held), RouFileResult::Refused);
    EXPECT_EQ(Messages().size(), 1u);

    ClearMessages();
    // A missing file has its own result and shows no message, unlike a refused one, so a caller
    // can tell the two apart.
    EXPECT_EQ(OpenRouFile(m_dir + "none.trh", held), RouFileResult::CannotOpen);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RouFileTest, SaveFailureIsReported) {
    CRouData r = Measured(380, 780, 1.0f, 0.5f);
    // The folder in the path does not exist, so the file cannot be created.
    EXPECT_FALSE(SaveRouFile(m_dir + "no such folder/x.trh", r));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Save file fail!");
}

// ------------------------------------------------------------------ colour

class RouColorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string c1, c2;
        // The codes read from the application folder are what CC_Init takes. It has to return 1
        // before any colour is calculated.
        ASSERT_TRUE(CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, ORVA_APPDIR), 1);
    }
};

TEST_F(RouColorTest, ConstantHalfUnderIlluminantA) {
    CRouData r = Measured(380, 780, 0.1f, 0.5f);
    CLampData lamp;
    lamp.m_iLampType = 0;
    lamp.m_fLampTC = 2856.0f;
    CalcRouColor(r, lamp);
    // With the same ratio at every wavelength the lamp's weighting cancels out, so the luminous
    // ratio equals the constant 0.5.
    EXPECT_NEAR(r.m_fLumRatio, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(r.m_fWhiteX, 0.4476f);
    EXPECT_FLOAT_EQ(r.m_fWhiteY, 0.4074f);
    // The light returned is illuminant A itself.
    EXPECT_NEAR(r.m_fX, 0.4476, 2e-3);
    EXPECT_NEAR(r.m_fY, 0.4074, 2e-3);
    EXPECT_NEAR(r.m_fCCT, 2856, 30);
    EXPECT_LT(r.m_fDeltaE, 1.0f);
    // Measured filled the spectrum with zeros. The calculation replaces it with the returned
    // light, one value per ratio value and none above 1.
    ASSERT_EQ(r.m_arSpectrum.size(), 4001u);
    float peak = 0;
    for (float v : r.m_arSpectrum) peak = std::max(peak, v);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.0f);

    std::vector<float> wl, val;
    RouColorPoints(r, r.m_arRatio, &wl, &val);
    // The 4001 values at 0.1 nm are thinned to one per nanometre, which gives 401 points with both
    // ends of the range kept.
    ASSERT_EQ(wl.size(), 401u);
    EXPECT_FLOAT_EQ(wl.front(), 380.0f);
    EXPECT_FLOAT_EQ(wl.back(), 780.0f);
}

TEST_F(RouColorTest, ColdPlanckLampIsTakenAsIlluminantAAndOthersKeepD65White) {
    CRouData r = Measured(380, 780, 1.0f, 0.5f);
    CLampData lamp;
    lamp.m_fLampTC = 800.0f;
    CalcRouColor(r, lamp);
    // CalcRouColor writes the temperature it used back into the caller's lamp. 800 K becomes 2856
    // K, so a lamp object used again has to be given its temperature anew, as below.
    EXPECT_FLOAT_EQ(lamp.m_fLampTC, 2856.0f);
    EXPECT_FLOAT_EQ(r.m_fWhiteX, 0.4476f);

    lamp.m_fLampTC = 6500.0f;
    CalcRouColor(r, lamp);
    EXPECT_FLOAT_EQ(lamp.m_fLampTC, 6500.0f);
    EXPECT_FLOAT_EQ(r.m_fWhiteX, 0.3127f);
    EXPECT_FLOAT_EQ(r.m_fWhiteY, 0.3291f);
}

TEST_F(RouColorTest, ResamplingStopsAtTheCurvesEnd) {
    // A range that claims more than the values hold.
    CRouData r(380, 780);
    r.m_fStep = 0.1f;
    r.m_arRatio.assign(1000, 0.5f);
    std::vector<float> wl, val;
    RouColorPoints(r, r.m_arRatio, &wl, &val);
    // The range asks for 4001 values but 1000 exist. Taking every tenth gives indices 0, 10 and so
    // on to 990, which is 100 points.
    EXPECT_EQ(wl.size(), 100u);
    CLampData lamp;
    CalcRouColor(r, lamp);  // runs clean under the address sanitizer
    // The spectrum follows the number of ratio values, not the range in the header.
    EXPECT_EQ(r.m_arSpectrum.size(), 1000u);
}

// ------------------------------------------------------------ fast scan

TEST(FastScanPhotometry, RuleTable) {
    // Every case starts from a spectral value of 120 and a radiometric value of 2. With a head
    // reading of 150 the photometric value becomes 150 and the radiometric one 2 * 150 / 120 =
    // 2.5. For intensity both are first multiplied by distance squared and the factor: at 2 m with
    // 0.5, 120 * 4 * 0.5 = 240. The head takes part from an AD of 500 upwards and with a reading
    // above 0.001.
    struct Case {
        const char* what;
        int type, haveHead;
        float headValue, headAD, distance, intK;
        float ph, rad;
    } cases[] = {
        {"no head: the spectrum's value", 1, 0, 0, 0, 0.1f, 1, 120, 2},
        {"head counts", 1, 1, 150, 800, 0.1f, 1, 150, 2 * 150 / 120.0f},
        {"head at exactly 0.001", 1, 1, 0.001f, 800, 0.1f, 1, 120, 2},
        {"head AD below 500", 1, 1, 150, 499, 0.1f, 1, 120, 2},
        {"head AD at 500", 1, 1, 150, 500, 0.1f, 1, 150, 2 * 150 / 120.0f},
        // The head's step then carries the radiometric value along with the
        // scaled photometric one.
        {"intensity at 0.1 m", 3, 0, 0, 0, 0.1f, 1, 1.2f, 0.02f * 1.2f / 120},
        {"intensity with factor", 3, 0, 0, 0, 2, 0.5f, 240, 4 * 240 / 120.0f},
        {"luminance ignores the head", 4, 1, 150, 800, 0.1f, 1, 120, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSpecData r;
        r.m_arSpectrum.assign(401, 1.0f);
        r.m_iPhType = c.type;
        r.m_fPhSpec = 120;
        r.m_fRad = 2;
        ApplyFastScanPhotometry(r, c.haveHead, c.headValue, c.headAD, c.distance, c.intK);
        EXPECT_EQ(r.m_bPhValid, 1);
        // The tolerance is relative, because the expected values reach from 0.0002 to 240.
        EXPECT_NEAR(r.m_fPh, c.ph, 1e-4 * c.ph);
        EXPECT_NEAR(r.m_fRad, c.rad, 1e-4 * c.rad);
    }
}

TEST_F(RouFileTest, LesRoundTripAndSpectrumExportEvery02nm) {
    CSpecData r;
    r.m_fInterval = 0.1f;
    r.m_fSpect1 = 380;
    r.m_fSpect2 = 780;
    r.m_arSpectrum.resize(4001);
    // A ramp from 0 to 1 gives each sample a value of its own, so a shifted or dropped sample
    // would show in the comparison.
    for (size_t i = 0; i < r.m_arSpectrum.size(); ++i) r.m_arSpectrum[i] = static_cast<float>(i) / 4000.0f;
    r.m_fx = 0.3456f;
    r.m_fPh = 123.5f;
    r.m_strModel = "灯 7";
    const std::string path = m_dir + "fast scan.les";
    ASSERT_TRUE(SaveScanFile(path, r));
    CSpecData back;
    ASSERT_TRUE(OpenScanFile(path, back));
    EXPECT_EQ(back.m_arSpectrum, r.m_arSpectrum);
    EXPECT_FLOAT_EQ(back.m_fx, 0.3456f);
    EXPECT_FLOAT_EQ(back.m_fPh, 123.5f);
    EXPECT_EQ(back.m_strModel, "灯 7");

    std::ofstream(m_dir + "junk.les") << "not a result";
    EXPECT_FALSE(OpenScanFile(m_dir + "junk.les", back));
    // The failed open must leave the earlier result in place, which is also the one exported
    // below.
    EXPECT_EQ(back.m_strModel, "灯 7");
    EXPECT_FALSE(SaveScanFile(m_dir + "none/x.les", r));
    EXPECT_EQ(Messages().back(), "Save file fail!");

    const std::string csv = m_dir + "fast scan.CSV";
    ASSERT_EQ(ExportSpectrum(back, csv, 0.2f), 1);
    std::ifstream in(csv);
    std::string line, first, last;
    int rows = 0;
    std::getline(in, line);  // titles
    while (std::getline(in, line)) {
        // getline removes the line feed but not a carriage return, so an empty line with a CRLF
        // ending arrives as "\r".
        if (line.empty() || line == "\r") continue;
        if (!rows) first = line;
        last = line;
        ++rows;
    }
    // 400 nm in steps of 0.2 nm is 2000 intervals and so 2001 rows, half as dense as the stored
    // 0.1 nm data.
    EXPECT_EQ(rows, 2001);
    // rfind with position 0 tests for a prefix. The columns are separated by tabs although the
    // file is named .CSV.
    EXPECT_EQ(first.rfind("380.0\t", 0), 0u) << first;
    EXPECT_EQ(last.rfind("780.0\t", 0), 0u) << last;
}

// ------------------------------------------------------------ lamps

TEST_F(RouFileTest, LampListFollowsNoLinks) {
    namespace fs = std::filesystem;
    const std::string lamps = m_dir + "Ref/Lamp/";
    fs::create_directories(lamps + "sub");
    fs::create_directories(m_dir + "outside");
    std::ofstream(lamps + "A2856.lamp") << "A\n";
    std::ofstream(lamps + "sub/D65.LAMP") << "D65\n";
    std::ofstream(lamps + "notes.txt") << "";
    std::ofstream(m_dir + "outside/X.lamp") << "";
    // One link leads out of the lamp folder and the other back to its parent. Following them would
    // list X.lamp or go round without end.
    fs::create_directory_symlink(m_dir + "outside", lamps + "link");
    fs::create_directory_symlink(lamps, lamps + "sub/loop");
    const std::vector<std::string> names = LoadLampList(m_dir);
    // The extension is recognised in upper case too. The top entry is listed without it, the one
    // in the subfolder with its relative path and full file name.
    EXPECT_EQ(names, (std::vector<std::string>{"A2856", "sub/D65.LAMP"}));
    // The test never creates Temp.dat, so finding the first name there shows that LoadLampList
    // also writes the list to disk.
    std::ifstream list(lamps + "Temp.dat");
    std::string first;
    std::getline(list, first);
    EXPECT_EQ(first.substr(0, 5), "A2856");
    // A folder without lamp files gives no names.
    EXPECT_TRUE(LoadLampList(m_dir + "outside/").empty());
}

}  // namespace
