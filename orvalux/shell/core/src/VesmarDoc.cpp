#include "VesmarDoc.h"

#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "platform/events.h"

CVesmarDoc::CVesmarDoc() { m_strNextNumber = m_CurItem.m_Data.m_strNumber; }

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
    m_CurItem.m_Data.LoadTestInfo();
    m_strNextNumber = m_CurItem.m_Data.m_strNumber;
    m_List.m_iListType = ListTypeForTestType(g_SpecEngine.m_iTestType, m_List.m_iListType);
    m_iPageIndex = m_iPageStart = 0;
    m_strPathName.clear();
    m_bModified = false;
    return true;
}

RunFileStatus CVesmarDoc::OnOpenDocument(const std::string& path) {
    const RunFileStatus status = LoadRunFile(path, m_List);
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
    return status;
}

bool CVesmarDoc::OnSaveDocument(const std::string& path) {
    if (!SaveRunFile(path, m_List)) return false;
    m_strPathName = path;
    m_bModified = false;
    return true;
}

std::string CVesmarDoc::GetTitle() const {
    const size_t slash = m_strPathName.find_last_of("/\\");
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

void CVesmarDoc::SetCurRecord(int i) {
    if (i < 0 || i > m_List.GetCount() - 1) return;
    m_iPageIndex = i % m_nPageSize;
    m_iPageStart = i - i % m_nPageSize;
}

int CVesmarDoc::AddObserver(Observer observer) {
    m_observers.emplace_back(m_iNextObserver, std::move(observer));
    return m_iNextObserver++;
}

void CVesmarDoc::RemoveObserver(int id) {
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it)
        if (it->first == id) {
            m_observers.erase(it);
            return;
        }
}

void CVesmarDoc::UpdateAllViews(int hint) {
    const auto observers = m_observers;  // an observer may remove itself
    for (const auto& o : observers) o.second(hint);
}
