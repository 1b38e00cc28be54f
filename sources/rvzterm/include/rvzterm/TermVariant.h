#pragma once
// RVZ_Term and GVK_Term are one program in two builds. GVK_Term is the older,
// smaller one: no external current factor, current sampling or voltage
// auto-adjustment (so never a 'Z'), no instrument choice, fixed limits, no
// debug switch, no burn-in or calibration, and presets of eleven values. What
// differs is decided here once; everything else is shared.
#include <string>

// The interface language of the program (nonzero English), set once at start.
extern int g_bEnglish;

namespace rvzterm {

struct TermVariant {
    bool gvk = false;
    const char* program;        // "RVZ_Term" / "GVK_Term"
    const char* iniFile;        // the program's INI profile
    int presetValues;           // values stored with each preset name
    bool hasLimitFile;          // "Limit.set"
    bool hasDebugFile;          // "RVZ_Term.pas" and the service button
    bool hasModelChoice;        // RVZ1010M or another instrument
    bool hasOuterControls;      // external factor, sampling, auto-adjustment and 'Z'
    bool dashesFor99999;        // a reading of 99999 shows as "---"
    const char* captionZh;
    const char* captionEn;
    const char* aboutCaptionZh;
    const char* aboutCaptionEn;
    const char* aboutLineZh;
    const char* aboutLineEn;
};

const TermVariant& RvzTermVariant();
const TermVariant& GvkTermVariant();

// Sets the program's language for its own texts and the link's messages.
void SetTermLanguage(int english);
// The text of a (Chinese, English) pair in the program's language.
inline std::string Tr(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

}  // namespace rvzterm
