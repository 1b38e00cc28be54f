// The curve records: their files byte for byte, refusals that keep the record,
// exports, list texts and the axis arithmetic the plots rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppGlobals.h"
#include "curves/CurveData.h"
#include "testsupport/fixture.h"

namespace {

// Both iterators work on the raw stream buffer, so no byte is skipped or translated. A file that
// can't be opened gives an empty vector instead of an error.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
// Replaces whatever the file held before. The stream closes when the function returns, so a loader
// can open the complete file straight afterwards.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Opened as binary so that the "\r\n" line ends of an export stay visible to the comparison.
std::string FileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
void SetTexts(CCurveRecordBase& r) {
    r.m_strDate = "2026-12-18 02:30", r.m_strMaker = "M", r.m_strHumidity = "65.0", r.m_strModel = "LIGHT";
    r.m_strNumber = "N-1", r.m_strRemark = "---", r.m_strTemperature = "25.3", r.m_strTester = "T";
}
// Size of the eight texts in a curve file: one length byte each, then the characters. With the
// values from SetTexts this is 17 + 2 + 5 + 6 + 4 + 4 + 5 + 2 = 45 bytes. A text added to the
// record has to be added here too, or both layout tests fail on the size.
size_t TextBytes(const CCurveRecordBase& r) {
    size_t n = 0;
    for (auto* s : {&r.m_strDate, &r.m_strMaker, &r.m_strHumidity, &r.m_strModel, &r.m_strNumber, &r.m_strRemark,
                    &r.m_strTemperature, &r.m_strTester})
        n += 1 + s->size();
    return n;
}

class CurveDataTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Headings and labels follow this global, and the expected texts of these tests are the
        // English ones.
        g_bEnglish = 1;
    }
    CCurrVsLData Sweep() {
        CCurrVsLData d;
        SetTexts(d);
        d.AddPoint(20, 2.85f, 1234.5f, 0.3127f, 0.329f, 0.1978f, 0.4683f, 6504, 40000);
        d.AddPoint(25, 2.9f, 1500.25f, 0.3128f, 0.3291f, 0.1979f, 0.4684f, 6500, 42000);
        d.AddPoint(30, 2.95f, 1800, 0.3129f, 0.3292f, 0.198f, 0.4685f, 6490, 45000);
        return d;
    }
    // Eight points 10 seconds apart, so the last one lies at 70 seconds although the planned total
    // is half an hour. Only the flux changes, from 100 to 107, which makes each row recognizable
    // by it.
    CCurrVsTData Run() {
        CCurrVsTData d;
        SetTexts(d);
        d.m_fTotalHours = 0.5f, d.m_fTimeStep = 10;
        for (int k = 0; k < 8; ++k) d.AddPoint(0.35f, 3.1f, 1.085f, 100.0f + k, 0.31f, 0.32f, 0.2f, 0.47f, 6000, 30000);
        return d;
    }
};

TEST_F(CurveDataTest, SweepFileHasItsLayoutAndReadsBack) {
    const CCurrVsLData d = Sweep();
    ASSERT_EQ(d.SaveFile(m_dir + "lamp.vsl"), 1);
    const auto bytes = FileBytes(m_dir + "lamp.vsl");
    // Tag, texts, a four-byte count, then nine four-byte floats per point: 6 + 45 + 4 + 108 = 163
    // bytes.
    EXPECT_EQ(bytes.size(), 6 + TextBytes(d) + 4 + 36 * 3);
    // The tag carries its own length, 5, in front. The hex escape ends before the V because V is
    // no hex digit.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "\x05VSL_A");
    const size_t count = 6 + TextBytes(d);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + count, bytes.begin() + count + 8),
              (std::vector<uint8_t>{3, 0, 0, 0, 0x00, 0x00, 0xA0, 0x41}))  // 3 points, then 20.0f
        << "little-endian count and floats";

    CCurrVsLData r;
    ASSERT_EQ(r.LoadFile(m_dir + "lamp.vsl"), 1);
    EXPECT_EQ(r.m_strDate, d.m_strDate);
    EXPECT_EQ(r.m_strTester, "T");
    // The floats are stored as their raw four bytes, so exact equality is the right check and no
    // tolerance is needed.
    EXPECT_EQ(r.m_arLum, d.m_arLum);
    EXPECT_EQ(r.m_arIp, d.m_arIp);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CurveDataTest, RunFileHasItsLayoutAndReadsBack) {
    const CCurrVsTData d = Run();
    ASSERT_EQ(d.SaveFile(m_dir + "run.vts"), 1);
    const auto bytes = FileBytes(m_dir + "run.vts");
    // The run has two more floats ahead of its points, the total and the time step, and ten values
    // per point instead of nine: 6 + 45 + 12 + 320 = 383 bytes.
    EXPECT_EQ(bytes.size(), 6 + TextBytes(d) + 4 + 4 + 4 + 40 * 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "\x05VST_A");
    CCurrVsTData r;
    ASSERT_EQ(r.LoadFile(m_dir + "run.vts"), 1);
    EXPECT_FLOAT_EQ(r.m_fTotalHours, 0.5f);
    EXPECT_FLOAT_EQ(r.m_fTimeStep, 10.0f);
    EXPECT_EQ(r.m_arFlux, d.m_arFlux);
    EXPECT_EQ(r.m_arPower, d.m_arPower);
}

// Every refused file leaves the record exactly as it was, whatever its defect.
TEST_F(CurveDataTest, RefusedFilesKeepTheRecord) {
    ASSERT_EQ(Sweep().SaveFile(m_dir + "good.vsl"), 1);
    const auto good = FileBytes(m_dir + "good.vsl");
    // Counted back from the end, where the three points lie: 163 - 4 - 108 = 51, the same place as
    // tag plus texts, 6 + 45.
    const size_t countAt = good.size() - 4 - 36 * 3;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        CurveLoad want;
    };
    // The four bytes read as 0x7FFFFFFF, the largest positive 32-bit count. Times 36 it no longer
    // fits 32 bits, so the check against the bytes left must not be fooled by an overflow.
    std::vector<uint8_t> hugeCount = good;
    hugeCount[countAt] = 0xFF, hugeCount[countAt + 1] = 0xFF, hugeCount[countAt + 2] = 0xFF, hugeCount[countAt + 3] = 0x7F;
    // Changes only the last letter of the tag. Its length byte stays right, so the loader still
    // reads a whole tag and can quote it in the message.
    std::vector<uint8_t> wrongTag = good;
    wrongTag[5] = 'X';
    // The first cut leaves the last float gone and the one before it incomplete. The second keeps
    // the tag, one length byte and three characters of the date. The empty file must stay last,
    // because the check after the loop reads the message it leaves.
    const std::vector<Case> cases = {
        {"cut inside the last point", std::vector<uint8_t>(good.begin(), good.end() - 5), CurveLoad::Damaged},
        {"cut inside the texts", std::vector<uint8_t>(good.begin(), good.begin() + 10), CurveLoad::Damaged},
        {"count past the bytes", hugeCount, CurveLoad::Damaged},
        {"other kind", wrongTag, CurveLoad::WrongTag},
        {"empty", {}, CurveLoad::WrongTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_dir + "bad.vsl", c.bytes);
        // One point and a model text that differ from the file's, so even a partly applied load
        // would show.
        CCurrVsLData r;
        r.AddPoint(1, 2, 3, 4, 5, 6, 7, 8, 9);
        r.m_strModel = "kept";
        // Each refusal has to report exactly once, so messages from the previous case must not be
        // counted.
        ClearMessages();
        EXPECT_EQ(r.Load(m_dir + "bad.vsl"), c.want);
        EXPECT_EQ(r.GetCount(), 1);
        EXPECT_EQ(r.m_arIp.size(), 1u);
        EXPECT_EQ(r.m_strModel, "kept");
        EXPECT_EQ(Messages().size(), 1u);
    }
    EXPECT_EQ(Messages().front(), "Can not open this file!\n") << "the tag read follows (none here)";
    WriteBytes(m_dir + "bad.vsl", wrongTag);
    ClearMessages();
    CCurrVsLData r;
    // LoadFile tells only whether the file could be opened: 1 here in spite of the refused tag, 0
    // for the missing file. Load is the call that tells whether the record was taken.
    EXPECT_EQ(r.LoadFile(m_dir + "bad.vsl"), 1) << "the file was opened";
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can not open this file!\nVSL_X"});
    EXPECT_EQ(r.LoadFile(m_dir + "missing.vsl"), 0);

    // A run file is refused by the sweep record and the other way round; a cut run file too.
    ASSERT_EQ(Run().SaveFile(m_dir + "run.vts"), 1);
    EXPECT_EQ(r.Load(m_dir + "run.vts"), CurveLoad::WrongTag);
    auto run = FileBytes(m_dir + "run.vts");
    run.resize(run.size() - 1);
    WriteBytes(m_dir + "cut.vts", run);
    CCurrVsTData t;
    // The file holds a step of 10 and lacks only its last byte. A loader that wrote the fields as
    // it read them would leave 10 here instead of 3.
    t.m_fTimeStep = 3;
    EXPECT_EQ(t.Load(m_dir + "cut.vts"), CurveLoad::Damaged);
    EXPECT_FLOAT_EQ(t.m_fTimeStep, 3.0f);
    EXPECT_EQ(t.Load(m_dir + "good.vsl"), CurveLoad::WrongTag);
}

TEST_F(CurveDataTest, ExportsNumberFromZeroAndListsFromOne) {
    const CCurrVsLData d = Sweep();
    ASSERT_EQ(d.ExportText(m_dir + "lamp.xls"), 1);
    // 1500.25 lies exactly halfway between two printable values and goes to the even digit,
    // 1500.2. The tenth list column, 40000 in the first row, is not exported.
    EXPECT_EQ(FileText(m_dir + "lamp.xls"),
              "Number\tCurrent(mA)\tVoltage(V)\tLuminance(cd/m2)\tx\ty\tu'\tv'\tCCT(K)\r\n"
              "  0\t20.000\t2.8500\t1234.5\t0.3127\t0.3290\t0.1978\t0.4683\t6504\r\n"
              "  1\t25.000\t2.9000\t1500.2\t0.3128\t0.3291\t0.1979\t0.4684\t6500\r\n"
              "  2\t30.000\t2.9500\t1800.0\t0.3129\t0.3292\t0.1980\t0.4685\t6490\r\n");
    // The same point as the export's row 0, but numbered 1 and with fewer decimals. 1234.5 is
    // again an exact half and becomes the even 1234.
    EXPECT_EQ(d.ListRow(0), (std::vector<std::string>{" 0001", "20.00", "2.850", "1234", "0.3127", "0.3290",
                                                      "0.1978", "0.4683", "   6504", "  40000"}));
    // Index 3 is one past the last point and gives an empty row, not a failure.
    EXPECT_TRUE(d.ListRow(3).empty());
    EXPECT_EQ(CCurrVsLData::ListColumns().size(), 10u);

    const CCurrVsTData t = Run();
    ASSERT_EQ(t.ExportText(m_dir + "run.xls"), 1);
    const std::string text = FileText(m_dir + "run.xls");
    EXPECT_EQ(text.substr(0, text.find('\r')),
              "Number\tTime\tCurrent(A)\tVoltage(V)\tPower(W)\tFlux(lm)\tx\ty\tu'\tv'\tCCT(K)");
    // The line ends on both sides make the search match one complete row. Row 7 lies at 7 * 10 =
    // 70 seconds, hence 00h01m10s.
    EXPECT_NE(text.find("\r\n  7\t00h01m10s\t0.35000\t3.1000\t1.0850\t107.00\t0.3100\t0.3200\t0.2000\t0.4700\t6000\r\n"),
              std::string::npos);
    EXPECT_EQ(t.ListRow(7)[1], "00h01m10s");
    EXPECT_EQ(CCurrVsTData::ListColumns().size(), 12u);

    ClearMessages();
    EXPECT_EQ(d.ExportText(m_dir + "no/such/folder/x.xls"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Save File Fail!"});
}

TEST_F(CurveDataTest, TestInformationRoundTripsThroughTheProfile) {
    CCurrVsLData d;
    // Loading comes before saving because these are the defaults for a profile that holds no test
    // information yet.
    d.LoadTestInfo();
    EXPECT_EQ(d.m_strModel, "LIGHT");
    EXPECT_EQ(d.m_strMaker, "OSTRELIN");
    EXPECT_EQ(d.m_strTester, "TORVEK");
    d.m_strModel = "LED-7", d.m_strHumidity = "40";
    d.SaveTestInfo();
    CCurrVsTData t;
    t.LoadTestInfo();
    EXPECT_EQ(t.m_strModel, "LED-7") << "both records share one section";
    EXPECT_EQ(t.m_strHumidity, "40");
}

TEST(CurveAxes, RangesOfTheExamples) {
    double lo = 0, hi = 0;
    CurveCurrentRange({}, &lo, &hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(0.0, 50.0));
    // The low end goes down to a multiple of ten, 23 to 20, and the high end goes up to one, 52 to
    // 60 below. A value already on a multiple, such as 50, stays there.
    CurveCurrentRange({23, 30}, &lo, &hi);
    EXPECT_EQ(lo, 20.0);
    CurveCurrentRange({20, 36, 52}, &lo, &hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(20.0, 60.0));
    CurveCurrentRange({20, 50}, &lo, &hi);
    EXPECT_EQ(hi, 50.0);
    CurveCurrentRange({20}, &lo, &hi);
    EXPECT_EQ(hi, 30.0) << "a single point still gets a span";

    CurveValueRange({}, &lo, &hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(0.0, 1.0));
    // Two equal values would give an axis without length, so the range runs from the value to its
    // double. The tolerance is tighter than the error of 0.45f, about 1e-8, so the ends can't be
    // that float merely widened to double.
    CurveValueRange({0.45f, 0.45f}, &lo, &hi);
    EXPECT_NEAR(lo, 0.45, 1e-9);
    EXPECT_NEAR(hi, 0.90, 1e-9);
    // The rounding step follows the size of the values: hundreds here, 1234.5 down to 1200, and
    // whole units for 2.85 to 2.95.
    CurveValueRange({1234.5f, 1800}, &lo, &hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(1200.0, 1800.0));
    CurveValueRange({2.85f, 2.95f}, &lo, &hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(2.0, 3.0));
    // Doubling can't widen zero, so this takes the same 0 to 1 as an empty list.
    CurveValueRange({0, 0}, &lo, &hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(0.0, 1.0));

    g_bEnglish = 1;
    EXPECT_EQ(CurrVsLCurveLabel(4), "u'");
    EXPECT_EQ(CurrVsLCurveLabel(5), "v'");
    // Type numbers belong to their record: 14 is unknown to the sweep but is the current for the
    // run.
    EXPECT_EQ(CurrVsLCurveLabel(14), "???");
    EXPECT_EQ(CurrVsTCurveLabel(14), "Current(A)");
    g_bEnglish = 0;
    EXPECT_EQ(CurrVsLCurveLabel(1), "亮度(cd/m2)");
    EXPECT_EQ(CurrVsTCurveLabel(15), "功率(W)");
    // No fixture resets the language for these plain tests, so it is put back here.
    g_bEnglish = 1;
}

TEST(CurveAxes, TimeAxisUnitsAndPlacement) {
    EXPECT_STREQ(CurveTimeAxis(0.5f).unitEn, "Time (m)");  // 30 minutes: 0.0, 6.0, ... 30.0
    // The axis has five equal parts. Half an hour times a factor of 60 is 30 minutes, so each part
    // is 6. Half a minute, 0.5 / 60 hours, needs 3600 and gives 6 seconds.
    EXPECT_DOUBLE_EQ(CurveTimeAxis(0.5f).factor * 0.5 / 5, 6.0);
    EXPECT_STREQ(CurveTimeAxis(0.5f / 60).unitEn, "Time (s)");  // half a minute: 0, 6, ... 30
    EXPECT_NEAR(CurveTimeAxis(0.5f / 60).factor * (0.5 / 60) / 5, 6.0, 1e-6);
    EXPECT_STREQ(CurveTimeAxis(2.0f).unitEn, "Time (h)");
    // Point 6 at 10 seconds each lies at 60 seconds, and 1/60 hour is also 60 seconds, so it sits
    // at the right end.
    EXPECT_NEAR(CurveTimeFraction(6, 10, 1.0f / 60), 1.0, 1e-6);
    EXPECT_EQ(CurveTimeFraction(3, 10, 0.0f), 0.0) << "no division by a zero total";
    EXPECT_EQ(CurveTimeFraction(3, 10, -1.0f), 0.0);
}

}  // namespace
