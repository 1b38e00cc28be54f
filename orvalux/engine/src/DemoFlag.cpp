// Stand-in definition of the demonstration flag while the drivers' globals are
// not part of the engine yet; it disappears as soon as EngineGlobals.h exists.
#include "DemoFlag.h"

#if !__has_include("EngineGlobals.h")
std::atomic<bool> g_bDemo{false};
#endif
