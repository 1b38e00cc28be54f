#pragma once
// Correction sets and their list, as kept in the ".ccd" data file.
#include <memory>
#include <string>
#include <vector>

#include "HueTrim.h"
#include "password_store.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class HUETRIM_API CColorPhCorrectData {
public:
    std::string m_strName = "None Correct";
    float m_fdx = 0, m_fdy = 0, m_fdLp = 0, m_fPhK = 1, m_fPheK = 1, m_fRa = 0;
    std::string m_strPower, m_strTc, m_strDate;

    void Serialize(platform::ArchiveWriter& ar) const;
    // False when the tag is unknown (nothing more is read) or the data runs short.
    bool Serialize(platform::ArchiveReader& ar);
};

class HUETRIM_API CColorPhCorrectListData {
public:
    std::vector<CColorPhCorrectData> m_sets;
    int m_iUse = 0;
    int m_iSelect = 0;

    int GetCount() const { return int(m_sets.size()); }
    void Add(const CColorPhCorrectData& d) { m_sets.push_back(d); }
    int Delete(int i);
    int Modify(int i, const CColorPhCorrectData& d);
    // The selected set when the index is valid, else null.
    const CColorPhCorrectData* Selected() const;

    // 1 when the file could be opened; a file with a wrong tag, a set of an
    // unknown layout, a short body or an absurd count leaves the list as it was.
    // `refused`, when given, tells whether a file that exists was not taken in
    // (unreadable or refused); a missing file is not refused.
    int Load(const std::string& path, bool* refused = nullptr);
    // 1 when written (through a temporary file and a rename), else 0 and the old file stays.
    int Save(const std::string& path) const;
    void Serialize(platform::ArchiveWriter& ar) const;
    bool Serialize(platform::ArchiveReader& ar);
};

// The library's state, shared with its dialogs.
struct HUETRIM_API HueTrimState {
    CColorPhCorrectListData list;
    std::string path = "C:\\temp.dat";
    int english = 0;
    secret::LibraryPasswords passwords{"HueTrim"};
    // The data file was refused at its last load, so the list did not start
    // from its content: a save that is not the operator's edit leaves it alone.
    bool refused = false;
    // Loads the list from the data file and notes whether the file was refused.
    void LoadList();
    // Saves the list to the data file. Over a refused data file only an edited
    // list is saved, after the refused file was set aside under a name that
    // says so (with a message); otherwise that file stays as it is. A failure
    // is shown in the interface language.
    bool SaveList(bool edited);
};
HUETRIM_API HueTrimState& HueTrim_State();
