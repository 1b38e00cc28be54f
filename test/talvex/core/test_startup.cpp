// What Talvex settles before its first window: the interface language from
// "set.lang" and the system language, and one instance per user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>
#include <string>

#include "platform/appdir.h"
#include "platform/langfile.h"
#include "talvex/LanguageFile.h"
#include "talvex/SingleInstance.h"
#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

using namespace talvex;

namespace {
struct StartupTest : testsupport::ScratchTest {
    void SetUp() override {
        ScratchTest::SetUp();
        platform::SetProgramDir(m_dir);
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "XDG_RUNTIME_DIR"}) {
            const char* old = std::getenv(v);
            m_saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : m_saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        ScratchTest::TearDown();
    }
    void Lang(const char* content) {
        if (content) std::ofstream(m_dir + "set.lang", std::ios::binary) << content;
        else std::remove((m_dir + "set.lang").c_str());
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};
}  // namespace

TEST_F(StartupTest, LanguageFromTheFileAndTheSystem) {
    const struct {
        const char* file;  // nullptr: no set.lang
        const char* env;   // "VAR=value" or empty for no locale at all
        int english;
    } cases[] = {
        {nullptr, "LANG=zh_CN.UTF-8", 0},           // Chinese system, no file: Chinese
        {"English:1\n", "LANG=zh_CN.UTF-8", 1},
        {"English:-1\r\n", "LANG=zh_CN.UTF-8", 1},  // the absolute value counts
        {"English:0\r\n", "LANG=zh_TW.UTF-8", 0},
        {"English:0\n", "LANG=en_US.UTF-8", 1},     // any other system: English all the same
        {"English:0\n", "LANG=de_DE.UTF-8", 1},
        {nullptr, "", 1},
        {"English:0\n", "LC_ALL=zh_CN.UTF-8", 0},
        {"garbage", "LANG=zh_CN.UTF-8", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "(none)") + " / " + c.env);
        Lang(c.file);
        unsetenv("LANG");
        unsetenv("LC_ALL");
        if (*c.env) putenv(const_cast<char*>(c.env));
        EXPECT_EQ(StartLanguage(ReadLanguageFile(), platform::SystemLanguageIsChinese()), c.english);
    }
}

TEST_F(StartupTest, LanguageCommandsWriteTheFile) {
    WriteLanguageFile(1);
    const auto bytes = testsupport::ReadBytes(m_dir + "set.lang");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "English:1\r\n");
    EXPECT_EQ(ReadLanguageFile(), 1);
    WriteLanguageFile(0);
    EXPECT_EQ(ReadLanguageFile(), 0);
}

TEST_F(StartupTest, SecondHolderOfTheLockIsNotFirst) {
    const std::string lock = m_dir + "Talvex.lock";
    {
        SingleInstance first(lock);
        EXPECT_TRUE(first.IsFirst());
        SingleInstance second(lock);
        EXPECT_FALSE(second.IsFirst());
    }
    // The lock goes with its holder.
    SingleInstance again(lock);
    EXPECT_TRUE(again.IsFirst());
    // A lock file that cannot be made does not stop the program.
    SingleInstance nowhere(m_dir + "no/such/dir/Talvex.lock");
    EXPECT_TRUE(nowhere.IsFirst());
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    EXPECT_EQ(SingleInstance::DefaultLockPath(), m_dir + "/Talvex.lock");
}
