#include "SeriesStop.h"

#include <QTimer>

#include "AppGlobals.h"
#include "WaitCursor.h"

namespace {

constexpr int kSeriesWaitMs = 1000;
bool s_bWaiting = false;

}  // namespace

void OpenStoppingSeries(QObject* context, std::function<void()> open) {
    if (s_bWaiting) return;
    if (!g_bTesting) {
        open();
        return;
    }
    // The series is asked to end and given its time.
    g_bStopTest = 1;
    s_bWaiting = true;
    BeginWaitCursor();
    QTimer::singleShot(kSeriesWaitMs, context, [open = std::move(open)] {
        EndWaitCursor();
        s_bWaiting = false;
        open();
    });
}
