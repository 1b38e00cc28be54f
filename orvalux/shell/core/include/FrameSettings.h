#pragma once
// The main frame's profile settings: one table of every key, with its section,
// default and text format, used both to read the keys (when the frame is built)
// and to write them back (when it goes). The groups keep the order in which the
// frame handles its sections between the other files it reads and writes.
#include <string>
#include <variant>
#include <vector>

namespace platform {
class Profile;
}
class CSpecEngine;

enum class FrameKeyGroup { Main, Power, Paths, ShowRs, Hlk, PhoBands, PhoRest };

enum class KeyFormat {
    Int,      // an integer
    Float,    // text written with "%f"
    FloatG,   // text written with "%g"
    Text,     // text as it stands
    AppPath,  // text whose default is the program directory followed by `def`
};

// The frame's own values of "Vesmar Main".
struct FrameLayout {
    int cyCardRow = 200;  // height of the card view's splitter row, pixels
    int showCIEBar = 1;   // the result-pane bar is shown
};

struct FrameKey {
    FrameKeyGroup group;
    const char* section;
    const char* key;
    KeyFormat format;
    const char* def;  // the default as the profile holds it
    std::variant<int*, float*, std::string*> value;
};

// Every key, in the order the frame reads and writes them, bound to the
// layout, the engine's members and the globals of ShellGlobals.h.
std::vector<FrameKey> FrameKeyTable(FrameLayout& layout, CSpecEngine& engine);

// One group of keys; a missing key takes its default.
void LoadFrameKeys(const platform::Profile& p, const std::vector<FrameKey>& keys, FrameKeyGroup group,
                   const std::string& appDir);
void SaveFrameKeys(platform::Profile& p, const std::vector<FrameKey>& keys, FrameKeyGroup group);

// Files the frame read at start but refused as damaged: they are not written
// back at exit, so a save that did not start from their content never
// replaces them.
struct RefusedFiles {
    bool musterSet = false;  // "cal\Patt.sta"
    bool angleView = false;  // "CAL\AngleView.dat"
};
// A file that exists but that its reader refused.
bool ExistsButRefused(const std::string& path, int readResult);

// What the frame reads when it is built, in order: "Vesmar Main", the device
// file "cal\set.dat", "PowerSet", the engine's own sections (the photometer
// probe then off), "WHITH PATH", "SHOW RS", "HLK" and "PHO_EFF"; then the
// fixture controller of the chosen type gets its port number. The photometer
// range starts at 0 with no previous range.
void LoadFrameSettings(FrameLayout& layout, CSpecEngine& engine, const std::string& appDir);

// What the frame writes when it goes, in order: "Vesmar Main", "cal\set.dat",
// "PowerSet", "WHITH PATH" (the flux-correction choice put back inside the
// list of `plFluxCount` entries first), "SHOW RS", "HLK", the phosphor bands,
// the typical-sample set "cal\Patt.sta" and "CAL\AngleView.dat" (unless
// refused at start), the rest of "PHO_EFF".
void SaveFrameSettings(FrameLayout& layout, CSpecEngine& engine, const std::string& appDir, int plFluxCount,
                       const RefusedFiles& refused);

// Entry names of the sensitivity range list: one per range of the head
// (1 to 4), high first. The settings pages list the ranges the same way.
std::vector<std::string> SensitivityRangeNames(int ranges, int english);
