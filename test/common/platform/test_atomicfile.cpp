/*
 * Checks that a file is replaced as a whole or not at all, both by the one-call WriteFileAtomic
 * and by an AtomicFile that is opened, written in pieces and committed. The tests provoke a
 * failure, then compare the old content and count the files in the folder, which gives away a
 * leftover temporary file.
 */
#include "platform/atomicfile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scratch.h"

using namespace platform;

namespace {
// Looks at the top level of the folder only; 1 means the target is there alone.
int CountFiles(const std::string& dir) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}
}  // namespace

TEST(AtomicFile, ReplacesTheWholeFile) {
    for (bool toDisk : {true, false}) {
        ScratchDir dir;
        std::string path = dir / "a.dat";
        WriteBytes(path, "a much longer old content");
        // The explicit length 9 keeps the bytes after the NUL, where a plain literal would end at
        // "new".
        ASSERT_TRUE(WriteFileAtomic(path, std::string_view("new\0bytes", 9), 0644, toDisk));
        std::string back;
        ASSERT_TRUE(ReadWholeFile(path, back));
        EXPECT_EQ(back, std::string("new\0bytes", 9));
        EXPECT_EQ(CountFiles(dir.path), 1);
        EXPECT_FALSE(ReadWholeFile(dir / "missing", back));
    }
}

TEST(AtomicFile, OldFileStaysWhenTheFolderIsNotWritable) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; covered by the full-disk test";
    ScratchDir dir;
    std::string path = dir / "a.dat";
    WriteBytes(path, "old");
    // The old file itself stays writable, so overwriting it in place would succeed; replacing it
    // needs a new entry in the folder, which is refused.
    chmod(dir.path.c_str(), 0555);
    EXPECT_FALSE(WriteFileAtomic(path, "new"));
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(CountFiles(dir.path), 1);
}

TEST(AtomicFile, OldFileStaysWhenTheDiskFillsUp) {
    ScratchDir dir;
    std::string path = dir / "a.dat";
    WriteBytes(path, "old");
    // A file-size limit makes write() fail part-way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowering only the soft limit lets the test raise it again without privileges.
    small.rlim_cur = 1000;
    // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, it lets
    // write() return an error.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = WriteFileAtomic(path, std::string(5000, 'n'));
    bool okNoFlush = WriteFileAtomic(path, std::string(5000, 'n'), 0644, false);
    // Limit and handler go back before the results are checked, so that reporting a failure is not
    // itself cut off.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(okNoFlush);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(CountFiles(dir.path), 1);
}

TEST(AtomicFile, FailsInAMissingFolder) {
    ScratchDir dir;
    EXPECT_FALSE(WriteFileAtomic(dir / "none/a.dat", "x"));
}

// Written piece by piece: nothing replaces the old file until Commit, and a
// writer dropped before it leaves no temporary file behind.
TEST(AtomicFile, PiecesReplaceTheFileOnlyOnCommit) {
    ScratchDir dir;
    const std::string path = dir / "a.dat";
    WriteBytes(path, "old");
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("ne", 2));
        EXPECT_EQ(ReadBytes(path), "old");
    }
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(CountFiles(dir.path), 1);
    AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("ne", 2) && file.Write("w", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(CountFiles(dir.path), 1);
    // A commit ends the write, so a second one has nothing to put in place.
    EXPECT_FALSE(file.Commit());
}
