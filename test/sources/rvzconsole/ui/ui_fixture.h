#pragma once
// Offscreen windows of RVZConsole against the framed source simulator: a
// scratch profile and program folder, "COM2" led to the simulator's line,
// controls found and clicked by their ids, events processed while waiting.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstring>
#include <functional>
#include <memory>

#include "../control_fixture.h"
#include "CMainFrame.h"
#include "RvzFrameSim.h"
#include "Serial.h"
#include "platform/profile.h"
#include "rvzconsole/FramedLink.h"
#include "rvzconsole/PresetStore.h"
#include "testsupport/dialog_fixture.h"

namespace rvztest {

// The float at a byte offset of a frame's data, least significant byte first.
inline float SimFloat(const std::vector<uint8_t>& data, size_t at) {
    float v = 0;
    if (at + 4 <= data.size()) std::memcpy(&v, data.data() + at, 4);
    return v;
}

class ConsoleUiTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 0;
        rvzconsole::g_PresetStore.Clear();
        profile = std::make_unique<platform::Profile>(m_dir + "RVZConsole.ini");
        profile->WriteString("Ports", "COM2", dev.Path());
        Serial::SetPortsProfile(profile->Path());
        link.SetTimeScale(0.05);
    }
    void TearDown() override {
        frame.reset();
        Serial::SetPortsProfile("");
        g_bEnglish = 0;
        DialogTest::TearDown();
    }
    // Processes events until the condition holds; false after `ms`.
    static bool Until(const std::function<bool()>& done, int ms = 4000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    rvzconsole::ViewContext Context(const char* model, const char* port = "COM2") {
        rvzconsole::ViewContext c;
        c.setup = rvzconsole::ApplyModelTable(model);
        c.port = port;
        c.profile = profile.get();
        c.programDir = m_dir;
        c.framed = &link;
        c.letter = &letter;
        c.timing = FastTiming();
        c.timing.watchWaitMs = 600000;
        return c;
    }
    rvzconsole::CMainFrame& Open(const char* model, const char* port = "COM2") {
        frame = std::make_unique<rvzconsole::CMainFrame>(*profile, Context(model, port),
                                                         rvzconsole::FrameTitle(model, port));
        frame->show();
        return *frame;
    }
    template <class W = QWidget>
    W* Id(QWidget& w, int id) {
        return Child<W>(w, QString::number(id).toLatin1().constData());
    }
    void Click(QWidget& w, int id) {
        auto* b = Id<QAbstractButton>(w, id);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
    }
    void SetText(QWidget& w, int id, const char* text) { Id<QLineEdit>(w, id)->setText(QString::fromUtf8(text)); }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> l(m_msgMutex);
        return m_messages;
    }
    // Closes the frame as the window manager would, until it has gone.
    bool CloseFrame() {
        frame->close();
        const bool closed = Until([&] { return !frame->isVisible(); });
        frame.reset();
        return closed;
    }

    sim::RvzFrameSim dev;
    rvzconsole::CFramedLink link;
    ScriptedLetterLink letter;
    std::unique_ptr<platform::Profile> profile;
    std::unique_ptr<rvzconsole::CMainFrame> frame;
};

}  // namespace rvztest
