#pragma once
// The library's dialogs live in a separate Qt library beside it, so the core
// builds and tests without a display. The first export that needs a dialog
// loads that library from this library's own folder and looks up its entry.
#include <dlfcn.h>

#include <string>

namespace huetrim {

inline void* LoadUiEntry(const char* libName, const char* entry) {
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

}  // namespace huetrim
