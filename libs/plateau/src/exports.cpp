#include <dlfcn.h>

#include <string>

#include "Plateau.h"
#include "WaitCore.h"
#include "platform/message.h"

using plateau::Plateau_State;

namespace {
// The wait dialog lives in PlateauUi beside this library, so the core builds
// and tests without a display; it is loaded when first needed.
void* LoadUiEntry(const char* libName, const char* entry) {
    Dl_info info{};
    std::string dir;
    if (dladdr(reinterpret_cast<void*>(&LoadUiEntry), &info) && info.dli_fname) {
        dir = info.dli_fname;
        auto slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    }
    void* h = dlopen((dir + libName).c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) h = dlopen(libName, RTLD_NOW | RTLD_GLOBAL);
    return h ? dlsym(h, entry) : nullptr;
}
}  // namespace

extern "C" {

int WLS_Init(const char* logDir, int english) {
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
    auto run = reinterpret_cast<RunFn>(LoadUiEntry("libPlateauUi.so", "PlateauUi_RunWait"));
    if (!run) {
        platform::ShowMessage2(Plateau_State().english, "无法加载 Plateau 的对话框 (libPlateauUi.so)。",
                               "Can not load the dialogs of Plateau (libPlateauUi.so).", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    return run();
}

}  // extern "C"
