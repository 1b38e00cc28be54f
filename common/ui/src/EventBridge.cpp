#include "ui/EventBridge.h"

#include <memory>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
// Qt hands posted events over under locks ThreadSanitizer cannot see (Qt is
// not built with it). The bridge tells it of the hand-off itself: released by
// the poster, acquired by the receiving thread before anyone reads the event.
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

namespace {
class HandOffFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        __tsan_acquire(e);  // before even the type is read; harmless for other events
        return false;
    }
};
}  // namespace
#endif

namespace {

// The target as the posting threads see it: cleared, under the lock, by the
// target's own destruction, so no event is posted to an object being freed.
struct Target {
    std::mutex mutex;
    QObject* object = nullptr;
};

}  // namespace

platform::EventSink PostTo(QObject* target) {
    auto shared = std::make_shared<Target>();
    shared->object = target;
    if (target) {
        // Without a context object the slot runs directly, inside the destruction.
        QObject::connect(target, &QObject::destroyed, [shared] {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->object = nullptr;
        });
#if defined(__SANITIZE_THREAD__)
        target->installEventFilter(new HandOffFilter(target));
#endif
    }
    return [shared](platform::Event e) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->object) return;
        auto* posted = new PlatformEvent(std::move(e));
#if defined(__SANITIZE_THREAD__)
        __tsan_release(posted);
#endif
        QCoreApplication::postEvent(shared->object, posted);
    };
}

platform::EventSink RouteEventsTo(QObject* frame) { return platform::SetEventSink(PostTo(frame)); }
