/*
 * Keeps the log folder, the language flag and the reading callback in one shared state and runs
 * the wait dialog on it. The callback must be set before WLS_StartWait, which otherwise shows a
 * message and returns 0. The dialog library is looked up on that call, and its result is handed
 * back unchanged.
 */
#include <string>

#include "Plateau.h"
#include "WaitCore.h"
#include "platform/message.h"
#include "ui/UiLoader.h"

using plateau::Plateau_State;

extern "C" {

int WLS_Init(const char* logDir, int english) {
    // A null folder is stored as empty text, because a std::string must not be assigned from a
    // null pointer.
    Plateau_State().logDir = logDir ? logDir : "";
    Plateau_State().english = english;
    return 1;
}

int WLS_SetCommPhFunPoint(WLS_PhFun fn, int context) {
    Plateau_State().fn = fn;
    Plateau_State().context = context;
    return 1;
}

int WLS_StartWait() {
    if (!Plateau_State().fn) {
        platform::ShowMessage("g_pfnCurrCommPhFun is NULL!");
        return 0;
    }
    using RunFn = int (*)();
    auto run = reinterpret_cast<RunFn>(orva::LoadUiEntry("libPlateauUi.so", "PlateauUi_RunWait"));
    if (!run) {
        platform::ShowMessage2(Plateau_State().english, "无法加载 Plateau 的对话框 (libPlateauUi.so)。",
                               "Can not load the dialogs of Plateau (libPlateauUi.so).", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    return run();
}

}  // extern "C"
