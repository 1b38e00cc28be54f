#pragma once
// The flux calibration lists that outlive the dialogs that made them and that
// every test reads: the named photometer flux calibrations of the multi-group
// calibration ("Cal\Flux_multi.cal") and the flux-standard-lamp corrections
// ("Cal\PLFlux.cal"). Both files are archives that begin with the list tag
// "CalFe_A"; what tells them apart is the tag of each entry.
//
// A file is taken whole or not at all: an entry of a foreign tag, a count
// larger than the file can hold or a file that ends early refuses the file and
// the list keeps what it held. A refused list remembers it, so that nobody
// writes over the file with a list that did not start from its content.
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

// One named flux calibration of the photometer head.
class CFluxCalData {
public:
    CFluxCalData() = default;
    virtual ~CFluxCalData() = default;

    std::string m_strTime;  // "%Y-%m-%d,%I:%M"
    float m_fCurr = 0;      // lamp current, A
    std::string m_strName;  // lamp type; the key of the entry
    float m_fStaFlux = 0;   // standard flux, lm
    float m_fK = 0;         // lm per range-normalised photometer unit
    float m_fModeK = 0;     // correction factor
    float m_fSelfK = 0;     // self-absorption coefficient

    // Reads an entry ("CAL_B", or the older "CAL_A" whose two factors become
    // 1.0). Another tag, or an entry that ends early, fails the reader and
    // leaves the entry as it was.
    bool Serialize(platform::ArchiveReader& ar);
    void Serialize(platform::ArchiveWriter& ar) const;  // always "CAL_B"

    static constexpr const char* kTag = "CAL_B";
    static constexpr const char* kOldTag = "CAL_A";
    // The fewest bytes an entry takes in a file (an older entry with empty texts).
    static constexpr size_t kMinBytes = 6 + 1 + 4 + 1 + 4 + 4;
};

// One flux-standard-lamp correction.
class CPLFluxCalData {
public:
    CPLFluxCalData() = default;
    virtual ~CPLFluxCalData() = default;

    std::string m_strTime;  // "%Y-%m-%d,%I:%M"
    std::string m_strName;  // standard lamp
    float m_fStaFlux = 0;   // flux of the standard lamp, lm
    float m_fK = 0;         // standard flux / flux computed from the spectrum

    bool Serialize(platform::ArchiveReader& ar);
    void Serialize(platform::ArchiveWriter& ar) const;

    static constexpr const char* kTag = "PL_CAL_A";
    static constexpr size_t kMinBytes = 9 + 1 + 1 + 4 + 4;
};

// An ordered list of entries, in the order of creation, with the archive form
// of both lists.
template <class Entry>
class CCalEntryList {
public:
    static constexpr const char* kTag = "CalFe_A";

    int GetSize() const { return int(m_entries.size()); }
    bool InRange(int i) const { return i >= 0 && i < GetSize(); }
    Entry& At(int i) { return m_entries[size_t(i)]; }
    const Entry& At(int i) const { return m_entries[size_t(i)]; }
    void Add(const Entry& e) { m_entries.push_back(e); }
    void RemoveAt(int i) {
        if (InRange(i)) m_entries.erase(m_entries.begin() + i);
    }
    void RemoveAll() { m_entries.clear(); }

    // Reads the list. A first tag other than the list tag reads nothing more
    // and keeps the list (true); a list that does not fit the archive is
    // refused whole (false), keeping the list.
    bool Serialize(platform::ArchiveReader& ar);
    void Serialize(platform::ArchiveWriter& ar) const;

    // 1 when the file was opened and its content taken or passed over (a
    // foreign list tag); 0 when it cannot be opened or was refused. No message.
    int Load(const std::string& path);
    // 1 when written (through a temporary file and a rename), 0 otherwise.
    int Save(const std::string& path) const;

    // The last Load met a file it did not take (a foreign list tag or a
    // refusal); a successful Load or Save clears it.
    bool Refused() const { return m_bRefused; }

private:
    std::vector<Entry> m_entries;
    mutable bool m_bRefused = false;
};

class CFluxCalList : public CCalEntryList<CFluxCalData> {
public:
    // The index of the last entry whose name is `name`, byte for byte; -1 when none.
    int FindName(const std::string& name) const;
    // Overwrites the fields of the last entry of the same name, or appends the
    // entry; returns its index.
    int Put(const CFluxCalData& entry);
};

class CPLFluxCalList : public CCalEntryList<CPLFluxCalData> {};

// The two lists of the program, alive as long as it runs. They are read and
// changed on the user-interface thread; a test reads them between tests.
extern CFluxCalList g_FluxCalList;
extern CPLFluxCalList g_PLFluxCalList;
