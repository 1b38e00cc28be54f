#pragma once
// What the Options sheet edits: a copy of the run's options record together
// with the report settings held in globals, the scotopic print switch, the
// phosphor bands and the colours of failed cells. The pages change only this
// copy; OK applies it as a whole, Cancel drops it.
#include <string>

#include "OptionData.h"

struct OptionsEdit {
    COptionData options;
    std::string exportStep;  // the step combo's text, "1.0 nm"
    std::string title;       // the report title of the interface language
    std::string company, addr, checker, reportTitle;
    int printG = 0, nType = 0, printChecker = 1;
    int printScotopic = 0;
    int phoAuto = 1;
    float blue1 = 380, blue2 = 500, yellow1 = 500, yellow2 = 780;
    int failText = 0, failBk = 0xFFFFFF;
    // The ultraviolet check exists only for heads whose range starts at 200 nm.
    bool uvAvailable = false;

    // The program's values now, around a copy of these options.
    static OptionsEdit FromProgram(const COptionData& options);
    // Writes everything back: the options record (export step from the number
    // at the start of its text, the ultraviolet switch only where it exists),
    // the print-logo copy, the report globals and the settings of the frame.
    void Apply(COptionData& options) const;

    // The number at the start of a text ("2.0 nm" gives 2, "nm" gives 0).
    static float LeadingNumber(const std::string& text);
};
