// Gives a user who has never run Orvalux a profile with demonstration mode on,
// so the program measures synthetic spectra with no instrument attached. An
// existing profile is never changed.
#include <cstdio>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/profile.h"

int main() {
    const std::string path = OpenAppProfile().Path();
    if (CSpecEngine::SeedDemoProfile())
        std::printf("New profile %s: demo mode on.\n", path.c_str());
    else
        std::printf("Profile %s kept as it is.\n", path.c_str());
    return 0;
}
