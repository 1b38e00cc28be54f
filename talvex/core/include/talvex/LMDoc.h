#pragma once
// One Talvex document is one stabilisation test: the series of a lamp from
// switch-on (kept in the process-wide series store), the interval, the seven
// texts that describe the test and the judgement basis it was judged by.
// Stored as a ".tvx" archive: version 2 is written, versions 0 to 2 are read.
#include <string>

#include "talvex/JudgeBasis.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
class Profile;
}  // namespace platform

namespace talvex {

class CLMDoc {
public:
    int m_nCount = 0;     // valid points in the series
    int m_nInterval = 1;  // seconds between points
    std::string m_strModel, m_strNumber, m_strDate, m_strTester, m_strRemark;
    std::string m_strTemperature, m_strHumidity;  // ambient degC and %, as typed
    int m_bTemperature = 0;  // the temperature series holds data
    int m_bElectrical = 1;   // the voltage and current series hold data
    // The judgement basis in force; the file carries all of it but the start delay.
    JudgeBasis m_Judge;

    // The six texts remembered between runs (profile section "Test Info"); the
    // date is never remembered.
    void ReadTestInfo(const platform::Profile& profile);
    void WriteTestInfo(platform::Profile& profile) const;

    // File New: no points, electrical series present; texts, interval and the
    // temperature flag stay for the next test.
    void OnNewDocument();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }

    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads a whole archive into copies and takes them only when every part
    // of it was sound: a version of 0 to 2, a count of 0 to MAX_POINTS that
    // the data holds, an interval of at least 1 s with points, texts inside
    // the data and judgement values within the dialog's ranges. On false
    // nothing changed, neither the document nor the series.
    bool Serialize(platform::ArchiveReader& ar);

    // Opens a file; a missing or refused file is told to the user and the
    // current test stays. The path becomes the document's on success.
    bool OnOpenDocument(const std::string& path);
    // Saves through a temporary file and a rename; a failure is told and the
    // old file stays.
    bool OnSaveDocument(const std::string& path);

private:
    bool m_bModified = false;
    std::string m_strPathName;
};

}  // namespace talvex
