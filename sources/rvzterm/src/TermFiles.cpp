/*
 * Keeps the terminal programs' state on disk: a binary preset list, a text file of setting limits,
 * a one-word debug switch and an ini section with the last port and selections. Presets pass from
 * form to Preset to archive and back, in separate steps that the caller combines. The preset and
 * limits readers parse into a temporary copy and assign it only after a complete parse, so a
 * failed load leaves the earlier values in place. TermPresets also remembers the outcome of
 * LoadFile, and that steers what Bytes writes and whether SaveFile writes at all.
 */
#include "rvzterm/TermFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/archive.h"
#include "platform/atomicfile.h"
#include "platform/profile.h"
#include "platform/textfile.h"

namespace rvzterm {
namespace {

constexpr const char* kPresetTag = "Setting__PC_A";
// Used whatever variant is passed in; only the name of the ini file comes from the variant.
constexpr const char* kSection = "GVK_Term";

// The order of the writes is the file format and has to match ReadPreset step by step. After the
// name come eight floats and three integers, which make 11 values; the 14-value layout adds one
// float and two integers.
void WritePreset(platform::ArchiveWriter& w, const Preset& p, int values) {
    w.WriteString(p.name);
    for (float v : {p.freqLow, p.freqUpper, p.freqOut, p.voltLow, p.voltUpper, p.voltOut, p.alarmCurrent, p.alarmPower})
        w.WriteFloat(v);
    w.WriteInt32(p.currentOn);
    w.WriteInt32(p.range);
    w.WriteInt32(p.memorySlot);
    if (values < 14) return;
    w.WriteFloat(p.outerFactor);
    w.WriteInt32(p.sampling);
    w.WriteInt32(p.voltageAdjust);
}

void ReadPreset(platform::ArchiveReader& r, Preset& p, int values) {
    p.name = r.ReadString();
    for (float* v : {&p.freqLow, &p.freqUpper, &p.freqOut, &p.voltLow, &p.voltUpper, &p.voltOut, &p.alarmCurrent,
                     &p.alarmPower})
        *v = r.ReadFloat();
    p.currentOn = r.ReadInt32();
    p.range = r.ReadInt32();
    p.memorySlot = r.ReadInt32();
    // Leaves the last three fields as the caller filled them, which is how values absent from an
    // 11-value file survive the load.
    if (values < 14) return;
    p.outerFactor = r.ReadFloat();
    p.sampling = r.ReadInt32();
    p.voltageAdjust = r.ReadInt32();
}

// The presets of the file when it is exactly this layout, to its last byte.
bool ParseLayout(const std::vector<uint8_t>& bytes, int values, Preset (&out)[TermPresets::kSlots]) {
    platform::ArchiveReader r(bytes);
    if (r.ReadString() != kPresetTag || !r.Ok()) return false;
    Preset read[TermPresets::kSlots];
    for (int k = 0; k < TermPresets::kSlots; ++k) {
        read[k] = out[k];  // values the layout does not hold stay
        ReadPreset(r, read[k], values);
    }
    // Read errors are collected in the reader and tested once here. Running past the end, or
    // having bytes left over, means the file is in another layout.
    if (!r.Ok() || !r.AtEnd()) return false;
    // The output changes only at this point, so LoadFile can try a second layout on the same
    // entries after a failed first attempt.
    std::copy(std::begin(read), std::end(read), std::begin(out));
    return true;
}

}  // namespace

// Starts from the old preset so that, without extras, its outer factor, sampling and voltage
// adjust are carried over instead of being replaced by what the form happens to hold.
Preset PresetFromForm(const TermForm& f, const Preset& old, bool extras) {
    Preset p = old;
    p.name = f.name;
    p.freqLow = f.freqLow, p.freqUpper = f.freqUpper, p.freqOut = f.freqOut;
    p.voltLow = f.voltLow, p.voltUpper = f.voltUpper, p.voltOut = f.voltOut;
    p.alarmCurrent = f.alarmCurrent, p.alarmPower = f.alarmPower;
    // The two sides count in opposite directions: overCurrent 0 is stored as currentOn 1, anything
    // else as 0. PresetToForm turns it back.
    p.currentOn = f.overCurrent == 0 ? 1 : 0;
    p.range = f.range;
    p.memorySlot = f.memorySlot;
    if (extras) {
        p.outerFactor = f.outerFactor;
        p.sampling = f.sampling;
        p.voltageAdjust = f.voltageAdjust;
    }
    return p;
}

void PresetToForm(const Preset& p, TermForm& f, bool extras) {
    f.name = p.name;
    f.freqLow = p.freqLow, f.freqUpper = p.freqUpper, f.freqOut = p.freqOut;
    f.voltLow = p.voltLow, f.voltUpper = p.voltUpper, f.voltOut = p.voltOut;
    f.alarmCurrent = p.alarmCurrent, f.alarmPower = p.alarmPower;
    f.overCurrent = p.currentOn ? 0 : 1;
    // Indices from a file choose among the combos' entries only.
    f.range = std::clamp(p.range, 0, 1);
    // A stored 7 becomes 2 and a stored -1 becomes 0.
    f.memorySlot = std::clamp(p.memorySlot, 0, 2);
    if (extras) {
        f.outerFactor = p.outerFactor;
        f.sampling = std::clamp(p.sampling, 0, 1);
        f.voltageAdjust = std::clamp(p.voltageAdjust, 0, 1);
    }
}

// Fills usable defaults for the case that no file is loaded: odd numbers get 50 Hz and 220 V, even
// ones 60 Hz and 110 V, so the first entry is Setting_01 with 50 Hz and 220 V.
TermPresets::TermPresets(int ownValues) : m_ownValues(ownValues), m_writeValues(ownValues) {
    for (int k = 1; k <= kSlots; ++k) {
        Preset& p = entries[k - 1];
        p.name = platform::FormatC("Setting_%02d", k);
        p.freqOut = k % 2 ? 50.0f : 60.0f;
        p.voltOut = k % 2 ? 220.0f : 110.0f;
    }
}

// Tries the program's own layout first and the other one second. A file that exists but fits
// neither sets m_bRefused, and SaveFile then declines to overwrite it; a missing file sets
// nothing, so saving can create it.
TermPresets::Load TermPresets::LoadFile(const std::string& path) {
    std::string raw;
    if (!platform::ReadWholeFile(path, raw)) return Load::Missing;
    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
    const int other = m_ownValues == 14 ? 11 : 14;
    if (ParseLayout(bytes, m_ownValues, entries)) return Load::Own;
    if (ParseLayout(bytes, other, entries)) {
        // Written back in the longer layout, so the other program's values stay.
        m_writeValues = std::max(m_ownValues, other);
        return Load::Other;
    }
    m_bRefused = true;
    return Load::Refused;
}

std::string TermPresets::Bytes() const {
    platform::ArchiveWriter w;
    w.WriteString(kPresetTag);
    for (const Preset& p : entries) WritePreset(w, p, m_writeValues);
    return std::string(w.Data().begin(), w.Data().end());
}

bool TermPresets::SaveFile(const std::string& path) const {
    if (m_bRefused) return false;
    return platform::WriteFileAtomic(path, Bytes());
}

TermLimits::Load TermLimits::ReadFile(const std::string& path) {
    platform::TextFileReader r(path);
    if (!r.IsOpen()) return Load::Missing;
    TermLimits read = *this;
    // The lines must come in this order with both numbers present; the chain stops at the first
    // that does not match. The two AlarmCurr lines have the same label, so only their position
    // tells index 0 from index 1, the index ValidateForm picks by voltage range.
    const bool ok = r.ScanLine("Freq     :%f %f Hz", &read.freqLow, &read.freqUpper) == 2 &&
                    r.ScanLine("Vol.     :%f %f V", &read.voltLow, &read.voltUpper) == 2 &&
                    r.ScanLine("AlarmCurr:%f %f A", &read.currLow[0], &read.currUpper[0]) == 2 &&
                    r.ScanLine("AlarmCurr:%f %f A", &read.currLow[1], &read.currUpper[1]) == 2 &&
                    r.ScanLine("AlarmPow :%f %f W", &read.powLow, &read.powUpper) == 2;
    if (!ok) return Load::Refused;
    *this = read;
    return Load::Read;
}

// Labels and line order have to stay in step with ReadFile. The padded columns do no harm there,
// because %f skips leading blanks.
bool TermLimits::WriteFile(const std::string& path) const {
    platform::TextFileWriter w(path);
    if (!w.IsOpen()) return false;
    w.Printf("Freq     :%8.3f   %8.3f Hz\n", freqLow, freqUpper);
    w.Printf("Vol.     :%8.3f   %8.3f V\n", voltLow, voltUpper);
    w.Printf("AlarmCurr:%8.3f   %8.3f A\n", currLow[0], currUpper[0]);
    w.Printf("AlarmCurr:%8.3f   %8.3f A\n", currLow[1], currUpper[1]);
    w.Printf("AlarmPow :%8.3f   %8.3f W\n", powLow, powUpper);
    return w.Commit();
}

// True only for the exact word ON; a missing file, another word or lower case gives false. The
// width 255 leaves one byte of the buffer for the terminator.
bool ReadDebugFile(const std::string& path) {
    platform::TextFileReader r(path);
    char word[256] = {};
    return r.IsOpen() && r.ScanLine("DEBUG:%255s", word) == 1 && std::string(word) == "ON";
}

// Both indices are forced into range because the ini file can be edited by hand: memorySlot ends
// up in 0 to 2, and preset is a valid index into the preset entries.
void TermProfile::Load(const TermVariant& v) {
    const platform::Profile p = platform::Profile::ForIniFile(v.iniFile);
    port = p.GetString(kSection, "Com", "COM1");
    memorySlot = std::clamp(p.GetInt(kSection, "SeleSave", 0), 0, 2);
    preset = std::clamp(p.GetInt(kSection, "Sele", 0), 0, TermPresets::kSlots - 1);
}

void TermProfile::Save(const TermVariant& v) const {
    platform::Profile p = platform::Profile::ForIniFile(v.iniFile);
    p.WriteString(kSection, "Com", port);
    p.WriteInt(kSection, "SeleSave", memorySlot);
    p.WriteInt(kSection, "Sele", preset);
}

}  // namespace rvzterm
