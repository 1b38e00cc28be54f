#pragma once
// The photometer object in a program directory of its own, on the
// instruments' time-outs at a twentieth and a clock that moves only when slept
// on, with the message sink recording and a decimal-comma locale.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AppGlobals.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/fixture.h"
#include "../talvex_test.h"

class PhotometerTest : public testsupport::ScratchTest, public talvex_test::TestClock {
protected:
    std::unique_ptr<talvex::CPhotometer> ph;
    std::string savedAppPath;

    void SetUp() override {
        ScratchTest::SetUp();
        savedAppPath = g_strAppPath;
        g_strAppPath = m_dir;
        g_bEnglish = 1;
        g_bFirstSample = 0;
        g_bLumoUsb = 0;
        g_bTestRun = 0;
        setlocale(LC_ALL, "de_DE.UTF-8");
        ph = std::make_unique<talvex::CPhotometer>(talvex_test::FastForm());
    }
    void TearDown() override {
        ph.reset();
        setlocale(LC_ALL, "C");
        g_strAppPath = savedAppPath;
        g_bFirstSample = 0;
        g_bLumoUsb = 0;
        ScratchTest::TearDown();
    }
    // A file of the program directory ('\' separates folders as in the names the program uses).
    std::string Write(std::string rel, const std::string& text, bool readOnly = false) {
        for (char& c : rel)
            if (c == '\\') c = '/';
        const std::filesystem::path path(m_dir + rel);
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << text;
        if (readOnly) chmod(path.c_str(), 0444);
        return path.string();
    }
    bool Said(const std::string& text) {
        for (const auto& m : Messages())
            if (m == text) return true;
        return false;
    }
};
