/*
 * Starts the companion programs listed in LaunchTable. RunLaunch looks at the file first, then
 * either starts it detached or, for entries with waits set, hides the main window and runs a local
 * event loop until the program ends. Both ways end in one result and one error message.
 * WaitingForProgram tells the rest of the shell that such a wait is in progress.
 */
#include "frame/ProgramLaunch.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include "AppGlobals.h"
#include "platform/message.h"

namespace {

// True from just before the start until the local loop has ended; the loop still delivers events,
// so other code can run meanwhile and ask for it.
bool g_bWaiting = false;

void TellCannotRun(const std::string& path) {
    platform::ShowMessage2(g_bEnglish, "没有找到运行文件." + path, "Can not run this file." + path,
                           platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

// The file test is needed as well, because a directory can also count as executable.
bool Runnable(const QString& program) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

// Starts the program, hides the window once it runs and waits, with the event
// loop running, until it ends. False when it could not start.
bool RunAndWait(QWidget& window, const QString& program) {
    QProcess process;
    process.setProgram(program);
    // The child writes where Orvalux writes; nothing piles up in a pipe
    // nobody reads.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);

    QEventLoop loop;
    bool failed = false, ended = false;
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // Other errors, such as a crash, come after a successful start and are followed by
        // finished, which ends the wait.
        if (error != QProcess::FailedToStart) return;
        failed = ended = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    const bool wasEnabled = window.isEnabled();
    const bool wasVisible = window.isVisible();
    // Hiding waits for the started signal, so a program that fails to start never makes the window
    // vanish.
    QObject::connect(&process, &QProcess::started, &loop, [&] {
        window.setEnabled(false);
        window.hide();
    });

    g_bWaiting = true;
    process.start();
    // A start can fail inside start() itself. quit() has no effect on a loop that is not yet
    // running, so exec() must be skipped then or it would wait forever.
    if (!ended && process.state() == QProcess::NotRunning) failed = ended = true;
    if (!ended) loop.exec();
    g_bWaiting = false;

    // Restores the state noted before the start, so a window that was already disabled or hidden
    // stays so.
    window.setEnabled(wasEnabled);
    if (wasVisible) window.show();
    return !failed;
}

}  // namespace

// The table is a static object, so the pointers FindLaunch returns stay valid after the call.
const std::vector<ProgramLaunch>& LaunchTable() {
    static const std::vector<ProgramLaunch> table = {
        {32812, "Talvex", true},
        {32815, "DebugSoft\\ORVA-2000", true},
        {32834, "HLX_Adjust", false},
        {32835, "GVK_Tune", false},
        {32839, "GVK_Term", false},
        {32842, "SmuPanel", false},
        {32853, "RVZ_Term", false},
        {32854, "FormatTool", false},
    };
    return table;
}

const ProgramLaunch* FindLaunch(int id) {
    for (const ProgramLaunch& e : LaunchTable())
        if (e.id == id) return &e;
    return nullptr;
}

std::string LaunchPath(const ProgramLaunch& entry) { return AppFile(entry.file); }

// For example, 32812 has waits set and returns only after the program has ended, while 32834
// returns as soon as it is started.
bool RunLaunch(QWidget& mainWindow, const ProgramLaunch& entry) {
    const std::string path = LaunchPath(entry);
    const QString program = QString::fromStdString(path);
    bool started = Runnable(program);
    if (started) {
        if (entry.waits)
            started = RunAndWait(mainWindow, program);
        else
            started = QProcess::startDetached(program, {});
    }
    if (!started) TellCannotRun(path);
    return started;
}

bool WaitingForProgram() { return g_bWaiting; }
