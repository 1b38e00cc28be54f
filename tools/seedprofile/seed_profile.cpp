// Gives a user who has never run Orvalux a profile with demonstration mode on,
// so the program measures synthetic spectra with no instrument attached. An
// existing profile is never changed.
#include <cstdio>
#include <cstring>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/profile.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs("usage: orva_seed_profile\n"
                   "Gives a user who has never run Orvalux a profile with demonstration mode on;\n"
                   "an existing profile is kept as it is. Says which profile it wrote or kept.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::string path = OpenAppProfile().Path();
    if (CSpecEngine::SeedDemoProfile())
        std::printf("New profile %s: demo mode on.\n", path.c_str());
    else
        std::printf("Profile %s kept as it is.\n", path.c_str());
    return 0;
}
