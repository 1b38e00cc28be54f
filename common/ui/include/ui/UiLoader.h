#pragma once
// How a library's core finds its dialogs. The dialogs live in a separate Qt
// library beside the core (lib<Name>Ui.so), so the core builds and tests
// without a display; the first export that needs a dialog loads that library
// from the core's own folder and looks up its entry. Header only and free of
// Qt: the cores include it through the `orva_uiloader` target.
#include <dlfcn.h>

#include <string>

namespace orva {

// Internal linkage on purpose: each library gets its own copy, so the address
// below lies inside the library that asks and names that library's folder.
[[maybe_unused]] static void* LoadUiEntry(const char* libName, const char* entry) {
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

}  // namespace orva
