// RVZ_Term's service tools on the source simulator: burn-in timing,
// auto-calibration against a simulated standard meter and the coefficients
// it uploads, timed logging into "MeterData" with its files, rollover and
// statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "MeterSim.h"
#include "SupplyLib_testing.h"
#include "rvz/Rvz.h"
#include "rvzterm/BurnIn.h"
#include "rvzterm/MeterLog.h"
#include "term_test.h"

using namespace rvzterm;
using term_test::FakeClock;

namespace {

// Binary mode keeps each CRLF as it is in the file, which Lines relies on. A file that cannot be
// opened gives an empty string, hence no lines.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits at CRLF. A CRLF at the very end adds no empty line, so a file of a header and 1000 rows
// gives 1001; a last piece without CRLF is still returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return out;
}

// The directory is listed in no particular order. The names hold date and time from year to
// second, so sorting them as text puts the files in order of time. A folder that does not exist
// throws.
std::vector<std::string> CsvFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class ServiceTest : public term_test::TermTest {
protected:
    void SetUp() override {
        term_test::TermTest::SetUp();
        // The log files are named by local time, so the zone is fixed to make the expected names
        // hold on any machine; tzset makes the C library take up the change.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST(LoggingRanges, IntervalTotalTimeAndReadings) {
    const std::tuple<const char*, int, bool> intervals[] = {
        {"5", 5, true}, {"3600", 3600, true}, {"3601", 3600, false}, {"0", 1, false}, {"-4", 1, false}, {"abc", 1, false}, {"12.7", 12, true}};
    for (auto [text, value, ok] : intervals) {
        int s = -1;
        EXPECT_EQ(ClampInterval(text, s), ok) << text;
        EXPECT_EQ(s, value) << text;
    }
    // Whole tenths, up to the next half hour, within 0.5..120.
    const std::tuple<const char*, float, bool> totals[] = {
        {"0.7", 1.0f, true},   {"119.6", 120.0f, true}, {"24", 24.0f, true}, {"0.5", 0.5f, true}, {"2.3", 2.5f, true},
        {"130", 120.0f, false}, {"0.2", 0.5f, false},  {"abc", 0.5f, false}, {"1.05", 1.0f, true}, {"1.1", 1.5f, true}};
    for (auto [text, value, ok] : totals) {
        float h = -1;
        EXPECT_EQ(ClampTotalHours(text, h), ok) << text;
        EXPECT_FLOAT_EQ(h, value) << text;
    }
    // The count is rounded down: 1800 s hold no full interval of 3600 s, so such a run has no
    // readings at all.
    EXPECT_EQ(LogReadings(0.5f, 3600), 0);
    EXPECT_EQ(LogReadings(0.5f, 5), 360);
    EXPECT_EQ(LogReadings(120.0f, 1), 432000);
}

TEST_F(ServiceTest, CsvFilesHeadersRolloverAndStatistics) {
    const std::string folder = m_dir + "MeterData";
    ASSERT_FALSE(std::filesystem::exists(folder));
    MeterLog log(folder, false);
    // A reference kept in double precision.
    double sum[4] = {}, mn[4] = {1e30, 1e30, 1e30, 1e30}, mx[4] = {-1e30, -1e30, -1e30, -1e30};
    // Three rows more than one file holds, so the run crosses the change of files once.
    const int n = 1003;
    for (int k = 0; k < n; ++k) {
        const LogRow r{220.0f + float(k % 7) * 0.5f, 0.25f + float(k % 5) * 0.01f, 0.9f + float(k % 3) * 0.01f,
                       50.0f + float(k % 11)};
        const float v[4] = {r.U, r.I, r.PF, r.P};
        for (int c = 0; c < 4; ++c) sum[c] += v[c], mn[c] = std::min(mn[c], double(v[c])), mx[c] = std::max(mx[c], double(v[c]));
        ASSERT_TRUE(log.Add(r, 1715000000 + k));
    }
    const LogStats& s = log.Stats();
    EXPECT_EQ(s.readings, n);
    for (int c = 0; c < 4; ++c) {
        // The average gets a relative tolerance of one in a thousand against the double-precision
        // sum, while minimum and maximum have to match to float precision.
        EXPECT_NEAR(s.avg[c], sum[c] / n, 1e-3 * std::abs(sum[c] / n)) << c;
        EXPECT_FLOAT_EQ(s.min[c], float(mn[c]));
        EXPECT_FLOAT_EQ(s.max[c], float(mx[c]));
    }
    EXPECT_FLOAT_EQ(s.current[3], 50.0f + float((n - 1) % 11));

    const auto files = CsvFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    // 1715000000 is 12:53:20 UTC on that day. A file is named after the time of its first row, so
    // the second carries the time 1000 s later, 13:10:00.
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "Read_2024-05-06 12-53-20.CSV");
    EXPECT_EQ(std::filesystem::path(files[1]).filename(), "Read_2024-05-06 13-10-00.CSV");  // row 1001
    const auto first = Lines(ReadText(files[0]));
    ASSERT_EQ(first.size(), 1001u);
    EXPECT_EQ(first[0], "No.,Vol(V),Curr(A),PF,Power(W),");
    // Row 1 and row 2 differ in their number format: 220 and 50.0000 in the first, 220.50 and
    // 51.00 in the second. Both are pinned, so tidying the writer would show here.
    EXPECT_EQ(first[1], "1,220,0.25,0.9000,50.0000,");
    EXPECT_EQ(first[2], "2,220.50,0.26,0.91,51.00,");
    EXPECT_EQ(first[1000].substr(0, 5), "1000,");
    const auto second = Lines(ReadText(files[1]));
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0], "No.,Vol(V),Curr(A),PF,Power(W),");
    // The numbering starts again at 1 in the new file, while the statistics above run on over all
    // 1003 rows.
    EXPECT_EQ(second[1].substr(0, 2), "1,");
    EXPECT_EQ(second[3].substr(0, 2), "3,");
}

TEST_F(ServiceTest, CsvWithTheStandardMeterAndFilesThatCannotBeWritten) {
    MeterLog log(m_dir + "MeterData", true);
    // A row lists the source's U, I, PF and P and then the standard meter's four; the file puts
    // each standard value beside its source value instead. Unlike the log without a standard
    // meter, row 1 and row 2 share one format here.
    ASSERT_TRUE(log.Add({220.5f, 0.25f, 0.925f, 51.0f, 221.25f, 0.2512f, 0.9261f, 51.25f}, 1715000000));
    ASSERT_TRUE(log.Add({220.0f, 0.5f, 1.0f, 110.0f, 220.0f, 0.5f, 1.0f, 110.0f}, 1715000005));
    const auto lines = Lines(ReadText(log.FileName()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "No.,Vol(V),Vol-STD,Curr(A),Curr-STD,PF,PF-STD,Power(W),Power-STD,");
    EXPECT_EQ(lines[1], "1,220.5,221.25,0.25,0.2512,0.9250,0.9261,51,51.25,");
    EXPECT_EQ(lines[2], "2,220,220,0.5,0.5,1.0000,1.0000,110,110,");

    // A second run in the same second keeps the first run's file.
    MeterLog again(m_dir + "MeterData", true);
    // The same start second would give the same file name, so the log has to find another one
    // rather than append or overwrite.
    ASSERT_TRUE(again.Add({1, 1, 1, 1}, 1715000000));
    EXPECT_NE(again.FileName(), log.FileName());
    EXPECT_EQ(Lines(ReadText(log.FileName())).size(), 3u);

    // No folder can be made where a file stands: the row is not written.
    std::ofstream(m_dir + "Blocked") << "x";
    MeterLog blocked(m_dir + "Blocked", false);
    EXPECT_FALSE(blocked.Add({1, 1, 1, 1}, 1715000000));
    // Add counts the row before it knows whether the file takes it, so false means not written,
    // not ignored.
    EXPECT_EQ(blocked.Stats().readings, 1) << "the statistics still advance";
}

TEST(CalTableTest, CoefficientsOnlyOfMeasuredPoints) {
    CalTable t;
    // The first index is the frequency and the second the point; the three values are measured,
    // standard and source. The coefficient is standard / source.
    t.voltage[0][1] = {true, 50.0f, 48.0f};
    t.voltage[2][2] = {true, 50.0f, 0.0f};   // the source read nothing: no coefficient
    t.current[1][0] = {true, 1.0f, 0.8f};
    EXPECT_FLOAT_EQ(*t.Coefficient(0, 0, 1), 50.0f / 48.0f);
    EXPECT_FALSE(t.Coefficient(0, 2, 2).has_value());
    EXPECT_FALSE(t.Coefficient(0, 1, 0).has_value());
    const auto v = t.Coefficients(0);
    // The flat array is ordered by frequency, three points each: index = 3 * frequency + point, so
    // [0][1] is 1, [2][2] is 8 and [1][0] is 3. Points without a coefficient hold 1.0, which
    // leaves a reading as it is.
    EXPECT_FLOAT_EQ(v[1], 50.0f / 48.0f);
    EXPECT_EQ(v[8], 1.0f);
    EXPECT_FLOAT_EQ(t.Coefficients(1)[3], 1.25f);
}

// On and off within 50 ms of their times; a cycle longer than the total time
// still runs once whole.
TEST_F(ServiceTest, BurnInTiming) {
    BurnInSettings s;
    // The first cycle ends near 200 + 500 = 700 ms, before the 900 are over, so a second one
    // starts. It is not cut short although its on time lasts to about 1000 ms: the total time
    // decides on starting a cycle, not on ending it.
    s.onSec = 0.3f, s.offSec = 0.2f, s.totalMin = 0.015f;  // 900 ms, 200 of them in the remote command
    std::atomic<bool> stop{false};
    std::vector<std::string> status;
    RunBurnIn(link, s, SteadyTermClock(), stop, [&](std::string t) { status.push_back(t); });
    const auto c = dev.Commands();
    ASSERT_EQ(dev.Letters(), "MRSRSR");
    // The first two commands are remote and the initial off, so the cycles start at index 2 with
    // 'S' at even and 'R' at odd positions. The last 'R' has no start after it, hence the inner
    // check.
    for (size_t k = 2; k + 1 < c.size(); k += 2) {
        EXPECT_NEAR(Gap(c[k], c[k + 1]), 300, 50) << k;
        if (k + 2 < c.size()) {
            EXPECT_NEAR(Gap(c[k + 1], c[k + 2]), 200, 50) << k;
        }
    }
    EXPECT_FALSE(dev.OutputOn());
    EXPECT_EQ(status.front(), "PC_Remote 初始化...");
    EXPECT_EQ(status[1], "PC_Output_Start...");
    EXPECT_EQ(status[2], "Delay... 0");
    EXPECT_EQ(status.back(), "Delay... 1");

    dev.ClearCommands();
    s.totalMin = 0.005f;  // 300 ms, shorter than one cycle
    RunBurnIn(link, s, SteadyTermClock(), stop, [](std::string) {});
    EXPECT_EQ(dev.Letters(), "MRSR");
}

// A stop during the on time ends the burn-in within 50 ms, output off.
TEST_F(ServiceTest, BurnInStopsWithin50Milliseconds) {
    BurnInSettings s;
    // With 10 s on, a stop noticed only at the end of the wait would come seconds too late and
    // fail clearly.
    s.onSec = 10, s.offSec = 10, s.totalMin = 60;
    std::atomic<bool> stop{false};
    std::thread t([&] { RunBurnIn(link, s, SteadyTermClock(), stop, [](std::string) {}); });
    // Polls for at most about a second until the other thread has switched the output on.
    for (int i = 0; i < 200 && !dev.OutputOn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(dev.OutputOn());
    // The moment of the stop is expressed in the simulator's own time, the time of the start
    // command plus the 100 ms slept below, so it can be compared with the time of the last
    // command. The polling delay of some 5 ms counts against the 50.
    const double asked = dev.Commands().back().ms + 100;
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
    stop = true;
    // Joined before the commands are read, so the final 'R' has been sent.
    t.join();
    const auto c = dev.Commands();
    ASSERT_EQ(dev.Letters(), "MRSR");
    EXPECT_LT(c.back().ms - asked, 50);
    EXPECT_FALSE(dev.OutputOn());
}

class AutoCalTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Shortens the supply library's waits to a twentieth. The scale is global to the process,
        // so TearDown has to set it back for the tests that measure real time.
        SupplyLib_SetTimeScale(0.05);
        // The source reads 48 V and 0.8 A where the meter shows 50 V and 1 A, so the expected
        // coefficients are 50 / 48 and 1 / 0.8.
        dev.SetReading("48.00", "0.800", "38.40", "1.000");
        s.meterPort = meter.Path();
        s.frequencies[1] = false;  // 50 and 400 Hz
    }
    void TearDown() override {
        SupplyLib_SetTimeScale(1.0);
        ServiceTest::TearDown();
    }
    sim::MeterSim meter{"TYPE 8 BITS", sim::MeterValues{50.0f, 1.0f, 50.0f, 1.0f}};
    BurnInSettings s;
    FakeClock clock;
    std::atomic<bool> stop{false};
};

// Each point: remote, reset, the parameter group, 'Z', start, the standard
// meter and the source's reading; the table gets standard / source.
TEST_F(AutoCalTest, LettersPerPointAndTheUploadedBlock) {
    CalTable table;
    int changes = 0;
    RunAutoCalibration(link, s, TermLimits{}, clock, stop, table, [&](CalTable) { ++changes; });
    // Two frequencies with three points each; the callback comes once per finished point.
    EXPECT_EQ(changes, 6);
    std::string perPoint;
    for (int k = 0; k < 6; ++k) perPoint += "MRDZSG";
    EXPECT_EQ(dev.Letters(), perPoint);
    const auto c = dev.Commands();
    // With six letters per point, the parameter group of point n is command 6 * n + 2. Frequencies
    // and voltages are in tenths, so 0500 is 50.0; the alarm current is in thousandths, so 9200 is
    // 9.2 A. 240 V do not fit the 0-150 V range, so the third point changes both the range and the
    // current limit, to 4600.
    EXPECT_EQ(c[2].data, "0:0500:0500:0500:0500:0500:0500:9200:1010:0:0/");  // 50 Hz, 50 V, range 0
    EXPECT_EQ(c[8].data, "0:0500:0500:0500:1200:1200:1200:9200:1010:0:0/");
    EXPECT_EQ(c[14].data, "0:0500:0500:0500:2400:2400:2400:4600:1010:0:1/");  // point 3: range 1
    EXPECT_EQ(c[20].data, "0:4000:4000:4000:0500:0500:0500:9200:1010:0:0/");  // 400 Hz
    EXPECT_TRUE(dev.OutputOn()) << "after the last point the output stays on";
    // At least 24 s pass on the virtual clock, so the test needs no real waiting for them.
    EXPECT_GE(clock.NowMs(), 6 * (500 + 500 + 3000));

    const std::optional<float> k = table.Coefficient(0, 0, 0);
    ASSERT_TRUE(k.has_value());
    EXPECT_FLOAT_EQ(*k, 50.0f / 48.0f);
    EXPECT_FALSE(table.Coefficient(0, 1, 0).has_value());  // 200 Hz not measured

    // The block written into the instrument: 'O' and nine little-endian floats.
    dev.ClearCommands();
    const auto block = table.Coefficients(0);
    ASSERT_EQ(link.WriteCoefficients(0, block.data(), 9), 1);
    // The simulator takes commands in on its own time, so its list may be read once it is idle.
    ASSERT_TRUE(dev.WaitIdle());
    const auto upload = dev.Commands();
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0].letter, 'O');
    const auto bytes = rvz::EncodeCoefficients(block);
    // Built from the iterators, because the floats contain zero bytes that would end a C string;
    // 1.0 alone has two.
    EXPECT_EQ(upload[0].data, std::string(bytes.begin(), bytes.end()));
    // Index 3 is the first point of 200 Hz, which was left out, so the instrument gets the neutral
    // 1.0 there and no leftover value.
    EXPECT_FLOAT_EQ(block[3], 1.0f);
    EXPECT_FLOAT_EQ(block[8], 50.0f / 48.0f);
}

TEST_F(AutoCalTest, MeterFailureKeepsThePointsAndSwitchesOff) {
    s.kind = 1;  // current: the set voltages of the current calibration
    CalTable table;
    int changes = 0;
    RunAutoCalibration(link, s, TermLimits{}, clock, stop, table, [&](CalTable) {
        // The meter goes silent from inside the callback of the second point, so the third is the
        // first one to fail.
        if (++changes == 2) meter.SetFault(sim::MeterSim::Fault::Silent);
    });
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(m_messages, std::vector<std::string>{"标准表通讯失败!"});
    // The third point has no 'G': calibration reads the standard meter before the source, so the
    // failure comes first and 'R' switches the output off. The two finished points stay in the
    // table.
    EXPECT_EQ(dev.Letters(), "MRDZSGMRDZSGMRDZSR");
    EXPECT_EQ(dev.Commands()[2].data, "0:0500:0500:0500:0120:0120:0120:9200:1010:0:0/");
    EXPECT_FALSE(dev.OutputOn());
    EXPECT_TRUE(table.current[0][1].measured);
    EXPECT_FALSE(table.current[0][2].measured);
    EXPECT_FLOAT_EQ(*table.Coefficient(1, 0, 0), 1.0f / 0.8f);
}

class LoggingTest : public AutoCalTest {
protected:
    std::string Folder() { return m_dir + "MeterData"; }
};

// Readings at their times by the virtual clock; a new file after 1000 rows;
// the output off at the end.
TEST_F(LoggingTest, RunWithRolloverThenOff) {
    s.intervalSec = 1;
    // 0.28 h are 1008 s. The value is set directly and not through ClampTotalHours, which would
    // make it 0.5 h and 1800 readings.
    s.totalHours = 0.28f;  // 1008 readings
    ASSERT_TRUE(StartLogging(link));
    EXPECT_EQ(dev.Letters(), "RDZS");
    dev.ClearCommands();
    int updates = 0;
    LogStats last;
    RunLogging(link, s, Folder(), clock, stop, {[&](LogStats st) { ++updates, last = st; }});
    EXPECT_EQ(updates, 1008);
    EXPECT_EQ(last.readings, 1008);
    EXPECT_FLOAT_EQ(last.avg[0], 48.0f);
    // Exactly one interval per reading, so waits do not add up to a drift over the run.
    EXPECT_EQ(clock.NowMs(), 1008 * 1000);
    const std::string letters = dev.Letters();
    EXPECT_EQ(letters, std::string(1008, 'G') + "R");
    EXPECT_FALSE(dev.OutputOn());
    const auto files = CsvFiles(Folder());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Lines(ReadText(files[0])).size(), 1001u);
    // A header and the 8 rows left over from 1008.
    EXPECT_EQ(Lines(ReadText(files[1])).size(), 9u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LoggingTest, StandardMeterFailuresAndStop) {
    s.intervalSec = 5, s.totalHours = 1, s.logStandard = true;
    int updates = 0;
    RunLogging(link, s, Folder(), clock, stop, {[&](LogStats) {
                   if (++updates == 2) meter.SetFault(sim::MeterSim::Fault::Silent);
               }});
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(m_messages, std::vector<std::string>{"标准表通讯失败!"});
    // Two good readings with one request each, then three tries for the third.
    EXPECT_EQ(meter.Requests(), 2 + 3) << "three attempts before giving up";
    const auto rows = Lines(ReadText(CsvFiles(Folder())[0]));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "1,48,50,0.8,1,1.0000,1.0000,38.4,50,");
    // Logging reads the source before the meter, the other way round from calibration, so the
    // failed third reading still shows its 'G'. Its source values are dropped: there are two rows
    // and two updates.
    EXPECT_EQ(dev.Letters(), "GGGR");

    // A stop ends the run between readings, output off.
    m_messages.clear();
    dev.ClearCommands();
    // Set before the run begins, so not one reading is taken; the output is switched off all the
    // same.
    stop = true;
    RunLogging(link, s, Folder(), clock, stop, {});
    EXPECT_EQ(dev.Letters(), "R");

    // The source silent: its message, once.
    stop = false;
    dev.fault = sim::RvzSourceSim::Fault::Silent;
    // Shortens the waits for answers that will not come.
    CRVZ1010MComm::SetTimeScale(0.1);
    EXPECT_FALSE(StartLogging(link));
    RunLogging(link, s, Folder(), clock, stop, {});
    // The meter is still silent from above and the standard is still logged, yet the message is
    // about the source, since it is read first. StartLogging and RunLogging each report once, with
    // different texts.
    EXPECT_EQ(m_messages, (std::vector<std::string>{"通讯失败，请检查COM Serial 0连接", "通讯失败，请检查COM Serial连接"}));
}

// A file that cannot be written stops the logging with one message.
TEST_F(LoggingTest, UnwritableFileStopsWithOneMessage) {
    std::ofstream(Folder()) << "a file where the folder should be";
    s.intervalSec = 1, s.totalHours = 1;
    int updates = 0;
    RunLogging(link, s, Folder(), clock, stop, {[&](LogStats) { ++updates; }});
    // The update is passed on even though the row could not be written, in line with Add counting
    // it; after that the run ends with 'R' instead of trying again each second.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(m_messages, std::vector<std::string>{"导出文件失败"});
    EXPECT_EQ(dev.Letters(), "GR");
}

}  // namespace
