#pragma once
// Messages for the user. Core code never touches a widget: it hands the text to
// the installed message sink (status lines go on the event channel, events.h). The programs install one that shows a Qt message
// box (on the user-interface thread, blocking a worker until answered); tests
// install one that records the text. Texts come in pairs: the caller chooses
// by its language flag, or passes both and lets the pair chooser pick.
#include <functional>
#include <string>

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgIcon { None, Info, Warning, Error, Question };
// Answers as the Windows IDs: IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7.
enum MsgResult { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };

struct Message {
    std::string text;     // UTF-8, already in the interface language
    std::string caption;  // may be empty
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

using MessageSink = std::function<int(const Message&)>;

// Installs a sink; returns the previous one. With no sink installed, messages go
// to stderr and the default answer (OK / Yes) is returned.
MessageSink SetMessageSink(MessageSink sink);

int ShowMessage(const Message& m);
int ShowMessage(const std::string& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                const std::string& caption = {});
// Chooses the Chinese or English text of a pair by the language flag (nonzero = English).
inline const std::string& Pick(int english, const std::string& zh, const std::string& en) {
    return english ? en : zh;
}
int ShowMessage2(int english, const std::string& zh, const std::string& en, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None);

// A status line for the main window, from any thread: posts kMsgStatusText
// with the text on the event channel.
void PostStatusText(const std::string& text);

}  // namespace platform
