#include "gpibmeter/GpibMeter.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/appdir.h"

namespace gpibmeter {
namespace {

using WattGateRead = int (*)(float*, float*, float*);
using SmuGateRead = int (*)(float*, float*);

// One lock for loading and reading: the outside libraries drive one GPIB
// board, so two readings never overlap.
std::mutex g_mutex;

// The reading function of a library, loaded on first use; null while the
// library or its function is missing. Called under g_mutex.
void* Function(const char* library, const char* symbol) {
    struct Loaded {
        const char* library;
        void* fn;
    };
    static Loaded loaded[2] = {{kWattGateLibrary, nullptr}, {kSmuGateLibrary, nullptr}};
    for (Loaded& l : loaded) {
        if (l.library != library) continue;
        if (!l.fn) {
            void* h = dlopen((platform::ProgramDir() + library).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!h) h = dlopen(library, RTLD_NOW | RTLD_LOCAL);
            if (h) {
                l.fn = dlsym(h, symbol);
                // A library without its function is let go; it is looked for again next time.
                if (!l.fn) dlclose(h);
            }
        }
        return l.fn;
    }
    return nullptr;
}

}  // namespace

bool IsGpibType(const std::string& type) { return type == kPowerMeterType || type == kSourceMeterType; }

int ReadGpibMeter(const std::string& type, float* U, float* I, float* P) {
    float u = 0.0f, i = 0.0f, p = 0.0f;
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (type == kPowerMeterType) {
            if (auto read = reinterpret_cast<WattGateRead>(Function(kWattGateLibrary, "WattGate_Read")))
                result = read(&u, &i, &p);
        } else if (type == kSourceMeterType) {
            if (auto read = reinterpret_cast<SmuGateRead>(Function(kSmuGateLibrary, "SmuGate_Read"))) {
                result = read(&u, &i);
                p = u * i;
            }
        }
    }
    if (U) *U = u;
    if (I) *I = i;
    if (P) *P = p;
    return result != 0 ? 1 : 0;
}

bool LibraryPresent(const std::string& type) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (type == kPowerMeterType) return Function(kWattGateLibrary, "WattGate_Read") != nullptr;
    if (type == kSourceMeterType) return Function(kSmuGateLibrary, "SmuGate_Read") != nullptr;
    return false;
}

}  // namespace gpibmeter
