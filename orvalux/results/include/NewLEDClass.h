#pragma once
// Parameter class sets: a result belongs to the first class, in set order,
// whose closed range holds the result's value on every channel of the set.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CSpecData;

// Colours (OrvaRGB) are 32-bit values with red in the low byte, then green, then blue.
#include "AppGlobals.h"

// Channels that put the result out of the last class tried by Classify; the
// list's cell marks read it right after each call. Holds at most
// kMaxFailChannels entries; further failing channels of one class are dropped.
inline constexpr int kMaxFailChannels = 100;
extern int g_failChannels[kMaxFailChannels];
extern int g_nFailChannels;

class CNewLED {
public:
    std::string m_strName = "New";
    std::vector<float> m_arLower;  // one entry per channel of the set
    std::vector<float> m_arUpper;
    uint32_t m_crColor = OrvaRGB(0, 0, 255);

    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads "NewLED_B" and the colourless "NewLED_A"; false on any other tag or a
    // short read, *this then unchanged.
    bool Serialize(platform::ArchiveReader& ar);
};

class CNewLEDClass {
public:
    std::vector<int> m_arChannel;   // duplicates allowed
    std::vector<CNewLED> m_arClass; // order of trial

    // The grade text: a class name, "OUT", "---" (a channel without value) or ""
    // (no channels); colour the class colour or light grey. Fills the fail list.
    std::string Classify(const CSpecData& item, int listType, uint32_t& colour) const;

    void Serialize(platform::ArchiveWriter& ar) const;
    // All or nothing; a wrong set tag reads nothing (no message).
    bool Serialize(platform::ArchiveReader& ar);

    int Load(const std::string& path);
    int Save(const std::string& path) const;
    int ExportCsv(const std::string& path) const;

    int GetClassCount() const { return static_cast<int>(m_arClass.size()); }

    // Editing operations behind the class-file editor's dialogs.
    void AddChannel(int channel) { m_arChannel.push_back(channel); }
    int RemoveChannel(int index);
    int RemoveClass(int index);
    // A new class as the editor offers it: one 0..0 pair per channel.
    CNewLED MakeNewClass() const;

private:
    bool ReadBody(platform::ArchiveReader& ar);  // everything after the set tag
};
