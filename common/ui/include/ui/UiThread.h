#pragma once
// Hands work to the user-interface thread from any thread. The work and what
// it captures travel through a queue under a standard mutex, which the thread
// sanitizer sees, and the user-interface thread is woken by a queued
// invocation; the caller never waits.
#include <QObject>

#include <functional>

namespace orva {

bool OnUiThread();

// Runs `fn` on the user-interface thread: at once when called there, else
// queued, in the order of the calls. With a context object the queued call
// is dropped if the context is destroyed before it runs (the context must be
// alive when this is called). Without an application object nothing runs.
void RunOnUiThread(QObject* context, std::function<void()> fn);

// Makes the queue ready on the user-interface thread (call it there). A
// window whose workers hand work over calls it when it is built, so the
// queue is never first made on a worker thread, where its creation and its
// first delivery would be ordered only through Qt's own event queue.
void PrepareUiThread();

}  // namespace orva
