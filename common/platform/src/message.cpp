/*
 * Passes messages to the installed sink and returns its answer; without a sink the text goes to
 * stderr and a fixed answer is returned.
 */
#include "platform/message.h"

#include "platform/events.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
MessageSink g_msgSink;
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_msgSink, sink);
    return sink;
}

int ShowMessage(const Message& m) {
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The sink is copied under the lock but called after its release, so it may itself show a
        // message or replace the sink without deadlock. A replaced sink can therefore still be
        // running when SetMessageSink() returns.
        sink = g_msgSink;
    }
    if (sink) return sink(m);
    std::fprintf(stderr, "%s\n", m.text.c_str());
    switch (m.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return kIdYes;
        case MsgButtons::RetryCancel: return kIdRetry;
        default: return kIdOk;
    }
}

int ShowMessage(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& caption) {
    Message m;
    m.text = text;
    m.caption = caption;
    m.buttons = buttons;
    m.icon = icon;
    return ShowMessage(m);
}

int ShowMessage2(int english, const std::string& zh, const std::string& en, MsgButtons buttons, MsgIcon icon) {
    return ShowMessage(Pick(english, zh, en), buttons, icon);
}

void PostStatusText(const std::string& text) { PostEvent({kMsgStatusText, 0, 0, text}); }

}  // namespace platform
