#pragma once
// Opening a test's own sheet while a series of the run may still be going.
#include <functional>

class QObject;

// Runs `open` at once when no series runs; else asks the series to stop, shows
// the wait cursor and runs it 1000 ms later from the event loop, the
// user-interface thread not being held meanwhile. A second request made during
// that wait is dropped, so one sheet opens.
void OpenStoppingSeries(QObject* context, std::function<void()> open);
