/*
 * Holds the run being worked on: the list of results, a separate copy of the current result, the
 * page position, and the path with its modified flag. Because the current result is a copy, edits
 * write to both the list item and the copy, and a change of row copies again. Starting a test only
 * sets flags and posts an event; the measuring is done by the event's receiver, and AppendResult
 * takes in a finished result. Options and settings are read in the constructor and written back in
 * the destructor. Views register as observers and are told of changes through UpdateAllViews.
 */
#include "VesmarDoc.h"

#include <unistd.h>

#include <algorithm>

#include "HueTrim.h"
#include "Plateau.h"
#include "ReportSettings.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "platform/events.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/textfile.h"

// The order is a contract with TestInfoTexts: EditTestInfo takes index 1 as the number and index 3
// as the temperature text, so a new field must not shift these.
std::string CSpecData::* const kTestInfoFields[kTestInfoTextCount] = {
    &CSpecData::m_strModel,      &CSpecData::m_strNumber,     &CSpecData::m_strFactory,
    &CSpecData::m_strT,          &CSpecData::m_strH,          &CSpecData::m_strTester,
    &CSpecData::m_strDate,       &CSpecData::m_strRemark,     &CSpecData::m_strSampleName,
    &CSpecData::m_strSampleStandard, &CSpecData::m_strSampleState,
};

TestInfoTexts TestInfoTexts::From(const CSpecData& d) {
    TestInfoTexts t;
    for (int k = 0; k < kTestInfoTextCount; ++k) t.text[k] = d.*kTestInfoFields[k];
    return t;
}

CVesmarDoc::CVesmarDoc() {
    m_strNextNumber = m_CurItem.m_Data.m_strNumber;
    g_bTesting = 0;
    g_bContinuous = 0;
    g_bStopTest = 0;

    // The options of the last session; a file that is there but refused is
    // never overwritten by the defaults at exit.
    const std::string options = g_strAppPath + kOptionFile;
    m_bOptionFileRefused = ExistsButRefused(options, m_List.m_Option.Load(options));
    LoadReportPictures(g_strAppPath);
    // Every start prints the CIE 1931 diagram until the operator chooses another.
    m_List.m_Option.m_iReportDiagram = 0;

    // The table ties keys to these members by address. The destructor builds it from the same
    // members, so the keys read here are the ones written back.
    const std::vector<FrameKey> keys = DocumentKeyTable(&m_fSetIntTime, &m_bAutoTime, &m_nAvg);
    LoadFrameKeys(OpenAppProfile(), keys, FrameKeyGroup::Main, g_strAppPath);
}

CVesmarDoc::~CVesmarDoc() {
    // Only a program that got as far as its first run writes its settings back.
    if (m_nRunSerial == 0) return;
    if (!m_bOptionFileRefused) m_List.m_Option.Save(g_strAppPath + kOptionFile);
    platform::Profile p = OpenAppProfile();
    SaveFrameKeys(p, DocumentKeyTable(&m_fSetIntTime, &m_bAutoTime, &m_nAvg), FrameKeyGroup::Main);
}

CVesmarDoc::StartHooks& CVesmarDoc::Hooks() {
    static StartHooks hooks;
    return hooks;
}

// Maps the engine's test type to the list's column layout; types 0 and 1 share a layout, and a
// type outside 0 to 4 keeps the current one.
int CVesmarDoc::ListTypeForTestType(int testType, int current) {
    switch (testType) {
        case 0:
        case 1: return 0;
        case 2: return 6;
        case 3: return 1;
        case 4: return 2;
        default: return current;
    }
}

bool CVesmarDoc::OnNewDocument() {
    m_List.RemoveAll();
    m_CurItem.Reset();
    // Must follow Reset, which would otherwise discard the loaded texts, and precede the next
    // line, which takes the next number from them.
    m_CurItem.m_Data.LoadTestInfo();
    m_strNextNumber = m_CurItem.m_Data.m_strNumber;
    m_List.m_iListType = ListTypeForTestType(g_SpecEngine.m_iTestType, m_List.m_iListType);
    m_iPageIndex = m_iPageStart = 0;
    m_strPathName.clear();
    m_bModified = false;
    // A nonzero serial also tells the destructor that the settings may be written back.
    ++m_nRunSerial;
    return true;
}

RunFileStatus CVesmarDoc::OnOpenDocument(const std::string& path) {
    const RunFileStatus status = LoadRunFile(path, m_List);
    // On failure the path, the page position, the modified flag and the current result stay as
    // they were.
    if (status != RunFileStatus::Ok) return status;
    if (m_List.GetCount() > 0) {
        const CSpecData& first = m_List.GetAt(0)->m_Data;
        m_CurItem.m_Data.Copy(first);
        // The run decides the photometric quantity; the list rebuilds its columns.
        if (first.m_iPhType != g_SpecEngine.m_iTestType) {
            g_SpecEngine.m_iTestType = first.m_iPhType;
            platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
        }
    }
    m_iPageIndex = m_iPageStart = 0;
    m_strPathName = path;
    m_bModified = false;
    ++m_nRunSerial;
    return status;
}

bool CVesmarDoc::OnSaveDocument(const std::string& path) {
    if (!SaveRunFile(path, m_List)) return false;
    m_strPathName = path;
    m_bModified = false;
    // The automatic save of the last single test is no longer needed, unless
    // it is the file just written.
    const std::string temp = platform::AppFile(kTempRunFile);
    // The path is resolved first, so that another spelling of the temporary file's path is still
    // recognised. The result of unlink is ignored because the file may well not exist.
    if (platform::ResolvePath(path) != temp) ::unlink(temp.c_str());
    return true;
}

bool CVesmarDoc::SaveTempRun() const { return SaveTempRunFile(m_List); }

std::string CVesmarDoc::GetTitle() const {
    // Accepts both separators, so "runs\a/b.dat" gives "b.dat"; a run without a path gives an
    // empty title.
    const size_t slash = m_strPathName.find_last_of("/\\");
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

void CVesmarDoc::SetCurRecord(int i) {
    // An index outside the list changes nothing; with an empty list the upper bound is -1, so
    // every index is turned away.
    if (i < 0 || i > m_List.GetCount() - 1) return;
    // Splits the index into row on the page and first index of the page: with 20 rows per page, 47
    // becomes row 7 on the page starting at 40. The two must add up to the index.
    m_iPageIndex = i % m_nPageSize;
    m_iPageStart = i - i % m_nPageSize;
}

int CVesmarDoc::SelectCurRecord() {
    const int index = GetCurIndex();
    // An index without an item leaves the current result unchanged, yet the index is still
    // returned.
    if (const CSpecDataItem* item = m_List.GetAt(index)) m_CurItem.m_Data.Copy(item->m_Data);
    return index;
}

int CVesmarDoc::AppendResult(const CSpecData& data) {
    const int index = m_List.Add(data);
    m_CurItem.m_Data.Copy(data);
    // Must come after Add, since SetCurRecord refuses an index beyond the list's count.
    SetCurRecord(index);
    m_bModified = true;
    return index;
}

int CVesmarDoc::RemoveResults(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    // Without this a repeated index would also erase the result that moved into its place. For 6
    // results and {5, 2, 5}, the loop erases 5, then 2, and the function returns 2.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    int removed = 0;
    // From the last to the first, so that the indices still to go stay valid.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (*it < 0 || *it >= m_List.GetCount()) continue;
        m_List.m_arItems.erase(m_List.m_arItems.begin() + *it);
        ++removed;
    }
    if (removed == 0) return 0;
    m_bModified = true;
    m_bRebuildList = 1;
    // The same row is now another result: the current result follows the row,
    // or the last result when the row is gone.
    const int count = m_List.GetCount();
    if (count == 0) {
        m_iPageIndex = m_iPageStart = 0;
    } else {
        // Position first, then copy, because SelectCurRecord reads the position. With 10 results,
        // row 9 current and rows 8 and 9 removed, the count is 8 and min(9, 7) makes row 7
        // current.
        SetCurRecord(std::min(GetCurIndex(), count - 1));
        SelectCurRecord();
    }
    return removed;
}

bool CVesmarDoc::EditElectrical(int i, float u, float current, float p, float pf) {
    CSpecDataItem* item = m_List.GetAt(i);
    if (!item) return false;
    // The current result takes the same values as item i, so i is expected to be the current row.
    for (CSpecData* d : {&item->m_Data, &m_CurItem.m_Data}) {
        d->m_bElecValid = 1;
        d->m_fU = u;
        d->m_fI = current;
        d->m_fP = p;
        d->m_fPF = pf;
    }
    m_bModified = true;
    return true;
}

bool CVesmarDoc::EditTestInfo(int i, const TestInfoTexts& texts) {
    CSpecDataItem* item = m_List.GetAt(i);
    if (!item) return false;
    // Stays 0 when the text does not begin with a number; "25.3 C" gives 25.3.
    float ambient = 0;  // the number at the start of the temperature text
    platform::ScanC(texts.text[3].c_str(), "%f", &ambient);
    for (CSpecData* d : {&item->m_Data, &m_CurItem.m_Data}) {
        for (int k = 0; k < kTestInfoTextCount; ++k) d->*kTestInfoFields[k] = texts.text[k];
        d->m_fEnvT = ambient;
    }
    // Stores the texts that LoadTestInfo brings back for a new document.
    item->m_Data.SaveTestInfo();
    // Numbering goes on from the number typed.
    m_strNextNumber = texts.text[1];
    m_bModified = true;
    return true;
}

void CVesmarDoc::StartTest(int continuous) {
    // While a series runs a start does nothing: the choice of a correction set
    // and the lamp wait would use the engine beside the running series.
    if (g_bTesting) return;
    // An installed hook replaces the library's own selection; its result does not hold up the
    // start.
    if (g_bNewEveryCorrect == 1) Hooks().selectColourSet ? Hooks().selectColourSet() : HueTrim_Select();
    if (g_bUseStableLamp == 1) {
        const int stable = Hooks().waitStableLamp ? Hooks().waitStableLamp() : WLS_StartWait();
        // A 0 from the wait cancels the start before any flag is changed or event posted.
        if (stable == 0) return;
    }
    // Tested again because the selection and the wait take time: a test begun meanwhile must not
    // have its g_bContinuous overwritten.
    if (g_bTesting) return;
    g_bContinuous = continuous;
    platform::PostEvent({kMsgStartMeasure, 0, 0, {}});
}

void CVesmarDoc::OnTestSingle() { StartTest(0); }

void CVesmarDoc::OnTestContinuous() { StartTest(1); }

// A triggered test needs a fixed integration time, so automatic mode is turned away with a
// message. It runs as a single test and goes through neither the correction set choice nor the
// lamp wait.
void CVesmarDoc::OnTestTrigger() {
    if (m_bAutoTime) {
        platform::ShowMessage2(g_bEnglish, "请取消自动积分模式,触发测试需要手动输入积分时间!",
                               "Please cancel auto,you must manu input the integral time!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return;
    }
    if (g_bTesting) return;
    g_bContinuous = 0;
    platform::PostEvent({kMsgStartMeasure, 0, 0, {}});
}

// Only raises the flag; the running measurement has to look at it and end itself.
void CVesmarDoc::OnTestStop() { g_bStopTest = 1; }

// Called when the engine already holds the new settings, with the old ones passed in. If the list
// has results and the test type or lamp differs, both old values are put back and false is
// returned, so that one run does not mix types.
bool CVesmarDoc::AfterSystemSetup(int oldTestType, int oldLamp) {
    CSpecEngine& e = g_SpecEngine;
    if ((e.m_iTestType != oldTestType || e.m_iLamp != oldLamp) && m_List.GetCount() > 0) {
        e.m_iTestType = oldTestType;
        e.m_iLamp = oldLamp;
        platform::ShowMessage2(g_bEnglish,
                               "你只能在空文档时,才能修改光度测量类型及光源类型!\n以确保同个文件中测试参数类型一致!",
                               "can not modify select,pleae new a file and select!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return false;
    }
    m_List.m_iListType = ListTypeForTestType(e.m_iTestType, m_List.m_iListType);
    // Posted for an empty list even when the type is unchanged.
    if (m_List.GetCount() == 0) platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
    return true;
}

int CVesmarDoc::AddObserver(Observer observer) {
    m_observers.emplace_back(m_iNextObserver, std::move(observer));
    // Ids only count up and are not reused, so removing with an outdated id cannot hit a later
    // observer.
    return m_iNextObserver++;
}

void CVesmarDoc::RemoveObserver(int id) {
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it)
        if (it->first == id) {
            // The erase invalidates the iterator, so the loop must be left at once.
            m_observers.erase(it);
            return;
        }
}

// Calls go to the observers registered at the start: one added during the round waits for the
// next, and one removed during it is still called.
void CVesmarDoc::UpdateAllViews(int hint) {
    const auto observers = m_observers;  // an observer may remove itself
    for (const auto& o : observers) o.second(hint);
}
