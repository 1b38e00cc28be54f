#include "platform/events.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace platform {
namespace {
// Posts share the lock while they run the sink, so posting threads never wait
// for each other; replacing the sink takes it alone, so once SetEventSink has
// returned the previous sink is not running and is never called again (a
// recorder or a window's sink may then go away).
std::shared_mutex g_mutex;
EventSink g_sink;
}  // namespace

EventSink SetEventSink(EventSink sink) {
    std::unique_lock<std::shared_mutex> lock(g_mutex);
    std::swap(g_sink, sink);
    return sink;
}

void PostEvent(Event e) {
    std::shared_lock<std::shared_mutex> lock(g_mutex);
    if (g_sink) g_sink(std::move(e));
}

}  // namespace platform
