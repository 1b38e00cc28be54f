#include "ui/UiThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <deque>
#include <mutex>

namespace orva {

namespace {

class Mailbox : public QObject {
    Q_OBJECT
public:
    void Post(QObject* context, std::function<void()> fn) {
        std::lock_guard<std::mutex> l(m_lock);
        m_items.push_back({QPointer<QObject>(context), context != nullptr, std::move(fn)});
        // One wake-up per batch, posted under the lock so that the wake-up
        // itself is ordered before the drain that consumes it.
        if (m_items.size() == 1) QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    }

public slots:
    void Drain() {
        std::deque<Item> batch;
        {
            std::lock_guard<std::mutex> l(m_lock);
            batch.swap(m_items);
        }
        for (Item& item : batch)
            if (!item.hasContext || item.context) item.fn();
    }

private:
    struct Item {
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    std::mutex m_lock;
    std::deque<Item> m_items;
};

Mailbox* TheMailbox(QCoreApplication* app) {
    static std::mutex lock;
    static Mailbox* box = nullptr;
    static QCoreApplication* owner = nullptr;
    std::lock_guard<std::mutex> l(lock);
    if (!box || owner != app) {
        // Made on whichever thread asks first, then handed to the
        // user-interface thread, where its queued wake-ups are delivered.
        box = new Mailbox;
        box->moveToThread(app->thread());
        owner = app;
    }
    return box;
}

}  // namespace

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void PrepareUiThread() {
    if (QCoreApplication* app = QCoreApplication::instance(); app && OnUiThread()) TheMailbox(app);
}

namespace {
// Every application gets its mailbox as it is made, on its own thread, so
// no worker is ever the one that creates it.
void PrepareAtStart() { PrepareUiThread(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(PrepareAtStart)

void RunOnUiThread(QObject* context, std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !fn) return;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    TheMailbox(app)->Post(context, std::move(fn));
}

}  // namespace orva

#include "UiThread.moc"
