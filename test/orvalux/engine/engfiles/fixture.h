#pragma once
// A program directory and a profile folder of their own for each test, a
// message sink that records what the engine tells the user, and a locale whose
// decimal separator is a comma, so a number written or read in the user's
// locale fails the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"

class EngFilesTest : public ::testing::Test {
protected:
    std::string dir;  // program directory, with a trailing '/'
    std::string oldAppPath;
    std::vector<std::string> messages;
    std::unique_ptr<CSpecEngine> eng;

    void SetUp() override {
        char tmpl[] = "/tmp/orva_engfiles_XXXXXX";
        const char* p = mkdtemp(tmpl);
        ASSERT_NE(p, nullptr);
        dir = std::string(p) + "/";
        std::filesystem::create_directories(dir + "cal");
        std::filesystem::create_directories(dir + "config");
        setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        oldAppPath = g_strAppPath;
        g_strAppPath = dir;
        g_bEnglish = 1;
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return int(platform::kIdOk);
        });
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup.sh";
        eng = std::make_unique<CSpecEngine>();
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        platform::SetMessageSink(nullptr);
        g_strAppPath = oldAppPath;
        g_fWL1 = 380;
        g_fWL2 = 780;
        g_bUseHLK = 0;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& rel, const std::string& bytes) {
        std::filesystem::path path(dir + rel);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(dir + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(dir + rel); }
};

// "a\nb\n" -> "a\r\nb\r\n", as the programs write text files.
inline std::string Crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
