/*
 * Exercises INI-style settings files from their location down to their exact bytes. The fixture
 * points XDG_CONFIG_HOME at a scratch folder, so profiles found by name land there. A Profile
 * answers reads from the content it has loaded, while a write merges its key into what the file
 * holds at that moment. Separate Profile objects on one path therefore show what was really
 * stored. The last test maps a struct to keys through a table.
 */
#include "platform/profile.h"
#include "platform/profilekeys.h"

#include <cstdlib>
#include <filesystem>

#include "scratch.h"

using namespace platform;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Kept apart from m_old because a variable that is set but empty must not come back as
        // unset.
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    }
    // Runs even when an ASSERT ends the test early, and also undoes changes the test itself made
    // to the variable.
    void TearDown() override {
        if (m_had)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    ScratchDir dir;

private:
    bool m_had = false;
    std::string m_old;
};

TEST_F(ProfileTest, RegistryProfileLivesUnderKeyAndTitleAndRoundTrips) {
    // Under a decimal comma, printf and strtod would write and read "0,125"; the file has to keep
    // the point.
    GermanLocale de;
    Profile p = Profile::ForRegistry("Orvalux Lab", "Orvalux");
    EXPECT_EQ(p.Path(), dir / "Orvalux Lab/Orvalux.ini");
    // Nothing is stored yet, so each getter hands back the default it was given.
    EXPECT_EQ(p.GetInt("Settings", "Mode", 3), 3);
    EXPECT_EQ(p.GetString("Settings", "Name", "none"), "none");
    EXPECT_EQ(p.GetFloat("Settings", "Gain", 2.5), 2.5);
    EXPECT_FALSE(p.HasKey("Settings", "Mode"));

    ASSERT_TRUE(p.WriteInt("Settings", "Mode", -7));
    ASSERT_TRUE(p.WriteString("Settings", "Name", "测试"));
    ASSERT_TRUE(p.WriteFloat("Settings", "Gain", 0.125));
    ASSERT_TRUE(p.WriteFloat("Ports", "Wave", 555.0, "%.1f"));
    ASSERT_TRUE(p.WriteInt("Settings", "MODE", 8));  // same key, other case
    // Names are matched without case and keep their first spelling, so MODE=8 replaced the -7 in
    // the Mode line. The text is GBK, lines end in CR LF and an empty line parts the sections.
    EXPECT_EQ(ReadBytes(p.Path()),
              "[Settings]\r\nMode=8\r\nName=\xB2\xE2\xCA\xD4\r\nGain=0.125\r\n\r\n[Ports]\r\nWave=555.0\r\n");

    Profile q = Profile::ForRegistry("orvalux lab", "Orvalux");  // the existing folder is found
    EXPECT_EQ(q.Path(), p.Path());
    EXPECT_EQ(q.GetInt("settings", "mode", 0), 8);
    EXPECT_EQ(q.GetString("SETTINGS", "name", ""), "测试");
    EXPECT_DOUBLE_EQ(q.GetFloat("Settings", "Gain", 0), 0.125);
    EXPECT_DOUBLE_EQ(q.GetFloat("Ports", "Wave", 0), 555.0);
    int folders = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) folders += e.is_directory();
    // A second folder would mean that the lower-case name had made a twin.
    EXPECT_EQ(folders, 1);
}

TEST_F(ProfileTest, IniFileLivesDirectlyInTheConfigFolder) {
    EXPECT_EQ(Profile::ForIniFile("Color.ini").Path(), dir / "Color.ini");
    // Only the last component of a Windows path counts.
    EXPECT_EQ(Profile::ForIniFile("C:\\WINDOWS\\Color.ini").Path(), dir / "Color.ini");
    EXPECT_EQ(ConfigHome(), dir.path);

    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Without HOME there is no fallback folder to compare with.
    if (home) {
        EXPECT_EQ(ConfigHome(), std::string(home) + "/.config");
    }
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    if (home) {
        EXPECT_EQ(ConfigHome(), std::string(home) + "/.config");
    }
}

TEST_F(ProfileTest, ReadsHandWrittenFilesAsWindowsDid) {
    WriteBytes(dir / "Hand.ini",
               "orphan=1\n"
               "; a comment\n"
               "[ Main ]\n"
               "  Count = 12 mm \n"
               "Word=abc\n"
               "Huge=99999999999\n"
               "Quoted=\"  padded  \"\n"
               "not a key line\n"
               "Float=1.5e+000\n"
               "Comma=2,5\n"
               "Count=99\n"
               "[main]\r\n"
               "Extra=yes\r\n");
    GermanLocale de;
    Profile p = Profile::ForIniFile("hand.INI");
    EXPECT_EQ(p.Path(), dir / "Hand.ini");
    // "[ Main ]" and "[main]" count as one section, and spaces around names and values are
    // trimmed. "12 mm" gives 12, and the later Count=99 is not reached.
    EXPECT_EQ(p.GetInt("Main", "Count", 0), 12);   // leading number; first of two counts
    EXPECT_EQ(p.GetInt("Main", "Word", -1), -1);   // no number at all
    // A number too large for an int gives the default instead of the nearest limit.
    EXPECT_EQ(p.GetInt("Main", "Huge", -1), -1);   // out of range
    EXPECT_EQ(p.GetString("Main", "Quoted", ""), "  padded  ");
    EXPECT_DOUBLE_EQ(p.GetFloat("Main", "Float", 0), 1.5);
    // Parsing stops at the comma even in this locale, where strtod would make 2.5 of it.
    EXPECT_DOUBLE_EQ(p.GetFloat("Main", "Comma", 0), 2.0);
    EXPECT_EQ(p.GetString("MAIN", "Extra", ""), "yes");
    // A key above the first section header belongs to no section, not even to one with an empty
    // name.
    EXPECT_FALSE(p.HasKey("", "orphan"));
    EXPECT_FALSE(p.HasKey("Main", "not a key line"));
}

TEST_F(ProfileTest, WritesKeepWhatAnotherWriterAddedMeanwhile) {
    Profile a(dir / "shared.ini");
    Profile b(dir / "shared.ini");
    ASSERT_TRUE(a.WriteInt("S", "FromA", 1));
    ASSERT_TRUE(b.WriteInt("S", "FromB", 2));  // b never saw FromA
    Profile c(dir / "shared.ini");
    EXPECT_EQ(c.GetInt("S", "FromA", 0), 1);
    EXPECT_EQ(c.GetInt("S", "FromB", 0), 2);
    // The write by b reached the file but not the copy a holds; Reload brings it in.
    EXPECT_FALSE(a.HasKey("S", "FromB"));
    EXPECT_TRUE(a.Reload());
    EXPECT_TRUE(a.HasKey("S", "FromB"));
}

TEST_F(ProfileTest, FailedWriteReportsAndLeavesNothingBehind) {
    WriteBytes(dir / "file", "x");
    Profile p(dir / "file/inside.ini");  // its folder is a file
    EXPECT_FALSE(p.WriteInt("S", "K", 1));
    EXPECT_EQ(ReadBytes(dir / "file"), "x");
}

TEST_F(ProfileTest, Utf8FileWithByteOrderMarkIsReadAsUtf8) {
    // The three leading bytes mark UTF-8; the tests above have files without them read as GBK.
    WriteBytes(dir / "u.ini", "\xEF\xBB\xBF[S]\nName=光谱\n");
    Profile p(dir / "u.ini");
    EXPECT_EQ(p.GetString("S", "Name", ""), "光谱");
}

// The file is written back in GBK, where a broken UTF-8 sequence becomes '?':
// its names read as they will be stored, so writing another key renames nothing.
TEST_F(ProfileTest, BrokenUtf8NamesReadAsTheyWillBeStored) {
    // AB cannot start a UTF-8 character, so the section is known as "Set?P" from the first read
    // on.
    WriteBytes(dir / "u.ini", "\xEF\xBB\xBF[Set\xABP]\nBIN=2\n");
    Profile p(dir / "u.ini");
    EXPECT_EQ(p.GetString("Set?P", "BIN", "-"), "2");
    ASSERT_TRUE(p.WriteString("Other", "K", "v"));
    // A fresh object reads the file as it was rewritten, not what p remembers.
    Profile back(dir / "u.ini");
    EXPECT_EQ(back.GetString("Set?P", "BIN", "-"), "2");
    EXPECT_EQ(back.GetString("Other", "K", "-"), "v");
}

namespace {
struct KeyedSettings {
    std::string port = "COM1";
    int mode = 1;
    float volts = 1.0f, amps = 0.1f;
};
// An entry ties a key name to a struct member; a float may add its own printf format.
const ProfileKey<KeyedSettings> kKeyedKeys[] = {
    {"COM", &KeyedSettings::port}, {"SetVol", &KeyedSettings::volts, "%f"}, {"SetCurr", &KeyedSettings::amps}, {"Mode", &KeyedSettings::mode}};
}  // namespace

TEST_F(ProfileTest, OneKeyTableLoadsAndSavesASettingsStruct) {
    Profile p(dir.path + "/keys.ini");
    KeyedSettings s;
    s.port = "COM4";
    s.volts = 12.5f;
    ASSERT_TRUE(SaveKeys<KeyedSettings>(p, "ZJ", kKeyedKeys, s));
    // "%f" writes six decimals; the entry without a format gives "0.1" and not "0.100000".
    EXPECT_EQ(p.GetString("ZJ", "SetVol", ""), "12.500000");  // each float in its own format
    EXPECT_EQ(p.GetString("ZJ", "SetCurr", ""), "0.1");

    KeyedSettings back;
    // Differs from the stored 1, so the check below proves that loading overwrote it.
    back.mode = 9;
    LoadKeys<KeyedSettings>(Profile(dir.path + "/keys.ini"), "ZJ", kKeyedKeys, back, KeyedSettings{});
    EXPECT_EQ(back.port, "COM4");
    EXPECT_EQ(back.volts, 12.5f);
    EXPECT_EQ(back.mode, 1);  // saved as the struct had it

    KeyedSettings fresh;
    // An absent key takes its value from the defaults argument, not from what the struct held
    // before.
    fresh.port = "changed";
    LoadKeys<KeyedSettings>(Profile(dir.path + "/none.ini"), "ZJ", kKeyedKeys, fresh, KeyedSettings{});
    EXPECT_EQ(fresh.port, "COM1");  // absent keys take the defaults
}
