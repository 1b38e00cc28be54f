#pragma once
// The stand-in of the fixture controller's library (test/sim/mx100), opened
// from the tests' folder, with its controls: reset, a failing function, and
// the log of the calls made since the last look.
#include <dlfcn.h>

#include <string>

struct MX100StandIn {
    void* lib = dlopen(MX100_DIR "libMX-100DLL.so", RTLD_NOW);
    template <class F>
    F* Fn(const char* name) {
        return reinterpret_cast<F*>(dlsym(lib, name));
    }
    void Reset() { Fn<void()>("MX100Sim_Reset")(); }
    void Fail(int ordinal, int on) { Fn<void(int, int)>("MX100Sim_SetFail")(ordinal, on); }
    std::string Log() {
        char b[512];
        Fn<int(char*, int)>("MX100Sim_Log")(b, sizeof b);
        return b;
    }
};
