#pragma once
// What the main dialog edits and keeps: the form, the ten presets of
// "SettingPC.dat", the limits of "Limit.set", the debug switch and the
// profile keys. No Qt.
#include <string>

#include "rvzterm/TermVariant.h"

namespace rvzterm {

// The main dialog's form values.
struct TermForm {
    std::string port = "COM1";
    float freqUpper = 300, freqLow = 35, freqOut = 50;
    float voltUpper = 250, voltLow = 0, voltOut = 220;
    float alarmCurrent = 4.5f, alarmPower = 1000;
    int overCurrent = 0;  // combo index: 0 on ("开启"), 1 off
    std::string name;
    int memorySlot = 0;  // M1..M3 as 0..2
    int range = 1;       // 0: 0-150 V, 1: 0-300 V
    float outerFactor = 50.0f;
    int sampling = 0;       // 0 internal, 1 external
    int voltageAdjust = 0;  // 0 off, 1 on
};

// One preset: a name and fourteen values (GVK_Term keeps the first eleven).
struct Preset {
    std::string name;
    float freqLow = 45, freqUpper = 100, freqOut = 50;
    float voltLow = 0, voltUpper = 250, voltOut = 220;
    float alarmCurrent = 2.0f, alarmPower = 500;
    int currentOn = 1;  // over-current constant function
    int range = 1;
    int memorySlot = 0;
    float outerFactor = 50.0f;
    int sampling = 0;
    int voltageAdjust = 0;
};

// The form stored into a preset and loaded back; `extras` carries the last
// three values (not where the instrument has no such controls).
Preset PresetFromForm(const TermForm& f, const Preset& old, bool extras);
void PresetToForm(const Preset& p, TermForm& f, bool extras);

// "SettingPC.dat": the string "Setting__PC_A", then ten records of a name and
// the preset's values (floats as singles, the rest as 32-bit ints). RVZ_Term
// writes fourteen values a record, GVK_Term eleven; nothing in the file says
// which. A file is taken only when it is, to its last byte, one of the two
// layouts: the other program's file gives the values both programs have and
// keeps the rest as they are; anything else is refused and left untouched.
class TermPresets {
public:
    static constexpr int kSlots = 10;
    enum class Load { Missing, Own, Other, Refused };

    explicit TermPresets(int ownValues);  // 14 or 11; the defaults
    Load LoadFile(const std::string& path);
    // Writes the presets through a temporary file; a refused file is kept
    // as it is (false). The layout is the program's own, or the longer one
    // that was read, so values this program does not edit stay.
    bool SaveFile(const std::string& path) const;
    std::string Bytes() const;  // the file as SaveFile writes it

    Preset entries[kSlots];

private:
    int m_ownValues;
    int m_writeValues;
    bool m_bRefused = false;
};

// The limits of the form's values ("Limit.set" in RVZ_Term, fixed in GVK_Term).
struct TermLimits {
    float freqLow = 40, freqUpper = 450;
    float voltLow = 2, voltUpper = 300;
    float currLow[2] = {0, 0}, currUpper[2] = {9.2f, 4.6f};  // by voltage range
    float powLow = 0, powUpper = 1010;

    enum class Load { Missing, Read, Refused };
    // Five lines, each a lower and an upper value; a file that does not give
    // all ten numbers is refused as a whole (the limits stay).
    Load ReadFile(const std::string& path);
    bool WriteFile(const std::string& path) const;
};

// "RVZ_Term.pas": debug mode only when its first line is "DEBUG:ON".
bool ReadDebugFile(const std::string& path);

// The main dialog's profile keys, section "GVK_Term" of the program's INI file.
struct TermProfile {
    std::string port = "COM1";  // "Com"
    int memorySlot = 0;         // "SeleSave"
    int preset = 0;             // "Sele"
    void Load(const TermVariant& v);
    void Save(const TermVariant& v) const;
};

}  // namespace rvzterm
