#pragma once
// The Qt end of the core's event channel (platform/events.h): every event
// arrives as one Qt event type, PlatformEvent, delivered on the thread of the
// object it is posted to (the user-interface thread for windows). A window
// handles it in event() or customEvent() and tells events apart by their
// message number; no window allocates event types of its own.
//
//   RouteEventsTo(frame)   the program's channel: platform::PostEvent from any
//                          thread reaches the main frame.
//   PostTo(dialog)         a sink for one window's own worker (pass it to the
//                          worker in place of a callback): its events reach
//                          that window only.
#include <QCoreApplication>
#include <QEvent>

#include "platform/events.h"

struct PlatformEvent : QEvent {
    static Type Id() {
        static const int t = registerEventType();
        return Type(t);
    }
    explicit PlatformEvent(platform::Event e) : QEvent(Id()), event(std::move(e)) {}
    platform::Event event;
};

// A sink that posts each event to `target` (never blocking the poster). Once
// the target is destroyed, the sink drops what it is still given, so a worker
// that outlives its window posts into nothing instead of a freed object.
platform::EventSink PostTo(QObject* target);  // called on the target's thread

// Installs PostTo(frame) as the program's event sink; returns the previous sink.
platform::EventSink RouteEventsTo(QObject* frame);
