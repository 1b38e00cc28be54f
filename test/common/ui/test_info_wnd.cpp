// The information window: shown, updated and hidden from the user-interface
// thread and from workers, the window itself living on the user-interface
// thread only.
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/InfoWnd.h"
#include "ui_test.h"

namespace {

// Records on which thread the parent gains and loses children.
struct ChildWatch : QObject {
    std::mutex lock;
    int added = 0, removed = 0, offThread = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ChildAdded && e->type() != QEvent::ChildRemoved) return false;
        std::lock_guard<std::mutex> l(lock);
        (e->type() == QEvent::ChildAdded ? added : removed)++;
        if (QThread::currentThread() != qApp->thread()) offThread++;
        return false;
    }
};

class InfoWndTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent.resize(640, 480);
        m_parent.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        HideInfoWnd();
        UiTest::TearDown();
    }
    QWidget m_parent;
};

}  // namespace

// One window at a time, centred in the parent; a second show changes nothing,
// a new text is kept for the next repaint; hiding twice is harmless.
TEST_F(InfoWndTest, ShowUpdateHide) {
    SetInfoText("Please waiting...");
    ShowInfoWnd(&m_parent);
    CInfoWnd* wnd = GetInfoWnd();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->parentWidget(), &m_parent);
    EXPECT_EQ(wnd->objectName(), "111");
    EXPECT_EQ(wnd->geometry(), QRect(320 - 150, 240 - 75, 300, 150));
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->Caption(), "Information");

    SetInfoText("Overflow!please adjust...");
    ShowInfoWnd(&m_parent);
    EXPECT_EQ(GetInfoWnd(), wnd);
    EXPECT_EQ(GetInfoText(), "Overflow!please adjust...");

    HideInfoWnd();
    EXPECT_EQ(GetInfoWnd(), nullptr);
    EXPECT_TRUE(m_parent.findChildren<CInfoWnd*>().isEmpty());
    HideInfoWnd();
    ShowInfoWnd(nullptr);
    EXPECT_EQ(GetInfoWnd(), nullptr);
}

// Ten workers show, retext and hide the window over and over while the
// user-interface thread runs its loop: every window is made and destroyed on
// the user-interface thread, and after the last hide none is left.
TEST_F(InfoWndTest, TenThreadsShowAndHide) {
    ChildWatch watch;
    m_parent.installEventFilter(&watch);
    std::atomic<int> running{10};
    std::vector<std::thread> workers;
    for (int t = 0; t < 10; t++) {
        workers.emplace_back([&, t] {
            for (int n = 0; n < 50; n++) {
                SetInfoText(QString("worker %1 step %2").arg(t).arg(n));
                ShowInfoWnd(&m_parent);
                SetInfoText(QString("worker %1 done %2").arg(t).arg(n));
                if (n % 7 == 0) QThread::usleep(200);
                HideInfoWnd();
            }
            running--;
        });
    }
    while (running > 0) {
        QCoreApplication::processEvents();
        if (CInfoWnd* wnd = GetInfoWnd()) wnd->repaint();
    }
    for (std::thread& w : workers) w.join();
    QCoreApplication::processEvents();
    m_parent.removeEventFilter(&watch);

    EXPECT_EQ(GetInfoWnd(), nullptr);
    EXPECT_TRUE(m_parent.findChildren<CInfoWnd*>().isEmpty());
    EXPECT_GT(watch.added, 0);
    EXPECT_EQ(watch.added, watch.removed);
    EXPECT_EQ(watch.offThread, 0);
    EXPECT_TRUE(GetInfoText().startsWith("worker "));
}

// A worker's show reaches the screen through the user-interface thread's
// loop; a show for a parent that is gone by then is dropped.
TEST_F(InfoWndTest, WorkerCallsWaitForTheLoop) {
    std::thread([&] {
        SetInfoText("Please waiting...");
        ShowInfoWnd(&m_parent);
    }).join();
    EXPECT_EQ(GetInfoWnd(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(GetInfoWnd(), nullptr);
    std::thread([] { HideInfoWnd(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetInfoWnd(), nullptr);

    auto* gone = new QWidget;
    gone->resize(300, 200);
    std::thread([gone] { ShowInfoWnd(gone); }).join();
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_EQ(GetInfoWnd(), nullptr);
}

TEST_F(InfoWndTest, Screenshots) {
    for (int english : {1, 0}) {
        m_english = english;
        SetInfoText(english ? "Overflow!please adjust..." : "信号溢出!请调节...");
        ShowInfoWnd(&m_parent);
        ASSERT_NE(GetInfoWnd(), nullptr);
        EXPECT_EQ(GetInfoWnd()->Caption(), english ? "Information" : "信息");
        Shot(m_parent, english ? "info_wnd_en.png" : "info_wnd_zh.png");
        HideInfoWnd();
    }
}
