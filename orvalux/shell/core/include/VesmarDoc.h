#pragma once
// Orvalux's run document as far as the main frame needs it: the run's result
// list and current result, the card page, the integration settings the frame's
// integration bar edits, the path and the modified flag, new, open and save of
// a run file, and the views that observe it. The document's own commands and
// settings build on this class.
#include <functional>
#include <string>
#include <vector>

#include "RunFile.h"
#include "SpecDataList.h"

// The hint of the views' first update, once the document of the start (new or
// opened from the command line) is ready and before the main window shows.
inline constexpr int kInitialUpdateHint = -1;

class CVesmarDoc {
public:
    CVesmarDoc();
    virtual ~CVesmarDoc() = default;
    CVesmarDoc(const CVesmarDoc&) = delete;
    CVesmarDoc& operator=(const CVesmarDoc&) = delete;

    // A new run: no result, the current result reset to the test-information
    // defaults, the list type from the engine's photometric type, page 0.
    virtual bool OnNewDocument();
    // Reads the run file; on anything but Ok the run stays as it was.
    virtual RunFileStatus OnOpenDocument(const std::string& path);
    // Writes the run file (through a temporary file); false keeps the old file.
    virtual bool OnSaveDocument(const std::string& path);

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    // The file name without its folder; empty for a run never saved.
    std::string GetTitle() const;
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Selects result i (nothing outside 0 .. count - 1).
    void SetCurRecord(int i);
    int GetCurIndex() const { return m_iPageStart + m_iPageIndex; }

    // Views observe the document: each is told, with a hint, what changed.
    using Observer = std::function<void(int hint)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int id);
    void UpdateAllViews(int hint = 0);

    // List type of the run from the engine's photometric test type (0 or 1
    // flux, 2 illuminance, 3 intensity, 4 luminance); other types keep it.
    static int ListTypeForTestType(int testType, int current);

    int m_bTimedWait = 0;
    int m_nPageSize = 25;
    int m_iPageIndex = 0;
    int m_iPageStart = 0;
    float m_fSetIntTime = 100.0f;  // ms
    int m_bAutoTime = 1;
    int m_nAvg = 1;
    CSpecDataItem m_CurItem;
    CSpecDataList m_List;
    std::string m_strNextNumber;

private:
    std::string m_strPathName;
    bool m_bModified = false;
    int m_iNextObserver = 1;
    std::vector<std::pair<int, Observer>> m_observers;
};
