// The MX-100 LED temperature controller through its run-time loaded library.
#include "LedTempCtrl.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/appdir.h"
#include "platform/message.h"

namespace {

// The controller library's functions. The library numbers them 1 to 12; here
// they are found by name.
struct MX100Api {
    // These types are not checked against the library: dlsym returns a bare address, so a wrong
    // parameter list here would compile and then fail at the call.
    int (*setTemp0)(float) = nullptr;                    // 1
    int (*readTemp0)(float*, float*, float*) = nullptr;  // 2
    int (*readSecond0)(float*) = nullptr;                // 3
    int (*control0)(int) = nullptr;                      // 4
    int (*setTemp1)(float) = nullptr;                    // 5
    int (*readTemp1)(float*, float*) = nullptr;          // 6: second value, temperature
    int (*control1)(int) = nullptr;                      // 7
    int (*setup)(int, int) = nullptr;                    // 9
    int (*openPort)(int, int) = nullptr;                 // 10
    int (*take)() = nullptr;                             // 11
    int (*release)() = nullptr;                          // 12
    // True only when all eleven functions were found, so callers test this one flag instead of
    // each pointer.
    bool ok = false;
};

// F is taken from the field passed in, so the address gets that field's type. A missing name gives
// null and ends the chain in Api.
template <class F>
bool Bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const MX100Api& Api() {
    static std::mutex mutex;
    static MX100Api api;
    static void* lib = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (api.ok) return api;
    // The program's own directory is tried first, then the loader's search path.
    if (!lib) lib = dlopen((platform::ProgramDir() + kMX100LibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) lib = dlopen(kMX100LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return api;  // tried again at the next command
    // Binding fills a local copy, so a library that lacks a function never leaves a half-filled
    // table in api. Once ok is set the table no longer changes, which lets callers use the
    // returned reference without the lock.
    MX100Api a;
    a.ok = Bind(lib, "MX100_SetTemp", a.setTemp0) && Bind(lib, "MX100_ReadTemp", a.readTemp0) &&
           Bind(lib, "MX100_ReadSecond", a.readSecond0) && Bind(lib, "MX100_Control", a.control0) &&
           Bind(lib, "MX100H_SetTemp", a.setTemp1) && Bind(lib, "MX100H_ReadTemp", a.readTemp1) &&
           Bind(lib, "MX100H_Control", a.control1) && Bind(lib, "MX100_Setup", a.setup) &&
           Bind(lib, "MX100_OpenPort", a.openPort) && Bind(lib, "MX100_Take", a.take) &&
           Bind(lib, "MX100_Release", a.release);
    if (a.ok) api = a;
    return api;
}

// Takes the port, runs the command, always releases the port.
template <class F>
int Bracketed(F command) {
    // Without the library the command is not run and the result is 0, the same as for a failed
    // command.
    const MX100Api& a = Api();
    if (!a.ok) return 0;
    if (!a.take()) {
        // The release is also called when the take failed.
        a.release();
        return 0;
    }
    const bool ok = command(a);
    a.release();
    return ok ? 1 : 0;
}

// One object per model, owned here and created on first request under g_factoryMutex.
std::unique_ptr<CMX100LEDTMP> g_type0, g_type1;
std::mutex g_factoryMutex;

}  // namespace

int MX100LibraryLoaded() { return Api().ok ? 1 : 0; }

int LEDTMPPortNumber(const std::string& com) {
    // "COM3" gives 3; a name without the upper-case prefix, or with no digits after it, gives 0.
    if (com.compare(0, 3, "COM") != 0) return 0;
    return std::atoi(com.c_str() + 3);
}

CMX100LEDTMP::~CMX100LEDTMP() = default;

int CMX100LEDTMP::Open(int port) {
    // The base class only records the values; the models' own versions talk to the library.
    m_iPort = port;
    return 1;
}

int CMX100LEDTMP::SetBaud(int baud) {
    m_iBaud = baud;
    return 1;
}

// Both models open alike, each at its own rate.
static int OpenAt(CMX100LEDTMP& c, int port, int baud) {
    // The port is stored before the library is checked, so it is remembered even when opening
    // fails, while the rate is stored only once the library is there.
    c.m_iPort = port;
    const MX100Api& a = Api();
    if (!a.ok) return 0;
    a.setup(0, 0);
    c.m_iBaud = baud;
    return a.openPort(c.m_iPort, c.m_iBaud) ? 1 : 0;
}

int CMX100LEDTMPType0::Open(int port) { return OpenAt(*this, port, 19200); }

int CMX100LEDTMPType0::SetBaud(int baud) {
    m_iBaud = baud;
    const MX100Api& a = Api();
    // A new rate means opening the port again, with the number kept from the last Open, so Open
    // has to come first.
    return a.ok && a.openPort(m_iPort, m_iBaud) ? 1 : 0;
}

int CMX100LEDTMPType0::SetTemp(float celsius) {
    return Bracketed([&](const MX100Api& a) { return a.setTemp0(celsius) != 0; });
}

int CMX100LEDTMPType0::SetControl(int on) {
    return Bracketed([&](const MX100Api& a) { return a.control0(on) != 0; });
}

int CMX100LEDTMPType0::ReadTemp(float* temperature, float* second) {
    // Both reads run inside one take and release, so the port is not given up between them.
    return Bracketed([&](const MX100Api& a) {
        float t = 0, unused1 = 0, unused2 = 0, s = 0;
        if (!a.readTemp0(&t, &unused1, &unused2)) return false;
        // This is written before the second read: if that one fails, the result is 0 but the
        // caller's temperature has already changed.
        if (temperature) *temperature = t;
        if (!a.readSecond0(&s)) return false;
        if (second) *second = s;
        return true;
    });
}

int CMX100LEDTMPType1::Open(int port) { return OpenAt(*this, port, 115200); }

int CMX100LEDTMPType1::SetTemp(float celsius) {
    return Bracketed([&](const MX100Api& a) { return a.setTemp1(celsius) != 0; });
}

int CMX100LEDTMPType1::SetControl(int on) {
    return Bracketed([&](const MX100Api& a) { return a.control1(on) != 0; });
}

int CMX100LEDTMPType1::ReadTemp(float* temperature, float* second) {
    return Bracketed([&](const MX100Api& a) {
        float t = 0, s = 0;
        // The library returns the second value first and the temperature after it, the reverse of
        // this method's own parameters.
        if (!a.readTemp1(&s, &t)) return false;
        if (temperature) *temperature = t;
        if (second) *second = s;
        return true;
    });
}

CMX100LEDTMP* CMX100LEDTMP_Factory::GetInstance(int type) {
    // The lock keeps two threads from each creating an object. The caller gets a borrowed pointer
    // and must not delete it.
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (type == 0) {
        if (!g_type0) g_type0 = std::make_unique<CMX100LEDTMPType0>();
        return g_type0.get();
    }
    if (type == 1) {
        if (!g_type1) g_type1 = std::make_unique<CMX100LEDTMPType1>();
        return g_type1.get();
    }
    platform::ShowMessage("CMX100LEDTMP_Factory::GetInstance() error()!", platform::MsgButtons::Ok,
                          platform::MsgIcon::Error);
    // Types other than 0 and 1 show the message and give null, which callers have to check.
    return nullptr;
}

void CMX100LEDTMP_Factory::ReleaseInstance() {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    // Pointers handed out earlier are invalid from here on. The next GetInstance creates a new
    // object that must be opened again; the library itself stays loaded.
    g_type1.reset();
    g_type0.reset();
}
