#pragma once
// Shared fixture pieces of the plk tests: fast waits, a recorded message sink,
// a ports profile mapping COMn onto simulator pseudo-terminals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Serial.h"
#include "platform/message.h"
#include "plk.h"
#include "plk_testing.h"

struct PostedMessage {
    unsigned int msg;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const PostedMessage& o) const = default;
};

struct ProgressRecorder {
    std::vector<PostedMessage> posted;
    PLK_PROGRESS progress{&ProgressRecorder::Post, this};
    static void Post(void* ctx, unsigned int msg, uintptr_t w, intptr_t l) {
        static_cast<ProgressRecorder*>(ctx)->posted.push_back({msg, w, l});
    }
};

class PlkSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instruments' own time-outs: a simulator that answers is never
        // given up on, however loaded the machine. Only a test that waits for
        // a time-out on purpose shortens them (QuickTimeOuts).
        plk_SetTimeScale(1.0);
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return platform::kIdOk;
        });
        dir = std::filesystem::temp_directory_path() /
              ("plk_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        ini = (dir / "ports.ini").string();
        Serial::SetPortsProfile(ini);
    }
    void TearDown() override {
        platform::SetMessageSink({});
        Serial::SetPortsProfile("");
        plk_SetTimeScale(1.0);
        std::filesystem::remove_all(dir);
    }
    // A tenth of the instruments' timing, for a wait that is meant to run out:
    // a silent simulator, a reply cut short.
    static void QuickTimeOuts(bool quick = true) { plk_SetTimeScale(quick ? 0.1 : 1.0); }
    // Maps "COMn" onto a device path.
    void MapPort(int n, const std::string& path) {
        std::ofstream f(ini);
        f << "[Ports]\r\nCOM" << n << "=" << path << "\r\n";
    }
    std::vector<std::string> messages;
    std::filesystem::path dir;
    std::string ini;
};
