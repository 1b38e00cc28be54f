#include "platform/events.h"

#include <gtest/gtest.h>

#include <thread>

#include "testsupport/event_recorder.h"

using namespace platform;

TEST(Events, SinkIsReplacedWholeAndAnEmptySinkDropsEvents) {
    PostEvent({0x5E5, 1, 2, "nobody listens"});  // no sink: dropped, nothing happens
    std::vector<Event> first;
    EventSink before = SetEventSink([&](Event e) { first.push_back(std::move(e)); });
    EXPECT_FALSE(before);
    PostEvent({0x5E6, 7, -3, "类型"});
    {
        testsupport::EventRecorder rec;  // takes over, then gives the first sink back
        PostEvent({0x5E7, 0, 0, {}});
        ASSERT_EQ(rec.Events().size(), 1u);
        EXPECT_EQ(rec.Events()[0].message, 0x5E7);
    }
    PostEvent({0x801, 1, 0, {}});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].message, 0x5E6);
    EXPECT_EQ(first[0].wParam, 7);
    EXPECT_EQ(first[0].lParam, -3);
    EXPECT_EQ(first[0].text, "类型");
    EXPECT_EQ(first[1].message, 0x801);
    EXPECT_TRUE(SetEventSink(before));  // the first sink came back out
}

TEST(Events, ASinkReplacedWhileOthersPostLosesNothingItWasGiven) {
    testsupport::EventRecorder outer;
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        for (int i = 0; !stop; ++i) PostEvent({1, i, 0, {}});
    });
    for (int i = 0; i < 200; ++i) {
        testsupport::EventRecorder inner;  // installs and removes itself under the poster's feet
    }
    stop = true;
    poster.join();
    // What the outer recorder got is in order: no post went missing between two of its own.
    auto events = outer.Events();
    for (size_t i = 1; i < events.size(); ++i) EXPECT_GT(events[i].wParam, events[i - 1].wParam);
}
