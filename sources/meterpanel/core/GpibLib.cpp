/*
 * Forwards GPIB calls to a shared library that is opened at run time. Load fills a table of
 * function and variable addresses, and a call goes through that table and then After, which copies
 * the library's status, error and count into this object. Without a table the call goes to
 * Refused, which sets the same three values, so callers check for failure in one way.
 */
#include "GpibLib.h"

#include <dlfcn.h>

#include "platform/appdir.h"

// The last three members point at the library's own variables, which change with its calls, so
// they have to be read again after each one.
struct GpibLib::Calls {
    int (*dev)(int, int, int, int, int, int);
    int (*clr)(int);
    int (*rsp)(int, char*);
    int (*config)(int, int, int);
    int (*wrt)(int, const void*, long);
    int (*rd)(int, void*, long);
    int (*loc)(int);
    int (*onl)(int, int);
    int* sta;
    int* err;
    int* cnt;
};

namespace {
// Keeps only the first missing name: if ibrd and ibonl are both absent, the error names ibrd.
template <class T>
bool Find(void* handle, const char* name, T& out, std::string& missing) {
    out = reinterpret_cast<T>(dlsym(handle, name));
    if (!out && missing.empty()) missing = name;
    return out != nullptr;
}
}  // namespace

GpibLib::GpibLib(std::vector<std::string> candidates) : m_candidates(std::move(candidates)) {}

GpibLib::~GpibLib() {
    // The table points into the library, so it goes before the library is unloaded.
    m_calls.reset();
    if (m_handle) dlclose(m_handle);
}

std::vector<std::string> GpibLib::DefaultCandidates() { return {platform::ProgramDir() + kName, kName}; }

bool GpibLib::Load() {
    if (m_handle) return true;
    void* h = nullptr;
    // The first file that opens is used, even if names turn out to be missing in it; later
    // candidates are not tried then. RTLD_NOW makes unresolved symbols fail here rather than in
    // the middle of a call.
    for (const std::string& path : m_candidates)
        if ((h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    if (!h) {
        m_error = std::string("The GPIB library ") + kName + " can not be loaded.";
        return false;
    }
    Calls c{};
    std::string missing;
    Find(h, "ibdev", c.dev, missing), Find(h, "ibclr", c.clr, missing), Find(h, "ibrsp", c.rsp, missing);
    Find(h, "ibconfig", c.config, missing), Find(h, "ibwrt", c.wrt, missing), Find(h, "ibrd", c.rd, missing);
    Find(h, "ibloc", c.loc, missing), Find(h, "ibonl", c.onl, missing);
    Find(h, "ibsta", c.sta, missing), Find(h, "iberr", c.err, missing), Find(h, "ibcnt", c.cnt, missing);
    if (!missing.empty()) {
        // m_handle is still null, so a later Load searches again from the start.
        dlclose(h);
        m_error = std::string("The GPIB library ") + kName + " has no " + missing + ".";
        return false;
    }
    // Set only when all names were found, so a non-null m_calls means that each pointer in it can
    // be used.
    m_calls = std::make_unique<Calls>(c);
    m_handle = h;
    m_error.clear();
    return true;
}

// The library call is this function's argument, so it has finished before the three values are
// read.
int GpibLib::After(int result) {
    m_sta = *m_calls->sta;
    m_err = *m_calls->err;
    m_cnt = *m_calls->cnt;
    return result;
}

int GpibLib::Refused() {
    m_sta = kErr;
    m_err = kEdvr;
    m_cnt = 0;
    return -1;
}

int GpibLib::ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
    return m_calls ? After(m_calls->dev(board, pad, sad, tmo, eot, eos)) : Refused();
}
int GpibLib::ibclr(int ud) { return m_calls ? After(m_calls->clr(ud)) : Refused(); }
int GpibLib::ibrsp(int ud, char* response) { return m_calls ? After(m_calls->rsp(ud, response)) : Refused(); }
int GpibLib::ibconfig(int ud, int option, int value) {
    return m_calls ? After(m_calls->config(ud, option, value)) : Refused();
}
int GpibLib::ibwrt(int ud, const void* data, long count) {
    return m_calls ? After(m_calls->wrt(ud, data, count)) : Refused();
}
int GpibLib::ibrd(int ud, void* buffer, long count) { return m_calls ? After(m_calls->rd(ud, buffer, count)) : Refused(); }
int GpibLib::ibloc(int ud) { return m_calls ? After(m_calls->loc(ud)) : Refused(); }
int GpibLib::ibonl(int ud, int online) { return m_calls ? After(m_calls->onl(ud, online)) : Refused(); }
