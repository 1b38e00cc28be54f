/*
 * Routes message boxes and status texts into recorders so that no user is needed. A message goes
 * to the installed sink, whose return value becomes the answer; without one it gets a default
 * answer. Status texts travel as events instead.
 */
#include "platform/message.h"

#include "platform/events.h"
#include "testsupport/event_recorder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform;

TEST(Message, SinkRecordsTheTextInTheChosenLanguageAndAnswers) {
    std::vector<Message> seen;
    // The sink refers to the local seen, so it has to be removed before the test returns.
    MessageSink before = SetMessageSink([&](const Message& m) {
        seen.push_back(m);
        return m.buttons == MsgButtons::YesNo ? kIdNo : kIdOk;
    });
    // The first argument picks the text: 0 the first, 1 the second.
    EXPECT_EQ(ShowMessage2(0, "文件不存在!", "File does not exist!"), kIdOk);
    EXPECT_EQ(ShowMessage2(1, "确定删除?", "Delete?", MsgButtons::YesNo, MsgIcon::Question), kIdNo);
    EXPECT_EQ(ShowMessage("plain", MsgButtons::Ok, MsgIcon::Error, "Caption"), kIdOk);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "文件不存在!");
    EXPECT_EQ(seen[1].text, "Delete?");
    EXPECT_EQ(seen[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(seen[1].icon, MsgIcon::Question);
    EXPECT_EQ(seen[2].caption, "Caption");
    EXPECT_EQ(seen[2].icon, MsgIcon::Error);

    // Removing the sink falls back to stderr and the default answer.
    SetMessageSink(nullptr);
    EXPECT_EQ(ShowMessage("to stderr", MsgButtons::YesNo), kIdYes);
    EXPECT_EQ(ShowMessage("to stderr", MsgButtons::RetryCancel), kIdRetry);
    // Still 3: the removed sink was not called again.
    EXPECT_EQ(seen.size(), 3u);
    SetMessageSink(before);
}

TEST(Message, StatusTextReachesTheEventChannelFromAnyThread) {
    std::vector<std::string> seen;
    {
        testsupport::EventRecorder rec;
        PostStatusText("就绪");
        // Joining at once fixes the order of the two texts.
        std::thread([] { PostStatusText("Measuring..."); }).join();
        for (const auto& e : rec.Events(kMsgStatusText)) seen.push_back(e.text);
    }
    PostStatusText("nobody listens");  // no sink: dropped, no crash
    EXPECT_EQ(seen, (std::vector<std::string>{"就绪", "Measuring..."}));
}
