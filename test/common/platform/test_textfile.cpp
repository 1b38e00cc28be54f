/*
 * Runs number formatting, scanning and text files under a locale whose decimal sign is a comma,
 * and expects a point throughout. The first test calls FormatC and ScanC directly. The second
 * sends text through TextFileWriter and checks the raw bytes on disk, then writes a fresh file and
 * reads it back by whole lines and by scanned fields. The third drops a writer before Commit and
 * looks at what stays in the folder. The file tests work in a ScratchDir, and a file's content is
 * compared only after its writer has gone out of scope.
 */
#include "platform/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>

#include "scratch.h"

using namespace platform;

TEST(TextNumbers, FormatAndScanUseTheDecimalPointUnderAGermanLocale) {
    GermanLocale de;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    ASSERT_STREQ(buf, "1,50") << "the locale does not change printf: the test proves nothing";

    EXPECT_EQ(FormatC("%.2f", 1.5), "1.50");
    EXPECT_EQ(FormatC("%g;%e", 0.000125, 1234.5), "0.000125;1.234500e+03");
    EXPECT_EQ(FormatC("%8.3f|%-5d|%s", -2.0, 42, "x"), "  -2.000|42   |x");
    // The result is 1003 characters long, so it has to be sized to the text and not cut at a fixed
    // buffer.
    std::string longText(1000, 'a');
    EXPECT_EQ(FormatC("%s%.1f", longText.c_str(), 0.5), longText + "0.5");

    // In the last case %lf takes the 3, stops at the comma and still counts one conversion, so the
    // value is 3.0 and not 3.75.
    struct Case {
        const char* text;
        double want;
    } cases[] = {{"1.5", 1.5}, {"1.5e+000", 1.5}, {"2.5E-003", 0.0025}, {"-7.25e+02", -725.0}, {"3,75", 3.0}};
    for (const Case& c : cases) {
        double d = 0;
        EXPECT_EQ(ScanC(c.text, "%lf", &d), 1) << c.text;
        EXPECT_DOUBLE_EQ(d, c.want) << c.text;
    }
    float f = 0;
    int n = 0;
    EXPECT_EQ(ScanC("  4.125e+001\t17", "%f %d", &f, &n), 2);
    EXPECT_FLOAT_EQ(f, 41.25f);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(ScanC("", "%d", &n), EOF);
    EXPECT_EQ(ScanC("abc", "%d", &n), 0);
}

TEST(TextFile, WriterWritesCrLfAndReaderTakesBothLineEnds) {
    ScratchDir dir;
    std::string path = dir / "out.txt";
    {
        GermanLocale de;
        TextFileWriter w(path);
        ASSERT_TRUE(w.IsOpen());
        w.Write("测试\nline2\n");
        w.Printf("%d\t%.3f\n", 7, 0.25);
        w.Write("already\r\nsplit\r");  // a CR LF given whole stays one line end,
        w.Write("\nlast");             // also across two writes
        ASSERT_TRUE(w.Commit());
    }
    EXPECT_EQ(ReadBytes(path), "测试\r\nline2\r\n7\t0.250\r\nalready\r\nsplit\r\nlast");

    WriteBytes(path, "a\r\nb\n\nc 1.5e+000\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    // The blank line between the two bare LFs is kept, while the line end that closes the file
    // adds no fifth entry.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c 1.5e+000"}));

    GermanLocale de;
    TextFileReader r(path);
    ASSERT_TRUE(r.IsOpen());
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "a");
    char word[8] = {};
    EXPECT_EQ(r.ScanLine("%7s", word), 1);
    EXPECT_EQ(r.ScanLine("%7s", word), 0);  // an empty line converts nothing but is not the end
    double d = 0;
    EXPECT_EQ(r.ScanLine("%7s %lf", word, &d), 2);
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_EQ(r.ScanLine("%7s", word), -1);
    EXPECT_FALSE(r.ReadLine(line));

    EXPECT_FALSE(ReadTextLines(dir / "missing.txt", lines));
    EXPECT_FALSE(TextFileReader(dir / "missing.txt").IsOpen());
}

TEST(TextFile, WriterWithoutCommitLeavesTheOldFileAndNoLeftovers) {
    ScratchDir dir;
    std::string path = dir / "keep.txt";
    WriteBytes(path, "old\r\n");
    {
        TextFileWriter w(path);
        ASSERT_TRUE(w.IsOpen());
        w.Write("half a file");
    }
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    // Counting regular files would show a temporary file left beside keep.txt.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    TextFileWriter nowhere(dir / "no/such/folder/x.txt");
    EXPECT_FALSE(nowhere.IsOpen());
    // Writing to a writer that never opened is allowed; the failure shows up again in Commit.
    nowhere.Printf("%d", 1);
    EXPECT_FALSE(nowhere.Commit());
}
