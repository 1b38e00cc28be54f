#pragma once
// Orvalux's run document: the run's result list with its options and grading
// tables, the current result shown by the panes (and used as the template of
// the next test), the card page, the integration settings of the measuring
// page, the path and the modified flag, new, open and save of a run file, the
// automatic save of a single test, the edits the list view makes, the test
// commands' checks before a series starts, and the views that observe it.
//
// The document never measures: the single and continuous test commands post
// kMsgStartMeasure on the event channel, and the list view hands the request
// to the measurement series. The series hands every new result back on the
// user-interface thread (AppendResult); the document is only ever changed on
// that thread.
//
// Built, it reads "op.dat" and its profile sections (ReportSettings.h) and the
// report pictures; destroyed, it writes them back, once it has held a run (a
// start that ended before its first run writes nothing).
#include <functional>
#include <string>
#include <vector>

#include "RunFile.h"
#include "SpecDataList.h"

// The hint of the views' first update, once the document of the start (new or
// opened from the command line) is ready and before the main window shows.
inline constexpr int kInitialUpdateHint = -1;

// The options file of the program directory.
inline constexpr const char* kOptionFile = "op.dat";

// The eleven test-information texts of a result, in the order of the
// test-information dialog: model, number, maker, temperature, humidity,
// tester, test time, remark, sample name, standard and method, sample state.
inline constexpr int kTestInfoTextCount = 11;
extern std::string CSpecData::* const kTestInfoFields[kTestInfoTextCount];
struct TestInfoTexts {
    std::string text[kTestInfoTextCount];
    static TestInfoTexts From(const CSpecData& d);
};

class CVesmarDoc {
public:
    CVesmarDoc();
    virtual ~CVesmarDoc();
    CVesmarDoc(const CVesmarDoc&) = delete;
    CVesmarDoc& operator=(const CVesmarDoc&) = delete;

    // A new run: no result, the current result reset to the test-information
    // defaults, the list type from the engine's photometric type, page 0.
    virtual bool OnNewDocument();
    // Reads the run file; on anything but Ok the run stays as it was. A run
    // whose first result was measured with another photometric type switches
    // the engine to it and posts kMsgTypeChanged.
    virtual RunFileStatus OnOpenDocument(const std::string& path);
    // Writes the run file (through a temporary file); false keeps the old
    // file. Only a save that succeeded removes the automatic "Files\temp.orva".
    virtual bool OnSaveDocument(const std::string& path);
    // The automatic save of a single test as "Files\temp.orva"; the document's
    // path and modified flag stay as they are.
    bool SaveTempRun() const;

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    // The file name without its folder; empty for a run never saved.
    std::string GetTitle() const;
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // Counts the runs this document has held: new and open each start a new
    // one, so a view can tell a new run (its first update) from an update.
    int GetRunSerial() const { return m_nRunSerial; }

    // Selects result i (nothing outside 0 .. count - 1).
    void SetCurRecord(int i);
    int GetCurIndex() const { return m_iPageStart + m_iPageIndex; }
    bool HasCurRecord() const { return GetCurIndex() >= 0 && GetCurIndex() < m_List.GetCount(); }
    // The current result becomes a copy of the result at the current index
    // (when there is one); returns that index.
    int SelectCurRecord();

    // ---- changes of the run (user-interface thread) ----------------------------
    // Stores a new result at the end of the run; it becomes the current result
    // and the document is modified. Returns its index.
    int AppendResult(const CSpecData& data);
    // Removes the results at these indices (any order); the current index stays
    // within the run and the current result follows it. Returns how many went.
    int RemoveResults(std::vector<int> indices);
    // Electrical values typed in for result i (and the current result).
    bool EditElectrical(int i, float u, float current, float p, float pf);
    // The test information of result i (and of the current result); the texts
    // become the defaults of later tests, the temperature text sets the ambient
    // temperature, and the number continues from the typed one.
    bool EditTestInfo(int i, const TestInfoTexts& texts);

    // ---- test commands ---------------------------------------------------------
    // What runs before a test starts; tests replace the library calls.
    struct StartHooks {
        std::function<int()> selectColourSet;  // HueTrim_Select when empty
        std::function<int()> waitStableLamp;   // WLS_StartWait when empty; 0 ends the command
    };
    static StartHooks& Hooks();
    // Single (continuous = 0) and continuous test: while a series runs nothing
    // happens; otherwise the colour-correction choice and the stable-lamp wait
    // when their settings ask for them, then kMsgStartMeasure is posted.
    void OnTestSingle();
    void OnTestContinuous();
    // The triggered test needs a typed integration time.
    void OnTestTrigger();
    void OnTestStop();
    // After the engine's System Setup ran: a run with results keeps its
    // photometric type and source kind (both restored, with the message);
    // otherwise the list type follows the engine, and an empty run rebuilds its
    // columns. False when the change was undone.
    bool AfterSystemSetup(int oldTestType, int oldLamp);

    // Views observe the document: each is told, with a hint, what changed.
    using Observer = std::function<void(int hint)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int id);
    void UpdateAllViews(int hint = 0);

    // List type of the run from the engine's photometric test type (0 or 1
    // flux, 2 illuminance, 3 intensity, 4 luminance); other types keep it.
    static int ListTypeForTestType(int testType, int current);

    int m_bTimedWait = 0;
    int m_bRebuildList = 0;  // the list view rebuilds its columns at the next update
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
    void StartTest(int continuous);

    std::string m_strPathName;
    bool m_bModified = false;
    bool m_bOptionFileRefused = false;
    int m_nRunSerial = 0;
    int m_iNextObserver = 1;
    std::vector<std::pair<int, Observer>> m_observers;
};
