// The status line and the event channel under threads: texts posted from many
// threads leave the last text with its own colour; a window's subscription
// receives events on the user-interface thread while it lives; the stable-lamp
// wait's reading runs on a worker.
#include <QThread>
#include <atomic>
#include <thread>

#include "StartupFiles.h"
#include "VesmarApp.h"
#include "WaitCursor.h"
#include "shell_fixture.h"
#include "ui/ColorLabel.h"

namespace {

class StatusLineTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_app_ = std::make_unique<CVesmarApp>();
        ASSERT_TRUE(m_app_->InitInstance({}));
        m_frame = m_app_->Frame();
    }
    void TearDown() override {
        if (m_frame) m_frame->close();
        m_app_.reset();
        ShellTest::TearDown();
    }
    static QColor Colour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
    std::unique_ptr<CVesmarApp> m_app_;
    CMainFrame* m_frame = nullptr;
};

TEST_F(StatusLineTest, TenThreadsLeaveTheLastTextWithItsOwnColour) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 10; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                PostStatusText("thread " + std::to_string(t) + " text " + std::to_string(i), 1, OrvaRGB(10 * t, 0, 255));
        });
    for (auto& t : threads) t.join();
    uint32_t colour = 0;
    const std::string last = CurrentStatusText(&colour);
    CColorLabel* label = m_frame->StatusLabel();
    ASSERT_TRUE(Pump([&] { return label->text().toStdString() == last; }));
    EXPECT_EQ(label->TextColor(), Colour(colour));
    // The colour is the one its own text was posted with.
    const int thread = std::stoi(last.substr(7));
    EXPECT_EQ(label->TextColor(), QColor(10 * thread, 0, 255));
    EXPECT_NE(last.find(" text 49"), std::string::npos);

    // Ten quick texts of one worker: the tenth stays; without the colour flag
    // the text is black whatever colour is passed.
    std::thread([] {
        for (int i = 1; i <= 10; ++i) PostStatusText("step " + std::to_string(i), i < 10, OrvaRGB(255, 0, 0));
    }).join();
    ASSERT_TRUE(Pump([&] { return label->text() == "step 10"; }));
    EXPECT_EQ(label->TextColor(), QColor(0, 0, 0));
}

TEST_F(StatusLineTest, SubscribersReceiveEventsOnTheInterfaceThreadWhileTheyLive) {
    auto receiver = std::make_unique<QObject>();
    std::atomic<int> received{0};
    bool onUiThread = true;
    m_frame->Subscribe(0x7001, receiver.get(), [&](const platform::Event& e) {
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        received += int(e.wParam);
    });
    std::thread([] { platform::PostEvent({0x7001, 2, 0, "from a worker"}); }).join();
    ASSERT_TRUE(Pump([&] { return received == 2; }));
    EXPECT_TRUE(onUiThread);

    receiver.reset();
    std::thread([] { platform::PostEvent({0x7001, 5, 0, {}}); }).join();
    platform::PostEvent({platform::kMsgStatusText, 0, 0, {}});  // one more round of the queue
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(received, 2);
}

TEST_F(StatusLineTest, TheStableLampWaitReadsThePhotometerOnItsWorker) {
    int result = 0;
    float value = -1;
    std::thread([&] { result = ReadPhotometerForWait(0, &value); }).join();
    EXPECT_EQ(result, 1);
    EXPECT_GT(value, 0.0f);
}

TEST_F(StatusLineTest, AWorkersWaitCursorChangesOnTheInterfaceThread) {
    std::thread([] { BeginWaitCursor(); }).join();
    ASSERT_TRUE(Pump([] { return QApplication::overrideCursor() != nullptr; }));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    std::thread([] { EndWaitCursor(); }).join();
    EXPECT_TRUE(Pump([] { return QApplication::overrideCursor() == nullptr; }));
}

}  // namespace
