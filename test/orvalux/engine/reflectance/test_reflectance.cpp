// Reflectance/transmittance references, the ratio computation and the result
// record with its ".trh" file and text export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Reflectance.h"
#include "RouData.h"
#include "StationTestEnv.h"
#include "platform/archive.h"
#include "platform/profile.h"

namespace {

// Binary mode keeps the CR LF pairs and the GBK bytes as they are on disk, so the tests can
// compare exact bytes and count positions. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A synthetic measurement: 1000 pixels over 300..900 nm, dark 100 counts, and
// a sample signal that the test sets per pixel.
struct Measurement {
    static constexpr int kPix = 1000;
    std::vector<float> raw = std::vector<float>(kPix), dark = std::vector<float>(kPix, 100.0f);
    std::vector<int> index = std::vector<int>(kPix);
    std::vector<double> wl = std::vector<double>(kPix);
    float peak = 0;
    Measurement() {
        for (int i = 0; i < kPix; ++i) {
            index[i] = i;
            // Dividing by kPix - 1 puts the last pixel exactly on 900 nm, with pixels about 0.6 nm
            // apart. That is coarser than the 0.1 nm result grid, so result points fall between
            // pixels.
            wl[i] = 300.0 + i * 600.0 / (kPix - 1);
        }
    }
    void SetSignal(float counts) {
        // The signal sits on top of the 100 dark counts, so subtracting the dark spectrum gives
        // back exactly `counts`.
        for (float& r : raw) r = 100.0f + counts;
    }
    // The result only points into this object's vectors and its `peak`, so the Measurement must
    // outlive every use of it. The default range of 380 to 780 nm matches the references made in
    // SetUp.
    RTMeasurement Get(float wl1 = 380.0f, float wl2 = 780.0f) {
        RTMeasurement m;
        m.raw = raw.data();
        m.dark = dark.data();
        m.pixIndex = index.data();
        m.pixWL = wl.data();
        m.pixels = kPix;
        m.wl1 = wl1;
        m.wl2 = wl2;
        m.peakCount = &peak;
        m.peakPixel = 10;
        m.measTime = 50.0f;
        m.maxAD = 65535;
        // A bell curve that is 1 at 555 nm and about 0.61 at 595 nm. Where the ratio is the same
        // at all wavelengths the weighting cancels out, so the luminous factor must equal that
        // ratio.
        m.V = [](float l) { return static_cast<float>(std::exp(-0.5 * std::pow((l - 555.0) / 40.0, 2))); };
        return m;
    }
};

// Builds a reference with the same signal and value at every point of a 0.1 nm grid. The name
// carries the signal, such as "Ref 1000", which the file tests look for.
RTReference Flat(float start, float end, float time, float signal, float value) {
    RTReference r;
    r.name = "Ref " + std::to_string(static_cast<int>(signal));
    r.time = time;
    r.start = start;
    r.end = end;
    // Both ends count, hence one point more than there are steps; the extra 0.5 makes the cast
    // round instead of cutting off a quotient that lands just under a whole number. 380 to 780
    // gives 4001 points, 380 to 382 gives 21.
    const int n = static_cast<int>((end - start) / 0.1 + 1.5);
    r.signal.assign(n, signal);
    r.value.assign(n, value);
    return r;
}

struct ReflectanceTest : ::testing::Test {
    sim::StationTestEnv env;
    CRTReferences refs;
    Measurement meas;
    CRouData rec;
    void SetUp() override {
        // Reference: 1000 counts at 100 ms (10/ms), reflectance 0.9; dark 100 counts at 100 ms, 0.02.
        refs.m_RefTR = Flat(380, 780, 100, 1000, 0.9f);
        refs.m_RefTRDark = Flat(380, 780, 100, 100, 0.02f);
        // The sample's counts are divided by this time, so it has to agree with measTime in
        // Measurement::Get for the rates worked out in the tests.
        rec.m_fIntTime = 50.0f;
    }
};

}  // namespace

TEST_F(ReflectanceTest, FormulaMeetsItsAnchorsAndClamps) {
    struct Case {
        float counts;  // at 50 ms
        float expected;
    };
    // 500 counts at 50 ms = the reference's 10/ms; 50 counts = the dark's 1/ms.
    const Case cases[] = {{500, 0.9f}, {50, 0.02f}, {275, 0.46f}, {5000, 1.0f}, {0, 0.0f}};
    // The ratio lies on the line through the two references in counts per ms. 275 counts at 50 ms
    // are 5.5/ms, so 0.02 + (5.5 - 1) * (0.9 - 0.02) / (10 - 1) = 0.46. The same line gives about
    // 9.7 for 5000 counts and a negative value for 0 counts, which are held to 1 and 0.
    for (const Case& c : cases) {
        meas.SetSignal(c.counts);
        ASSERT_EQ(refs.CalcRTSpectrum(meas.Get(), 1, &rec), 1);
        ASSERT_EQ(rec.m_arRatio.size(), 4001u);
        EXPECT_NEAR(rec.m_arRatio[0], c.expected, 1e-4) << c.counts;
        // Index 2000 is 580 nm, the middle of the range; a flat signal must give the same ratio
        // there as at the first point.
        EXPECT_NEAR(rec.m_arRatio[2000], c.expected, 1e-4) << c.counts;
        EXPECT_NEAR(rec.m_fLumRatio, c.expected, 1e-4) << c.counts;
        // The record is passed to the call and used again, so the time is set afresh to keep every
        // case at 50 ms.
        rec.m_fIntTime = 50.0f;
    }
    EXPECT_EQ(rec.m_bHaveData, 1);
    EXPECT_FLOAT_EQ(rec.m_fStep, 0.1f);
    EXPECT_FLOAT_EQ(rec.m_fIntTime, 50.0f);
    EXPECT_EQ(rec.m_strDate.size(), 10u);
    // The last case has no signal. A peak carried over from the 5000 count case before it would
    // show here.
    EXPECT_FLOAT_EQ(meas.peak, 0.0f) << "the peak count is the largest corrected count";
}

TEST_F(ReflectanceTest, FlatHalfTransmittanceUnderAPlanckianSource) {
    refs.m_bTransmit = 1;
    // The value column is 0 because transmittance is the plain quotient of the two rates: 500 / 50
    // over 2000 / 100 is 0.5. If the column entered the result, the expected 0.5 could not come
    // out.
    refs.m_RefTT = Flat(380, 780, 100, 2000, 0);
    refs.m_Lamp.type = 0;
    refs.m_Lamp.tc = 2856;
    meas.SetSignal(500);  // 10/ms against 20/ms
    ASSERT_EQ(refs.CalcRTSpectrum(meas.Get(), 1, &rec), 1);
    EXPECT_NEAR(rec.m_arRatio[1234], 0.5f, 1e-5);
    EXPECT_NEAR(rec.m_fLumRatio, 0.5f, 1e-5);
    // The peak is taken after dark subtraction, so it is 500 and not the raw 600.
    EXPECT_FLOAT_EQ(meas.peak, 500.0f);

    // A lamp below 1000 K is taken as 2856 K.
    refs.m_Lamp.tc = 500;
    EXPECT_DOUBLE_EQ(refs.Illuminant(555.0), [&] {
        refs.m_Lamp.tc = 2856;
        return refs.Illuminant(555.0);
    }());
}

TEST_F(ReflectanceTest, SampleStartingLaterUsesTheReferenceOffset) {
    // Reference signal rises with its index, so the ratio shows which index was used.
    refs.m_bTransmit = 1;
    // The reference has the sample's 50 ms, so the times cancel and the ratio is simply counts
    // over counts.
    refs.m_RefTT = Flat(380, 780, 50, 0, 0);
    for (size_t k = 0; k < refs.m_RefTT.signal.size(); ++k) refs.m_RefTT.signal[k] = 1000.0f + k;
    meas.SetSignal(1020);
    // Starting at 382 nm skips 2 / 0.1 = 20 reference points. Point 0 therefore meets signal 1020
    // and gives 1, and point 10 meets 1030.
    ASSERT_EQ(refs.CalcRTSpectrum(meas.Get(382, 780), 1, &rec), 1);
    EXPECT_NEAR(rec.m_arRatio[0], 1.0f, 1e-5) << "point 0 uses reference index 20";
    EXPECT_NEAR(rec.m_arRatio[10], 1020.0f / 1030.0f, 1e-5);
    // Past the end of the reference there is nothing to compare with.
    ASSERT_EQ(refs.CalcRTSpectrum(meas.Get(382, 790), 1, &rec), 1);
    // 382 to 790 nm is 408 / 0.1 + 1 = 4081 points. The reference ends at 780 nm, which is sample
    // point 3980; the points after it stay in the array as 0, so its length still follows the
    // requested range.
    EXPECT_EQ(rec.m_arRatio.size(), 4081u);
    EXPECT_GT(rec.m_arRatio[3980], 0.0f);
    EXPECT_EQ(rec.m_arRatio[3981], 0.0f);
}

TEST_F(ReflectanceTest, WithoutFactorTheSpectrumIsTheCorrectedCounts) {
    meas.SetSignal(300);
    // Both table entries have the factor 1.5, so the correction is 1.5 wherever 300 counts fall
    // between them: 300 * 1.5 = 450. The measurement holds only the addresses of these vectors, so
    // they must live until the call is done.
    std::vector<float> ad{0, 1000}, k{1.5f, 1.5f};
    RTMeasurement m = meas.Get();
    m.linearityAD = &ad;
    m.linearityK = &k;
    ASSERT_EQ(refs.CalcRTSpectrum(m, 0, &rec), 1);
    EXPECT_NEAR(rec.m_arRatio[100], 450.0f, 1e-3);
    // The peak includes the linearity correction as well as the dark subtraction.
    EXPECT_FLOAT_EQ(meas.peak, 450.0f);
    // A measurement with nothing filled in is refused with 0.
    EXPECT_EQ(refs.CalcRTSpectrum(RTMeasurement{}, 0, &rec), 0);
}

TEST_F(ReflectanceTest, ReferenceFilesRoundTripAndLoadByLevelAndMode) {
    const std::string dir = env.Dir();
    std::filesystem::create_directories(dir + "Ref");
    refs.m_RefTR = Flat(380, 382, 100, 1000, 0.9f);
    refs.m_RefTRDark = Flat(380, 382, 80, 100, 0.02f);
    // The path is given with a backslash but the file is read back below with a slash, so the
    // writer has to treat the backslash as a folder separator on this platform too.
    ASSERT_EQ(refs.WriteTRRef(dir + "Ref\\TR_J_Stad_3.cal", 0.1f), 1);
    ASSERT_EQ(refs.WriteTRDarkRef(dir + "Ref\\TR_J_DARK_Stad_3.cal", 0.1f), 1);
    // The 67 bytes are the three header lines (time, range with step, name) and the first data
    // line of wavelength, signal and value: 13 + 19 + 10 + 25.
    EXPECT_EQ(ReadAll(dir + "Ref/TR_J_Stad_3.cal").substr(0, 67),
              "Time:100.00\r\n380.0 382.0 0.100\r\nRef 1000\r\n380.0 1000.000 0.900000\r\n");

    CRTReferences other;
    // Starts away from 0.1 so that the check below shows the step really came from the file.
    float step = 1.0f;
    // Level 3 and mode 1 select the names with "_J_" and the ending "_3", the ones written above.
    // The dark reference is loaded in the same call and reported through its own flag.
    ASSERT_EQ(other.LoadRTRefs(dir, 3, 1, step), 1);
    EXPECT_EQ(other.m_bTRDarkLoaded, 1);
    EXPECT_FLOAT_EQ(step, 0.1f);
    EXPECT_EQ(other.m_RefTR.signal.size(), 21u);
    EXPECT_FLOAT_EQ(other.m_RefTR.value[20], 0.9f);
    EXPECT_FLOAT_EQ(other.m_RefTRDark.time, 80.0f);
    EXPECT_EQ(other.m_RefTR.name, "Ref 1000");

    // Mode 0 looks for the plain names, which are missing: the message names the file.
    env.english = 1;
    EXPECT_EQ(other.LoadRTRefs(dir, 3, 0, step), 0);
    ASSERT_EQ(env.Messages().size(), 1u);
    // rfind with position 0 can only match at the start, so this tests that the message begins
    // with the text.
    EXPECT_EQ(env.Messages()[0].rfind("Can not find the cal file!\n", 0), 0u);
    EXPECT_NE(env.Messages()[0].find("TR_Stad_3.cal"), std::string::npos);
    EXPECT_EQ(other.m_RefTR.signal.size(), 21u) << "the old reference stays";

    refs.m_RefTT = Flat(400, 401, 10, 5, 0);
    // Level 0 is spelled "FULL" in the file name and mode 0 leaves out the "_J". With m_bTransmit
    // set, the same load call looks for the TT file instead of the TR pair.
    ASSERT_EQ(refs.WriteTTRef(dir + "Ref\\TT_Stad_FULL.cal", 0.1f), 1);
    other.m_bTransmit = 1;
    env.english = 0;
    ASSERT_EQ(other.LoadRTRefs(dir, 0, 0, step), 1);
    EXPECT_EQ(other.m_RefTT.signal.size(), 11u);
}

TEST_F(ReflectanceTest, ChineseNamesAreKeptInGbk) {
    const std::string dir = env.Dir();
    refs.m_RefTT = Flat(400, 400.1f, 10, 5, 0);
    refs.m_RefTT.name = "标准白板";
    ASSERT_EQ(refs.WriteTTRef(dir + "tt.cal", 0.1f), 1);
    // The name is UTF-8 in memory and GBK in the file, two bytes for each of its four characters.
    // The 41 bytes compared are 12 + 19 for the header lines and 8 + 2 for the name with its line
    // end.
    EXPECT_EQ(ReadAll(dir + "tt.cal").substr(0, 41),
              "Time:10.00\r\n400.0 400.1 0.100\r\n\xB1\xEA\xD7\xBC\xB0\xD7\xB0\xE5\r\n");
    CRTReferences back;
    float step = 0;
    ASSERT_EQ(back.ReadTTRef(dir + "tt.cal", step), 1);
    EXPECT_EQ(back.m_RefTT.name, "标准白板");

    // The bytes are written by hand, so reading is tested on its own and not only against what the
    // writer produces. The temporary stream closes at the end of the statement, before the file is
    // read.
    std::ofstream(dir + "w.lmp", std::ios::binary) << "NAME:\xC2\xB1\xCE\xD9\xB5\xC6\r\nNUM:2\r\n500 1\r\n600 2\r\n";
    ASSERT_EQ(back.ReadLampFile(dir + "w.lmp"), 1);
    EXPECT_EQ(back.m_Lamp.name, "卤钨灯");
}

TEST_F(ReflectanceTest, MalformedReferenceFilesAreRefusedWhole) {
    const std::string path = env.Dir() + "ref.cal";
    const char* bad[] = {
        "",
        "Time:100\r\n",
        "Time:100\r\n380 381 0.1\r\nname\r\n380 1 0.5\r\n",    // 11 lines promised, 1 given
        "Time:100\r\n380 381 0\r\nname\r\n",                   // zero step
        "Time:100\r\n380 2000 0.1\r\nname\r\n380 1 0.5\r\n",   // more points than a reference holds
        "Time:100\r\n381 380 0.1\r\nname\r\n",                 // end before start
        "Tim:100\r\n380 380 0.1\r\nname\r\n380 1 0.5\r\n",     // wrong tag
    };
    CRTReferences r;
    // An 11 point reference that every refused file has to leave in place.
    r.m_RefTR = Flat(380, 381, 1, 7, 0.5f);
    for (const char* text : bad) {
        std::ofstream(path, std::ios::binary) << text;
        // Several of the bad files carry a step of 0.1, so a reader that stored the step before it
        // had checked the rest would change this 0.5.
        float step = 0.5f;
        EXPECT_EQ(r.ReadTRRef(path, step), 0) << text;
        EXPECT_FLOAT_EQ(step, 0.5f);
        EXPECT_EQ(r.m_RefTR.signal.size(), 11u);
    }
}

TEST_F(ReflectanceTest, LampTouAndPairFiles) {
    const std::string d = env.Dir();
    std::ofstream(d + "a.lmp") << "NAME:A-lamp\nTC:500K\n";
    // A TC line makes a type 0 lamp, computed from its temperature; a NUM line makes a type 1 lamp
    // with a table. The 500 K is accepted here, since the 2856 K rule applies when the illuminant
    // is computed.
    ASSERT_EQ(refs.ReadLampFile(d + "a.lmp"), 1);
    EXPECT_EQ(refs.m_Lamp.type, 0);
    EXPECT_EQ(refs.m_Lamp.name, "A-lamp");
    std::ofstream(d + "d.lmp") << "NAME:D65\nNUM:3\n500 1\n600 2\n700 3\n";
    ASSERT_EQ(refs.ReadLampFile(d + "d.lmp"), 1);
    EXPECT_EQ(refs.m_Lamp.type, 1);
    // Values between table entries are interpolated linearly: halfway from 1 at 500 nm to 2 at 600
    // nm is 1.5.
    EXPECT_NEAR(refs.Illuminant(550), 1.5, 1e-6);
    std::ofstream(d + "bad.lmp") << "NAME:D65\nNUM:3\n500 1\n";
    EXPECT_EQ(refs.ReadLampFile(d + "bad.lmp"), 0);
    // The short file promised three lines and gave one. The three entries of the D65 table are
    // still there, so a failed read does not leave half a lamp behind.
    EXPECT_EQ(refs.m_Lamp.wl.size(), 3u);
    EXPECT_EQ(refs.ReadLampFile(d + "missing.lmp"), 0);

    // A factor above 1 is read successfully but becomes 1, while 0.85 is kept as it is.
    std::ofstream(d + "Trou.dat") << "Tou:1.3\n";
    EXPECT_EQ(refs.ReadTou(d + "Trou.dat"), 1);
    EXPECT_FLOAT_EQ(refs.m_fTou, 1.0f);
    std::ofstream(d + "Trou.dat") << "Tou:0.85\n";
    refs.ReadTou(d + "Trou.dat");
    EXPECT_FLOAT_EQ(refs.m_fTou, 0.85f);
    EXPECT_EQ(refs.ReadTou(d + "none.dat"), 0);
    // Unlike a lamp or reference, a missing file does not keep the old value: 0.85 goes back to 1,
    // even though the call returns 0.
    EXPECT_FLOAT_EQ(refs.m_fTou, 1.0f);

    std::ofstream(d + "RrouSta.dat") << "NUM:2\r\n400 0.5\r\n410 0.6\r\n";
    ASSERT_EQ(refs.ReadRrouSta(d + "RrouSta.dat"), 1);
    EXPECT_FLOAT_EQ(refs.m_RrouSta.value[1], 0.6f);
    // The count is far beyond what the file holds; the read must fail and leave the table empty.
    std::ofstream(d + "RrouDark.dat") << "NUM:99999999\r\n";
    EXPECT_EQ(refs.ReadRrouDark(d + "RrouDark.dat"), 0);
    EXPECT_TRUE(refs.m_RrouDark.wl.empty());
}

// ------------------------------------------------------------------ CRouData

TEST(RouData, FreshRecordFileHasTheLayoutSize) {
    sim::StationTestEnv env;
    CRouData r;
    r.m_strModel = "LED-1";
    platform::ArchiveWriter w;
    r.Store(w);
    // 11 bytes of tag, eight texts with their length bytes, 8n + 188.
    EXPECT_EQ(w.Data().size(), 11u + (8 + 5) + 188u);
    // Each point costs 8 bytes even though only the ratio array is filled, so one count governs
    // both arrays in the file. Seven points add 56 bytes to the 212 of the empty record.
    r.m_arRatio.assign(7, 0.5f);
    platform::ArchiveWriter w2;
    r.Store(w2);
    EXPECT_EQ(w2.Data().size(), 11u + 13 + 8 * 7 + 188u);
    // Byte 0 is the length of the tag, so the ten letters start at byte 1.
    EXPECT_EQ(std::string(w.Data().begin() + 1, w.Data().begin() + 11), "ORVA_ROU_A");

    platform::ArchiveReader rd(w.Data());
    CRouData back;
    // Filled beforehand to show that loading a record without points empties the array and does
    // not keep the old ones.
    back.m_arRatio.assign(100, 1.0f);
    ASSERT_EQ(back.Load(rd), 1);
    EXPECT_TRUE(back.m_arRatio.empty());
    EXPECT_FLOAT_EQ(back.m_fPF, 1.0f);
    EXPECT_FLOAT_EQ(back.m_fR[14], 14.0f);
    EXPECT_EQ(back.m_strModel, "LED-1");
}

TEST(RouData, RoundTripRecomputesUVAndKeepsExactlyTheFileArrays) {
    sim::StationTestEnv env;
    CRouData r;
    r.m_arRatio = {0.1f, 0.2f, 0.3f};
    r.m_arSpectrum = {1, 2, 3};
    r.m_fX = 0.3127f;
    r.m_fY = 0.329f;
    // Loading derives u and v from x and y, so this stored 0.9 must not come back. Duv is not
    // derived and returns as stored.
    r.m_fU = 0.9f;  // not what x, y say
    r.m_fDuv = 0.0032f;
    r.m_strRemark = "反射 test";
    r.m_iSpare2 = 77;
    platform::ArchiveWriter w;
    r.Store(w);
    CRouData back;
    // Longer than the three points in the file, so any leftover tail would make the comparisons
    // below fail.
    back.m_arRatio.assign(4001, 0.5f);
    back.m_arSpectrum.assign(4001, 0.5f);
    platform::ArchiveReader rd(w.Data());
    ASSERT_EQ(back.Load(rd), 1);
    EXPECT_EQ(back.m_arRatio, r.m_arRatio);
    EXPECT_EQ(back.m_arSpectrum, r.m_arSpectrum);
    // The CIE 1976 formulas u' = 4x / d and v' = 9y / d. Here d is about 6.3226, which gives u' of
    // about 0.1978 and v' of about 0.4683.
    const float d = -2 * 0.3127f + 12 * 0.329f + 3;
    EXPECT_FLOAT_EQ(back.m_fU, 4 * 0.3127f / d);
    EXPECT_FLOAT_EQ(back.m_fV, 9 * 0.329f / d);
    EXPECT_FLOAT_EQ(back.m_fDuv, 0.0032f);
    EXPECT_EQ(back.m_strRemark, "反射 test");
    EXPECT_EQ(back.m_iSpare2, 77);
}

TEST(RouData, MalformedFilesLeaveTheRecordAsItWas) {
    sim::StationTestEnv env;
    CRouData r;
    r.m_arRatio = {0.1f, 0.2f};
    platform::ArchiveWriter w;
    r.Store(w);
    const std::vector<uint8_t> good = w.Data();

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});                                                         // empty
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));         // truncated
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 40));      // short
    auto huge = good;                                                          // absurd count
    // Offset 75 of the four byte point count, lowest byte first. It holds only while the texts
    // stored ahead of it are empty, as they are in this record, and it must follow every change of
    // the layout.
    const size_t countAt = 11 + 4 + 16 + 4 + 8 + 16 + 16;
    // Makes the count 0x0FFFFFFF, about 268 million points, which the few bytes left in the file
    // cannot supply.
    huge[countAt] = 0xFF, huge[countAt + 1] = 0xFF, huge[countAt + 2] = 0xFF, huge[countAt + 3] = 0x0F;
    bad.push_back(huge);
    auto negative = good;
    // Setting the highest byte to 0xFF turns the count 2 into a negative number.
    negative[countAt + 3] = 0xFF;
    bad.push_back(negative);
    for (const auto& data : bad) {
        CRouData target;
        target.m_strModel = "keep";
        target.m_arRatio = {9};
        platform::ArchiveReader rd(data);
        EXPECT_EQ(target.Load(rd), 0);
        EXPECT_EQ(target.m_strModel, "keep");
        EXPECT_EQ(target.m_arRatio, std::vector<float>{9});
    }
    // Damaged data fails silently; only the wrong tag below brings up a message, and that message
    // quotes the tag found.
    EXPECT_TRUE(env.Messages().empty());

    auto wrongTag = good;
    // Byte 10 is the last letter of the tag, after the length byte.
    wrongTag[10] = 'B';
    CRouData target;
    platform::ArchiveReader rd(wrongTag);
    env.english = 0;
    EXPECT_EQ(target.Load(rd), 0);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"打开文件类型错误!\nORVA_ROU_B"});
}

TEST(RouData, ExportTakesEveryKthValue) {
    sim::StationTestEnv env;
    CRouData r;
    r.m_fWL1 = 380;
    r.m_fWL2 = 780;
    r.m_fStep = 0.1f;
    r.m_arRatio.resize(4001);
    // Rises evenly from 0 to 1, so each printed value tells which index it came from.
    for (size_t i = 0; i < r.m_arRatio.size(); ++i) r.m_arRatio[i] = i / 4000.0f;
    const std::string p = env.Dir() + "out.txt";
    ASSERT_EQ(r.ExportReflectance(p, 0.1f), 1);
    std::string all = ReadAll(p);
    EXPECT_EQ(all.rfind("WL(nm)\tReflectance\t\r\n380.0\t0.0000\r\n380.1\t0.0003\r\n", 0), 0u);
    EXPECT_NE(all.find("\r\n780.0\t1.0000\r\n"), std::string::npos);
    // 4001 data lines and the title line.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4002);

    env.english = 0;
    // A step of 1.0 over the record's 0.1 takes every tenth value: 381.0 nm shows index 10, which
    // is 10 / 4000 = 0.0025. That leaves 401 data lines and the title.
    ASSERT_EQ(r.ExportTransmittance(p, 1.0f), 1);
    all = ReadAll(p);
    // Chinese titles in GBK, as every text file of the system keeps them.
    EXPECT_EQ(all.rfind("WL(nm)\t\xCD\xB8\xC9\xE4\xC2\xCA\t\r\n380.0\t0.0000\r\n381.0\t0.0025\r\n", 0), 0u);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 402);

    CRouData empty;
    // A record without points still exports successfully, with the title line alone.
    ASSERT_EQ(empty.ExportReflectance(p, 0.1f), 1);
    EXPECT_EQ(ReadAll(p), "WL(nm)\t\xB7\xB4\xC9\xE4\xC2\xCA\t\r\n");
    // A step that is not a number is the record's own.
    ASSERT_EQ(r.ExportReflectance(p, std::nanf("")), 1);
    all = ReadAll(p);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4002);
    EXPECT_EQ(empty.ExportReflectance(env.Dir() + "no/such/dir/x.txt", 0.1f), 0);
    // The whole list is compared, so the successful exports before this one must not have shown
    // any message.
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"保存文件失败!"});
}

TEST(RouData, FindArrayMaxKeepsTheFirstAndNeverGoesBelowZero) {
    struct Case {
        std::vector<float> v;
        float max;
        int index;
    };
    // The search starts from 0 at index 0 and moves only to a strictly larger value. Equal maxima
    // therefore give the first index, and an empty or all negative array gives 0 at index 0, which
    // callers cannot tell from a real zero maximum there.
    const Case cases[] = {{{}, 0, 0}, {{-3, -1}, 0, 0}, {{1, 5, 5, 2}, 5, 1}, {{0, 0, 0.5f}, 0.5f, 2}};
    for (const Case& c : cases) {
        // Starts at -1 to show that the index is written even for an empty array.
        int idx = -1;
        EXPECT_FLOAT_EQ(FindArrayMax(c.v, &idx), c.max);
        EXPECT_EQ(idx, c.index);
    }
}

TEST(RouData, TestInfoFromTheProfile) {
    sim::StationTestEnv env;
    platform::Profile p(env.Dir() + "Orvalux.ini");
    // Only the model is in the profile; the number and the remark must fall back to their
    // defaults, and the date stays empty.
    p.WriteString("ORVA_Test Info", "Model", "BULB-9");
    CRouData r;
    r.LoadTestInfo(p);
    EXPECT_EQ(r.m_strModel, "BULB-9");
    EXPECT_EQ(r.m_strNumber, "N-00000");
    EXPECT_EQ(r.m_strRemark, "---");
    EXPECT_EQ(r.m_strDate, "");
}
