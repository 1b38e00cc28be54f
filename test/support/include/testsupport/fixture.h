#pragma once
// A test with a scratch folder of its own, which also stands for
// $XDG_CONFIG_HOME (profiles, password file), and a message sink that records
// every message and answers with m_answer. Messages may come from any thread.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message.h"

namespace testsupport {

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orva-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = std::string(tmpl) + '/';
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        m_prev = platform::SetMessageSink([this](const platform::Message& m) {
            std::lock_guard<std::mutex> l(m_msgMutex);
            m_messages.push_back(m.text);
            return m_answer;
        });
    }
    void TearDown() override {
        platform::SetMessageSink(m_prev);
        if (m_dir.empty()) return;
        std::error_code ec;
        // A test may have taken the write permission away to make a save fail.
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    // The messages so far (they may come from any thread).
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        return m_messages;
    }
    void ClearMessages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        m_messages.clear();
    }

    std::string m_dir;  // ends with '/'
    std::mutex m_msgMutex;
    std::vector<std::string> m_messages;
    int m_answer = platform::kIdOk;
    platform::MessageSink m_prev;
};

}  // namespace testsupport
