// What the application decides without a window: the interface language, the
// one-time start marker, the command line, the About box's device line, the
// recent files, the range names, and the document's current result.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "AppGlobals.h"
#include "AppStart.h"
#include "FrameSettings.h"
#include "VesmarDoc.h"
#include "platform/langfile.h"
#include "platform/profile.h"
#include "testsupport/fixture.h"

namespace {

// The scratch directory takes the language file, the markers and the profiles, so each test starts
// without those of another.
class AppStartTest : public testsupport::ScratchTest {};

TEST_F(AppStartTest, TheLanguageFileDecidesOnAChineseSystemOnly) {
    struct Case {
        const char* file;  // null: no language file
        bool chineseSystem;
        int english;
    };
    // On a system that isn't Chinese the answer is 1 whatever the file says. On a Chinese one the
    // file decides: 1 and -1 both give 1, while 0 or no file gives 0.
    const Case cases[] = {
        {nullptr, true, 0},         {"English:0\r\n", true, 0}, {"English:1\r\n", true, 1},
        {"English:-1\r\n", true, 1}, {"English:0\r\n", false, 1}, {nullptr, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        // Removes the file of the row before, so that a null row really runs without one.
        std::remove((m_dir + "set.lang").c_str());
        if (c.file) {
            FILE* f = std::fopen((m_dir + "set.lang").c_str(), "wb");
            std::fputs(c.file, f);
            std::fclose(f);
        }
        int file = 0;
        platform::ReadLanguageFile(&file, m_dir);
        EXPECT_EQ(StartLanguage(file, c.chineseSystem), c.english);
    }
    WriteLanguageFile(1, m_dir);
    int file = 0;
    EXPECT_TRUE(platform::ReadLanguageFile(&file, m_dir));
    EXPECT_EQ(file, 1);
}

TEST_F(AppStartTest, TheFirstStartStepRunsOnceAndItsMarkerLivesApartFromTheSettings) {
    EXPECT_TRUE(RunFirstStartStep());
    EXPECT_FALSE(RunFirstStartStep());
    // The default of -1 tells a missing marker from the stored 0.
    EXPECT_EQ(platform::Profile(m_dir + "Orvalux.ini").GetInt("Reg2", "Flag", -1), 0);
    EXPECT_FALSE(OpenAppProfile().HasKey("Reg2", "Flag"));
}

TEST_F(AppStartTest, TheCommandLineNamesTheDocumentAndTheAutomationSwitchesEndTheSplash) {
    EXPECT_EQ(ParseCommandLine({"/home/me/run.orva"}).file, "/home/me/run.orva");
    EXPECT_TRUE(ParseCommandLine({"/home/me/run.orva"}).showSplash);
    // A leading slash alone doesn't make a switch, since the document path above starts with one
    // too. The known words are recognised after a slash, one dash or two, and in capitals.
    for (const char* sw : {"/Embedding", "-Embedding", "--automation", "/AUTOMATION"}) {
        const CommandLine cl = ParseCommandLine({sw});
        EXPECT_FALSE(cl.showSplash) << sw;
        EXPECT_EQ(cl.file, "") << sw;
    }
}

TEST_F(AppStartTest, AboutReadsTheNumberOnlyFromAnIdleUsbHeadAndFallsBackToTheDriver) {
    int reads = 0;
    auto read = [&](bool ok) {
        // The fake fills in the number even when it reports failure. The second check below
        // therefore shows that the return value decides, not the text.
        return [&reads, ok](std::string* sn) {
            ++reads;
            *sn = "0612077";
            return ok ? 1 : 0;
        };
    };
    EXPECT_EQ(AboutDeviceLine(0, 0, read(true), "1.0"), "SN:0612077 USB Driver:1.0");
    EXPECT_EQ(AboutDeviceLine(0, 0, read(false), "1.0"), "USB Driver:1.0");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(AboutDeviceLine(1, 0, read(true), "1.0"), "USB Driver:1.0");
    EXPECT_EQ(AboutDeviceLine(0, 1, read(true), "1.0"), "USB Driver:1.0");
    // Still 2: with either of the first two arguments set, the head isn't asked at all, rather
    // than asked and ignored.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(AboutVersionLine("Jan 10 2013"), "Ver:   V2.00.225               Build:  Jan 10 2013");
}

TEST_F(AppStartTest, RecentFilesKeepNineNewestFirstAcrossStarts) {
    CRecentFileList list;
    // Eleven names go in and nine are kept, 11 down to 3. Adding 5 again moves it to the front
    // without a second entry, giving 5, 11, 10, 9, 8, 7, 6, 4, 3. A duplicate would have pushed 3
    // out of the last place.
    for (int i = 1; i <= 11; ++i) list.Add("/runs/" + std::to_string(i) + ".orva");
    list.Add("/runs/5.orva");
    list.Save();
    CRecentFileList again;
    again.Load();
    ASSERT_EQ(again.Files().size(), 9u);
    EXPECT_EQ(again.Files()[0], "/runs/5.orva");
    EXPECT_EQ(again.Files()[1], "/runs/11.orva");
    EXPECT_EQ(again.Files()[8], "/runs/3.orva");
}

TEST_F(AppStartTest, RangeNamesMarkTheHighAndLowEnds) {
    EXPECT_EQ(SensitivityRangeNames(1, 1), std::vector<std::string>({"01(High)"}));
    // The first name carries the high mark and the last the low one, with plain numbers between. A
    // single range is marked high only.
    EXPECT_EQ(SensitivityRangeNames(2, 1), std::vector<std::string>({"01(High)", "02(Low)"}));
    EXPECT_EQ(SensitivityRangeNames(4, 1), std::vector<std::string>({"01(High)", "02", "03", "04(Low)"}));
    EXPECT_EQ(SensitivityRangeNames(1, 0), std::vector<std::string>({"01(高)"}));
    EXPECT_EQ(SensitivityRangeNames(3, 0), std::vector<std::string>({"01(高)", "02", "03(低)"}));
}

TEST_F(AppStartTest, TheCurrentResultMovesOnlyWithinTheRunAndItsCardPage) {
    CVesmarDoc doc;
    CSpecData d;
    d.Reset();
    for (int i = 0; i < 40; ++i) doc.m_List.Add(d);
    // Page start and index add up to the record: 25 + 5 = 30.
    doc.SetCurRecord(30);
    EXPECT_EQ(doc.m_iPageStart, 25);
    EXPECT_EQ(doc.m_iPageIndex, 5);
    // The records are 0 to 39, so these are the nearest values outside on each side. Both must
    // leave the current record alone.
    for (int outside : {-1, 40}) {
        doc.SetCurRecord(outside);
        EXPECT_EQ(doc.GetCurIndex(), 30);
    }
    // Each row holds the test type, the second argument and the expected list type. That argument
    // is 9 throughout and comes back only for type 7.
    const int types[][3] = {{0, 9, 0}, {1, 9, 0}, {2, 9, 6}, {3, 9, 1}, {4, 9, 2}, {7, 9, 9}};
    for (const auto& t : types) EXPECT_EQ(CVesmarDoc::ListTypeForTestType(t[0], t[1]), t[2]) << t[0];
}

}  // namespace
