/*
 * Checks the exact bytes of the text exports: the tab-separated result table, the spectra CSV, the
 * single spectrum table and the clipboard row. The file tests build results in memory, export them
 * into a scratch directory and compare what they read back; an export returns 1 on success and 0
 * on failure. Headings and messages follow the global g_bEnglish, so a test that needs a given
 * language sets it before the call.
 */
#include "exports_fixture.h"

#include "Exports.h"
#include "LevelTable.h"
#include "grading_test_util.h"

#include <platform/appdir.h>
#include <platform/codepage.h>
#include <platform/textfile.h>

#include <filesystem>

namespace {

using TextExportsTest = ExportsTest;

// A two-result run as a lab would keep it: a level table on the colour
// temperature, one white zone, test information with a percent sign.
void FillTwoResultRun(CSpecDataList& list) {
    list.m_Option.m_bShowTestInfo = 1;
    list.m_Option.m_bShowI = list.m_Option.m_bShowU = list.m_Option.m_bShowP = 1;
    CLevelLimit lim;
    lim.m_iChannel = 15;
    lim.m_nCount = 2;
    // Bins share the edge 4000: the first result (6504.4) lands in the second bin and the second
    // result (2856) in the first, so the rows get different level codes.
    lim.m_fLower[0] = 2000;
    lim.m_fUpper[0] = 4000;
    lim.m_fLower[1] = 4000;
    lim.m_fUpper[1] = 7000;
    list.m_LevelTable.m_arLimit.push_back(lim);
    CWhiteZone zone;
    zone.m_strName = "6500K";
    // Corners pair up by index into the box x 0.30 to 0.33, y 0.31 to 0.35. The first result
    // (0.3127, 0.3290) lies inside and the second (0.4476, 0.4074) outside, so both outcomes are
    // in the run.
    zone.m_arX = {0.30f, 0.33f, 0.33f, 0.30f};
    zone.m_arY = {0.31f, 0.31f, 0.35f, 0.35f};
    list.m_WhiteZones.m_arZone.push_back(zone);

    CSpecData a = MakeResult(0.3127f, 0.3290f, 6504.4f, 123.456f);
    a.m_strNumber = "LED-001";
    a.m_strModel = "型号A";
    a.m_strFactory = "光源厂";
    a.m_strT = "25";
    a.m_strH = "60%";
    a.m_strTester = "张三";
    a.m_strDate = "2024-05-06 10:11";
    a.m_strRemark = "100% ok";
    CSpecData b = MakeResult(0.4476f, 0.4074f, 2856.0f, 80.5f);
    b.m_bElecValid = 0;
    b.m_strNumber = "LED-002";
    b.m_fLEDT = 25.0f;
    list.Add(a);
    list.Add(b);
}

TEST_F(TextExportsTest, XlsOfATwoResultRunEqualsTheGoldenFiles) {
    ScratchDir dir;
    for (int english : {0, 1}) {
        g_bEnglish = english;
        // A fresh list for each language; reusing one would add the same two rows again.
        CSpecDataList list;
        FillTwoResultRun(list);
        const std::string path = dir / "run.xls";
        ASSERT_EQ(ExportXls(list, path), 1);
        const std::string name = english ? "two_results_en.xls" : "two_results_zh.xls";
        const std::string golden = ReadFileBytes(std::string(ORVA_SOURCE_DIR) + "test/orvalux/results/exports/golden/" + name);
        const std::string written = ReadFileBytes(path);
        // Checked apart from the comparison, because an empty golden file would equal an empty
        // export.
        EXPECT_FALSE(golden.empty());
        EXPECT_EQ(written, golden) << "language " << english;
        // Keep what was written beside the build for review when it differs.
        if (written != golden) WriteFileBytes(std::string(ORVA_BINARY_DIR) + name, written);
    }
}

TEST_F(TextExportsTest, XlsColumnsForIntensityLedFixtureAndEmptyRun) {
    ScratchDir dir;
    CSpecDataList list;
    list.m_iListType = 1;
    // Start from the default options and switch columns off, so that the heading below holds just
    // the six columns under test.
    list.m_Option = COptionData();
    list.m_Option.m_bShowNumber = list.m_Option.m_bShowLevel = list.m_Option.m_bShowWhite = 0;
    list.m_Option.m_bShowXY = list.m_Option.m_bShowTc = list.m_Option.m_bShowIp = list.m_Option.m_bShowLd = 0;
    list.m_Option.m_bShowPur = list.m_Option.m_bShowLp = list.m_Option.m_bShowHW = 0;
    list.m_Option.m_bShowRedRatio = list.m_Option.m_bShowRa = 0;
    SetResultEngineStateSource([] { return ResultEngineState{0, 1}; });

    // An empty run: the title line only.
    ASSERT_EQ(ExportXls(list, dir / "a.xls"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "a.xls"), "SN.\tTime\tI(cd)\tIe(mW/Sr)(CIE A/B)\tSDCM\tLED TMP\r\n");

    CSpecData d = MakeResult(0.31f, 0.32f, 6500, 12.5f);
    d.m_fDistance = 0.316f;
    d.m_fLEDT = -60.0f;  // no fixture reading
    list.Add(d);
    // The list keeps its own copy: the first row still prints the old distance and a blank LED
    // temperature after d is changed and added again. 0.316 prints as "CIE A", 0.2 as a plain
    // distance.
    d.m_fDistance = 0.2f;
    d.m_fLEDT = 85.25f;
    list.Add(d);
    ASSERT_EQ(ExportXls(list, dir / "a.xls"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "a.xls"),
              "SN.\tTime\tI(cd)\tIe(mW/Sr)(CIE A/B)\tSDCM\tLED TMP\r\n"
              "0001\t25\t12.500\tCIE A\t0.0\t\r\n"
              "0002\t25\t12.500\t0.200 m\t0.0\t85.25\r\n");
}

TEST_F(TextExportsTest, AutoSaveReplacesThePreviousFileWhole) {
    ScratchDir dir;
    // ExportAutoSaveXls takes no path and writes Auto_Save.xls in the program directory, so that
    // directory must be set before the call.
    platform::SetProgramDir(dir.path);
    const std::string path = dir / "Auto_Save.xls";
    // Far longer than the new table: if the export wrote over the start without replacing the
    // file, the tail of x would remain and the size would stay near 100000.
    WriteFileBytes(path, std::string(100000, 'x'));
    CSpecDataList list;
    list.Add(MakeResult(0.31f, 0.32f, 6500, 100));
    ASSERT_EQ(ExportAutoSaveXls(list), 1);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.find("xxx"), std::string::npos);
    EXPECT_LT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 4), "SN.\t");
    // One entry means the export left no temporary file beside its target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    // A target that cannot be replaced: failure, and nothing is left behind.
    std::filesystem::create_directories(dir / "busy.xls/inner");
    // busy.xls is a directory with something in it, so a file cannot take its place.
    EXPECT_EQ(ExportXls(list, dir / "busy.xls"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "busy.xls/inner"));
    EXPECT_EQ(ExportXls(list, dir / "missing/run.xls"), 0);
    // The two entries are Auto_Save.xls and busy.xls; neither failed export added one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
}

TEST_F(TextExportsTest, SpectraCsvOnTheFirstResultsGrid) {
    ScratchDir dir;
    CSpecDataList list;
    CSpecData a = MakeResult(0.31f, 0.32f, 6500, 100);
    a.m_arSpectrum.resize(21);  // 380.0 .. 382.0 nm
    for (size_t i = 0; i < a.m_arSpectrum.size(); ++i) a.m_arSpectrum[i] = 0.01f * static_cast<float>(i);
    CSpecData b = a;
    b.m_arSpectrum.resize(11);  // ends at 381.0 nm
    // Absolute values are the relative ones times m_fAbsK. At 381.0 nm, sample 10 is 0.1: the
    // first result prints 0.2 with its factor of 2, this one 0.05.
    b.m_fAbsK = 0.5f;
    list.Add(a);
    list.Add(b);

    ASSERT_EQ(ExportSpectraCsv(list, dir / "s.csv", 1.0f), 1);
    // At 382.0 nm the second spectrum has ended, so its two cells are empty but still quoted,
    // which keeps the columns aligned.
    EXPECT_EQ(ReadFileBytes(dir / "s.csv"),
              "\"WL(nm)\",\"Spectrum #001\",\"Spectrum #001_ABS\",\"Spectrum #002\",\"Spectrum #002_ABS\",\r\n"
              "\"380.0\",\"0.0000\",\"0\",\"0.0000\",\"0\",\r\n"
              "\"381.0\",\"0.1000\",\"0.2\",\"0.1000\",\"0.05\",\r\n"
              "\"382.0\",\"0.2000\",\"0.4\",\"\",\"\",\r\n");

    // A step below the grid's is the grid's: every value.
    for (float step : {0.1f, 0.05f, 0.0f}) {
        ASSERT_EQ(ExportSpectraCsv(list, dir / "s.csv", step), 1);
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ReadTextLines(dir / "s.csv", lines));
        EXPECT_EQ(lines.size(), 22u) << step;
        EXPECT_EQ(lines[12], "\"381.1\",\"0.1100\",\"0.22\",\"\",\"\",") << step;
    }

    MessageRecorder rec;
    EXPECT_EQ(ExportSpectraCsv(list, dir / "missing/s.csv", 1.0f), 0);
    EXPECT_EQ(rec.texts, (std::vector<std::string>{"Save file fail!"}));
}

TEST_F(TextExportsTest, SingleSpectrum) {
    ScratchDir dir;
    CSpecData d = MakeResult(0.31f, 0.32f, 6500, 100);
    d.m_arSpectrum.assign(31, 0.25f);  // 380.0 .. 383.0 nm
    // Sample 20 is 382.0 nm, so a 1 nm step must hit this peak exactly. With the factor 3 the
    // absolute column reads 3 there and 0.75 elsewhere.
    d.m_arSpectrum[20] = 1.0f;
    d.m_fAbsK = 3.0f;
    d.m_iPhType = 3;

    ASSERT_EQ(ExportSpectrum(d, dir / "one.xls", 1.0f), 1);
    EXPECT_EQ(ReadFileBytes(dir / "one.xls"),
              "WL(nm)\tPL\tPE(mW/sr/nm)\t\r\n"
              "380.0\t0.2500\t0.75\r\n381.0\t0.2500\t0.75\r\n382.0\t1.0000\t3\r\n383.0\t0.2500\t0.75\r\n");

    g_bEnglish = 0;
    // The photometric type selects only the unit after the absolute heading; type 0 adds nothing
    // and type 7 a single space.
    struct Case {
        int type;
        const char* unit;
    } units[] = {{0, ""}, {1, "(mW/nm)"}, {2, "(mW/m2/nm)"}, {4, "(mW/m2/sr/nm)"}, {7, " "}};
    for (const Case& c : units) {
        d.m_iPhType = c.type;
        ASSERT_EQ(ExportSpectrum(d, dir / "one.xls", 0.05f), 1);
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ReadTextLines(dir / "one.xls", lines));
        // The file is in GBK while the literals here are UTF-8, so the heading is converted before
        // the comparison.
        EXPECT_EQ(platform::GbkToUtf8(lines[0]), std::string("WL(nm)\t相对光谱\t绝对光谱") + c.unit + "\t");
        EXPECT_EQ(lines.size(), 32u);
    }

    // An empty spectrum gives the header alone.
    d.m_arSpectrum.clear();
    ASSERT_EQ(ExportSpectrum(d, dir / "one.xls", 1.0f), 1);
    // The first line end is also the end of the file.
    EXPECT_EQ(ReadFileBytes(dir / "one.xls").find("\r\n") + 2, ReadFileBytes(dir / "one.xls").size());

    MessageRecorder rec;
    EXPECT_EQ(ExportSpectrum(d, dir / "missing/one.xls", 1.0f), 0);
    EXPECT_EQ(rec.texts, (std::vector<std::string>{"保存文件失败!"}));
}

TEST_F(TextExportsTest, ClipboardLine) {
    CSpecData d = MakeResult(0.3127f, 0.3290f, 6504.4f, 123.456f);
    // Values the result lacks print as "-". The last figure is flux over power: 123.456 / 4.2 =
    // 29.4.
    EXPECT_EQ(FormatSpecialRow(d), "4.2\t12\t0.35\t-\t-\t-\t-\t-\t-\t6504\t82.5\t0.3127\t0.3290\t123.46\t-\t29.4\t\r\n");
    // Zero current turns the efficiency into "-" although the power is unchanged; the last seven
    // characters cover the two final cells and the line end.
    d.m_fI = 0;
    const std::string line = FormatSpecialRow(d);
    EXPECT_EQ(line.substr(line.size() - 7), "\t-\t-\t\r\n");
}

}  // namespace
