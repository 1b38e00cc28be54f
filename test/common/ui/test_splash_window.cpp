// The splash window: shown once when enabled, ended by its time-out or by the
// first key or mouse-button press, which goes no further.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include "testsupport/dialog_fixture.h"
#include "ui/DrawText.h"
#include "ui/SplashWindow.h"

namespace {

struct Frame : QWidget {
    int presses = 0, keys = 0;
    void mousePressEvent(QMouseEvent*) override { presses++; }
    void keyPressEvent(QKeyEvent*) override { keys++; }
};

QPixmap Picture() {
    QPixmap pm(439, 255);
    pm.fill(QColor(0, 64, 128));
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.setFont(orva::PinnedFont("Arial", -40, 700));
    p.drawText(pm.rect(), Qt::AlignCenter, "Orvalux");
    return pm;
}

class SplashTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_frame.resize(800, 600);
        CSplashWindow::EnableSplash(true);
    }
    void TearDown() override {
        CSplashWindow::HideSplash();
        CSplashWindow::EnableSplash(false);
        DialogTest::TearDown();
    }
    Frame m_frame;
};

}  // namespace

// Not enabled (an automation start) or no picture: nothing. Shown: the
// picture's size, centred, once.
TEST_F(SplashTest, ShownOnceWhenEnabled) {
    CSplashWindow::EnableSplash(false);
    CSplashWindow::ShowSplash(&m_frame, Picture());
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    CSplashWindow::EnableSplash(true);
    CSplashWindow::ShowSplash(&m_frame, QPixmap());
    EXPECT_EQ(CSplashWindow::Current(), nullptr);

    CSplashWindow::ShowSplash(&m_frame, Picture());
    CSplashWindow* splash = CSplashWindow::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(439, 255));
    EXPECT_EQ(splash->Timer().interval(), CSplashWindow::kDefaultTimeoutMs);
    CSplashWindow::ShowSplash(&m_frame, Picture(), 10);
    EXPECT_EQ(CSplashWindow::Current(), splash);
    Shot(*splash, "splash_window.png");
}

// A key or a mouse button anywhere ends the splash and is taken; other events
// pass, and after the splash input reaches the window again.
TEST_F(SplashTest, KeyOrMouseEndsItAndIsTaken) {
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(CSplashWindow::FilterMessage(&other));  // no splash

    for (int button : {int(Qt::LeftButton), int(Qt::RightButton), int(Qt::MiddleButton)}) {
        CSplashWindow::ShowSplash(&m_frame, Picture(), 60000);
        ASSERT_NE(CSplashWindow::Current(), nullptr);
        EXPECT_FALSE(CSplashWindow::FilterMessage(&other));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), m_frame.mapToGlobal(QPointF(10, 10)),
                          Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
        QCoreApplication::sendEvent(&m_frame, &press);
        EXPECT_EQ(CSplashWindow::Current(), nullptr);
        EXPECT_EQ(m_frame.presses, 0);
    }

    CSplashWindow::ShowSplash(&m_frame, Picture(), 60000);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_frame, &key);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    EXPECT_EQ(m_frame.keys, 0);

    QCoreApplication::sendEvent(&m_frame, &key);
    EXPECT_EQ(m_frame.keys, 1);
    QCoreApplication::processEvents();  // the hidden splash is deleted
}

// The time-out ends it; so does the end of the main window.
TEST_F(SplashTest, TimeOutAndOwnerEndIt) {
    QElapsedTimer clock;
    clock.start();
    CSplashWindow::ShowSplash(&m_frame, Picture(), 30);
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    while (CSplashWindow::Current() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    EXPECT_GE(clock.elapsed(), 28);  // a coarse Qt timer may fire up to 5 % early

    auto* frame = new QWidget;
    CSplashWindow::ShowSplash(frame, Picture(), 60000);
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    delete frame;
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
}
