#pragma once
// The one channel by which the core tells windows what happened: status
// texts, "a result is ready", "the series is done", "the type changed". An
// event is a message number with two integers and a text, as a posted window
// message was. The program installs one sink (the Qt bridge of common/ui,
// which delivers each event on the user-interface thread); tests install a
// recorder. No Qt here.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct Event {
    int message = 0;
    intptr_t wParam = 0, lParam = 0;
    std::string text;
};

// The status line of the main window (text), posted by PostStatusText (message.h).
inline constexpr int kMsgStatusText = 0x5E5;

// Receives posted events on the posting thread, possibly on several threads at
// once; must return at once (hand the event over, never wait for the
// receiver) and must not install sinks itself.
using EventSink = std::function<void(Event)>;

// Installs the sink that PostEvent hands every event to; returns the previous
// one, which is no longer running and is never called again once this returns.
// An empty sink drops events (nobody listens).
EventSink SetEventSink(EventSink sink);

// Hands the event to the installed sink. Callable from any thread; never
// blocks on the receiver and never shows anything. Events posted by one thread
// reach the sink in the order they were posted.
void PostEvent(Event e);

}  // namespace platform
