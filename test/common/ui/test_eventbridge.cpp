// The core's event channel through the Qt bridge: events posted from worker
// threads arrive as PlatformEvent on the user-interface thread.
#include "ui/EventBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_eventbridge";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A window stand-in: keeps every platform event with the thread it was delivered on.
class Receiver : public QObject {
public:
    std::vector<platform::Event> events;
    bool allOnUiThread = true;
    int otherEvents = 0;

protected:
    void customEvent(QEvent* e) override {
        if (e->type() != PlatformEvent::Id()) {
            ++otherEvents;
            return;
        }
        if (QThread::currentThread() != App().thread()) allOnUiThread = false;
        events.push_back(static_cast<PlatformEvent*>(e)->event);
    }
};

bool ProcessUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace

TEST(EventBridge, TenThreadsPostAndEveryEventArrivesOnTheUiThreadInOrderPerThread) {
    App();
    Receiver frame;
    platform::EventSink before = RouteEventsTo(&frame);
    constexpr int kThreads = 10, kEach = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) platform::PostEvent({0x5E5, t, i, "thread " + std::to_string(t)});
        });
    // The user-interface thread keeps running while the workers post.
    ASSERT_TRUE(ProcessUntil([&] { return frame.events.size() == size_t(kThreads * kEach); }));
    for (auto& w : workers) w.join();
    platform::SetEventSink(before);

    EXPECT_TRUE(frame.allOnUiThread);
    EXPECT_EQ(frame.otherEvents, 0);
    std::map<intptr_t, intptr_t> next;
    for (const auto& e : frame.events) {
        ASSERT_EQ(e.message, 0x5E5);
        ASSERT_EQ(e.text, "thread " + std::to_string(e.wParam));
        EXPECT_EQ(e.lParam, next[e.wParam]) << "thread " << e.wParam;  // each thread's events in order
        next[e.wParam] = e.lParam + 1;
    }
    EXPECT_EQ(next.size(), size_t(kThreads));
}

TEST(EventBridge, AWindowsOwnSinkReachesOnlyThatWindowAndNothingAfterItIsGone) {
    App();
    Receiver frame;
    platform::EventSink before = RouteEventsTo(&frame);
    auto dialog = std::make_unique<Receiver>();
    platform::EventSink toDialog = PostTo(dialog.get());
    std::thread worker([&] { toDialog({0x801, 1, 0, {}}); });
    worker.join();
    ASSERT_TRUE(ProcessUntil([&] { return dialog->events.size() == 1; }));
    EXPECT_EQ(dialog->events[0].message, 0x801);
    EXPECT_EQ(dialog->events[0].wParam, 1);

    // Posted but not yet delivered when the window goes, and posted after it went:
    // neither reaches freed memory.
    toDialog({0x801, 2, 0, {}});
    dialog.reset();
    std::thread late([&] { toDialog({0x801, 3, 0, {}}); });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.events.empty());
    platform::SetEventSink(before);
}
