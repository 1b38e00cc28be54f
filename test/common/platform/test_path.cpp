/*
 * Checks how paths written the Windows way, with backslashes and free use of case, map onto a
 * case-sensitive file system. ResolvePath corrects the components that exist and keeps the
 * spelling of the rest; MakeParentDirs and AppFile follow the same matching.
 */
#include "platform/appdir.h"
#include "platform/path.h"

#include <filesystem>

#include "scratch.h"

namespace fs = std::filesystem;
using namespace platform;

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "cal");
        // The folder has to exist first, as opening a stream does not create it.
        WriteBytes(dir / "cal/set.dat", "x");
    }
    ScratchDir dir;
};

TEST_F(PathTest, ExistingComponentsMatchWithoutCase) {
    EXPECT_EQ(ResolvePath(dir / "CAL\\Set.dat"), dir / "cal/set.dat");
    EXPECT_EQ(ResolvePath(dir / "Cal/SET.DAT"), dir / "cal/set.dat");
    EXPECT_EQ(ResolvePath(dir / "cal\\\\set.dat"), dir / "cal/set.dat");  // doubled separator
    // The exact spelling wins when both exist.
    fs::create_directories(dir / "Cal");
    // The exact folder wins although set.dat exists only in its twin "cal".
    EXPECT_EQ(ResolvePath(dir / "Cal\\set.dat"), dir / "Cal/set.dat");
}

TEST_F(PathTest, NewFileLandsInExistingFolderWithItsOwnSpelling) {
    std::string p = ResolvePath(dir / "Cal\\New.dat");
    EXPECT_EQ(p, dir / "cal/New.dat");
    ASSERT_TRUE(MakeParentDirs(p));
    WriteBytes(p, "y");
    EXPECT_TRUE(fs::exists(dir / "cal/New.dat"));
    EXPECT_FALSE(fs::exists(dir / "Cal"));
}

TEST_F(PathTest, MakeParentDirsNeverMakesACaseTwin) {
    // Even a path that was not resolved first reuses the existing folders.
    ASSERT_TRUE(MakeParentDirs(dir / "CAL/Sub/Deep/x.dat"));
    EXPECT_TRUE(fs::is_directory(dir / "cal/Sub/Deep"));
    ASSERT_TRUE(MakeParentDirs(dir / "cal/SUB/deep/y.dat"));
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir / "cal")) entries += e.is_directory();
    // One folder means that SUB/deep went into the existing Sub/Deep.
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(ResolvePath(dir / "Cal\\sub\\DEEP\\y.dat"), dir / "cal/Sub/Deep/y.dat");
    // A parent that is a file cannot be a folder.
    EXPECT_FALSE(MakeParentDirs(dir / "cal/set.dat/z.dat"));
}

TEST_F(PathTest, RelativePathsResolveAgainstTheCurrentFolder) {
    auto old = fs::current_path();
    // The current folder belongs to the whole process, so it is put back at the end.
    fs::current_path(dir.path);
    EXPECT_EQ(ResolvePath("CAL\\SET.dat"), "cal/set.dat");
    // A leading ".\" is dropped, while a trailing separator stays, as '/'.
    EXPECT_EQ(ResolvePath(".\\Cal\\"), "cal/");
    fs::current_path(old);
}

TEST_F(PathTest, AppFileJoinsTheProgramDirectory) {
    // The program directory is shared state that later tests read, hence the restore below.
    std::string old = ProgramDir();
    SetProgramDir(dir.path);  // no trailing '/': added
    EXPECT_EQ(ProgramDir(), dir.path + "/");
    EXPECT_EQ(AppFile("Cal\\Set.dat"), dir / "cal/set.dat");
    EXPECT_EQ(AppFile("Ref\\a.ref"), dir / "Ref/a.ref");
    SetProgramDir(old);
}

TEST(ProgramDir, IsTheExecutablesFolder) {
    std::string d = ProgramDir();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back(), '/');
    // canonical on both sides evens out symbolic links and the trailing '/'.
    EXPECT_EQ(fs::canonical(d), fs::canonical(fs::read_symlink("/proc/self/exe").parent_path()));
}
