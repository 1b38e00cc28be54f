#pragma once
// What the reflectance/transmittance test page keeps between sessions, in the
// profile section "Scan TR_New": one key table read when the page is built and
// written at every single scan, at the start of a continuous scan and at exit.
#include <string>

namespace platform {
class Profile;
}

struct ScanTRSettings {
    float intTime = 60.0f;  // "IntTime2", ms, kept as text ("%f")
    int drawType = 1;       // "DrawType": 0 line, 1 filled curve
    int aveN = 2;           // "AveN": averaging count
    int testType = 0;       // "Test Type": 0 reflectance, 1 transmittance
    int show = 0;           // "Show": 0 ratio curve, 1 relative spectrum
    int lamp = 0;           // "LAMP": index of the standard lamp

    static constexpr const char* kSection = "Scan TR_New";
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;  // false when a key could not be written
};
