// The generated CIE table files: sizes, layout and published values at their
// offsets; the project's copy of the tables against the reference copy; and the
// generator refusing incomplete tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Puts this process into a locale whose decimal sign is a comma, before the tests run, so number
// code that followed the C locale would misread values such as 63.4. If the locale is not
// installed, setlocale returns null and changes nothing, and the tests still run.
const bool g_locale = [] {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    return true;
}();

// A file that cannot be opened gives an empty string instead of an error, so callers check the
// size or line count before they index into the result.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds the value byte by byte from little-endian order, so the result does not depend on the
// host's byte order. at() throws when the offset runs past the end, which fails the test instead
// of reading stray memory.
float FloatAt(const std::string& bytes, size_t offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(uint8_t(bytes.at(offset + i))) << (8 * i);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The line end after the last line adds no extra entry, so a file of 40001 terminated lines gives
// exactly 40001 strings; the carriage return of a CRLF ending is dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A CSV table as numbers, header dropped.
std::vector<std::vector<double>> Csv(const std::string& path) {
    std::vector<std::vector<double>> rows;
    auto lines = Lines(ReadFile(path));
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::vector<double> row;
        const char* p = lines[i].data();
        const char* e = p + lines[i].size();
        while (p < e) {
            double v = NAN;
            auto r = std::from_chars(p, e, v);
            // Text that is no number becomes NAN. NAN is unequal even to itself, so a bad cell
            // fails an exact comparison although both files hold the same bad text.
            row.push_back(r.ec == std::errc() ? v : NAN);
            p = r.ptr;
            while (p < e && *p != ',') ++p;
            // Steps over the comma. An empty cell between two commas still counts as a NAN column,
            // while a comma at the end of the line adds no column.
            if (p < e) ++p;
        }
        rows.push_back(row);
    }
    return rows;
}

// File names are appended directly to these folders, so ORVA_APPDIR and ORVA_SOURCE_DIR must both
// end in a slash.
const std::string kApp = ORVA_APPDIR;
const std::string kCie = std::string(ORVA_SOURCE_DIR) + "data/cie/";

// Returns the generator's exit code, 127 if the program could not be started, or -1 if it did not
// exit normally, for example after a crash.
int RunCiegen(const std::string& in, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        // Only standard error is silenced: the refusal cases make the generator print messages
        // that would clutter the test output.
        if (devnull >= 0) dup2(devnull, 2);
        execl(CIEGEN_EXE, CIEGEN_EXE, in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CieTables, FileSizesAndLayout) {
    const std::string xyz = ReadFile(kApp + "Calc_color.xyz");
    // The four blocks take 81*12 = 972, 41*16 = 656, 81*60 = 4860 and 401*12 = 4812 bytes, so they
    // start at 0, 972, 1628 and 6488 and end at 11300. The offsets below rest on this sum.
    ASSERT_EQ(xyz.size(), 11300u);
    // ȳ(555 nm) = 1 in the 5 nm block (row 35) and in the 1 nm block (row 175).
    EXPECT_EQ(FloatAt(xyz, 35 * 12 + 4), 1.0f);
    EXPECT_EQ(FloatAt(xyz, 6488 + 175 * 12 + 4), 1.0f);
    // x̄(380) opens the file; z̄(780) of the 1 nm block closes it.
    EXPECT_EQ(FloatAt(xyz, 0), 0.001368f);
    EXPECT_EQ(FloatAt(xyz, 11296), 0.0f);
    // Daylight rows: wavelength, S0, S1, S2 from 380 nm by 10 nm; S0(560) = 100.
    EXPECT_EQ(FloatAt(xyz, 972), 380.0f);
    EXPECT_EQ(FloatAt(xyz, 972 + 4), 63.4f);
    EXPECT_EQ(FloatAt(xyz, 972 + 40 * 16), 780.0f);
    EXPECT_EQ(FloatAt(xyz, 972 + 18 * 16 + 4), 100.0f);
    // Test-colour samples: row 0 is 380 nm, column 0 sample 1, column 14 sample 15.
    EXPECT_EQ(FloatAt(xyz, 1628), 0.219f);
    EXPECT_EQ(FloatAt(xyz, 1628 + 13 * 4), 0.036f);
    EXPECT_EQ(FloatAt(xyz, 1628 + 14 * 4), 0.13f);
    EXPECT_EQ(FloatAt(xyz, 1628 + 36 * 60 + 14 * 4), 0.29f);  // 560 nm

    const auto lines = Lines(ReadFile(kApp + "xy001.ex"));
    ASSERT_EQ(lines.size(), 40001u);
    EXPECT_EQ(lines.front().rfind("380.00 ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("780.00 ", 0), 0u);
    double wl = 0, x = 0, y = 0;
    std::istringstream in(lines[14000]);
    // Fixes the point as this stream's decimal sign, whatever the global C++ locale is.
    in.imbue(std::locale::classic());
    in >> wl >> x >> y;
    EXPECT_DOUBLE_EQ(wl, 520.0);
    // The expected values have four decimals, so half a unit of the fourth is allowed.
    EXPECT_NEAR(x, 0.0743, 0.00005);
    EXPECT_NEAR(y, 0.8338, 0.00005);
}

TEST(CieTables, LocusIsLinearBetweenWholeNanometres) {
    // Halfway between 520 and 521 nm the tristimulus values are the means of the
    // two rows, so x is their chromaticity, not the mean of the two x values.
    auto cmf = Csv(kCie + "cie1931_2deg_cmf_1nm.csv");
    ASSERT_GT(cmf.size(), 161u);
    const auto& a = cmf[160];  // 520 nm
    const auto& b = cmf[161];
    // Index 160 is 520 nm only if the table starts at 360 nm and has no gaps; this stops the test
    // if the table's range changes.
    ASSERT_EQ(a[0], 520.0);
    double X = (a[1] + b[1]) / 2, Y = (a[2] + b[2]) / 2, Z = (a[3] + b[3]) / 2;
    const auto lines = Lines(ReadFile(kApp + "xy001.ex"));
    ASSERT_EQ(lines.size(), 40001u);
    std::istringstream in(lines[14050]);
    in.imbue(std::locale::classic());
    double wl, x, y;
    in >> wl >> x >> y;
    EXPECT_DOUBLE_EQ(wl, 520.5);
    // The file holds six decimals, so rounding alone can put a value 5e-7 off.
    EXPECT_NEAR(x, X / (X + Y + Z), 1e-6);
    EXPECT_NEAR(y, Y / (X + Y + Z), 1e-6);
}

TEST(CieTables, ProjectCopyMatchesReferenceCopy) {
    std::vector<std::string> candidates;
    // The environment variable comes first, so it wins over both relative folders; the first
    // candidate that is a directory is used.
    if (const char* env = std::getenv("ORVA_CIE_REFERENCE")) candidates.push_back(env);
    candidates.push_back(std::string(ORVA_SOURCE_DIR) + "../shared/data/cie");
    candidates.push_back(std::string(ORVA_SOURCE_DIR) + "../../shared/data/cie");
    std::string ref;
    for (const auto& c : candidates)
        if (fs::is_directory(c)) {
            ref = c + "/";
            break;
        }
    if (ref.empty()) GTEST_SKIP() << "no reference copy of the CIE tables";

    int compared = 0;
    for (const auto& entry : fs::directory_iterator(kCie)) {
        if (entry.path().extension() != ".csv") continue;
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(fs::exists(ref + name)) << name;
        auto ours = Csv(entry.path().string());
        auto theirs = Csv(ref + name);
        // Row and column counts are compared before the cells, so the indexing into the reference
        // table stays in range.
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        for (size_t r = 0; r < ours.size(); ++r) {
            ASSERT_EQ(ours[r].size(), theirs[r].size()) << name << " row " << r;
            for (size_t c = 0; c < ours[r].size(); ++c)
                ASSERT_EQ(ours[r][c], theirs[r][c]) << name << " row " << r << " column " << c;
        }
        ++compared;
    }
    // An empty or wrong folder would pass the loop without comparing anything. Four is the number
    // of tables ciegen reads.
    EXPECT_GE(compared, 4);
}

TEST(CieTables, GeneratorRefusesIncompleteTables) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path base = fs::temp_directory_path() / ("ciegen_" + std::to_string(getpid()));
    struct Case {
        const char* name;
        const char* file;     // file to damage
        std::string content;  // its new content ("" removes it)
    };
    const std::string cmfHeader = "wavelength_nm,xbar,ybar,zbar\n";
    // The cases fail at different checks: a table with only its header reads without error and is
    // refused when the row at 380 nm is looked up; "380" alone has one column instead of two;
    // "6x.4" stops the number parser at the x; 380.5 is not a whole nanometre.
    const std::vector<Case> cases = {
        {"missing file", "tcs15_5nm_two_decimals.csv", ""},
        {"header only", "cie1931_2deg_cmf_1nm.csv", cmfHeader},
        {"short row", "tcs15_5nm_two_decimals.csv", "wavelength_nm,TCS15\n380\n"},
        {"not a number", "cie_daylight_components_s0_s1_s2.csv", "wavelength_nm,S0,S1,S2\n380,6x.4,38.5,3\n"},
        {"fractional wavelength", "cie_daylight_components_s0_s1_s2.csv", "wavelength_nm,S0,S1,S2\n380.5,1,2,3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a full fresh copy, so only the one damaged file can cause the
        // refusal.
        fs::remove_all(base);
        fs::create_directories(base / "in");
        fs::create_directories(base / "out");
        for (const auto& e : fs::directory_iterator(kCie)) fs::copy(e.path(), base / "in" / e.path().filename());
        fs::remove(base / "in" / c.file);
        if (!c.content.empty()) std::ofstream(base / "in" / c.file) << c.content;
        // Exactly 1 is the refusal; 2 would mean bad arguments and 127 that the generator never
        // started.
        EXPECT_EQ(RunCiegen((base / "in").string(), (base / "out").string()), 1);
        EXPECT_TRUE(fs::is_empty(base / "out"));
    }
    // The intact copy generates the same bytes as the build did.
    fs::remove_all(base);
    fs::create_directories(base / "out");
    ASSERT_EQ(RunCiegen(kCie, (base / "out").string()), 0);
    EXPECT_EQ(ReadFile((base / "out" / "Calc_color.xyz").string()), ReadFile(kApp + "Calc_color.xyz"));
    EXPECT_EQ(ReadFile((base / "out" / "xy001.ex").string()), ReadFile(kApp + "xy001.ex"));
    fs::remove_all(base);
}
