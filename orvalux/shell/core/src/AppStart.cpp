/*
 * Small start-up decisions that need no window: the one-time first step, the language, the command
 * line, the About texts and the recent-file list. The functions work from their arguments or a
 * settings file and keep no state between calls. Only the recent list holds data, and a change by
 * Add or Remove reaches the profile when Save runs.
 */
#include "AppStart.h"

#include <algorithm>
#include <cctype>

#include "AppGlobals.h"
#include "platform/appdir.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/textfile.h"

bool RunFirstStartStep() {
    platform::Profile ini = platform::Profile::ForIniFile(kStartIniFile);
    // A missing flag reads as the marker, so a first start needs no entry in the ini file.
    if (ini.GetInt("Reg2", "Flag", kFirstStartMarker) != kFirstStartMarker) return false;
    ini.WriteInt("Reg2", "Flag", 0);
    return true;
}

int StartLanguage(int languageFile, bool chineseSystem) { return chineseSystem ? (languageFile ? 1 : 0) : 1; }

void WriteLanguageFile(int english, const std::string& dir) {
    std::string folder = dir.empty() ? platform::ProgramDir() : dir;
    if (folder.back() != '/') folder += '/';
    platform::TextFileWriter out(platform::ResolvePath(folder + "set.lang"));
    if (!out.IsOpen()) return;
    out.Printf("English:%d\n", english);
    out.Commit();
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const std::string& a : args) {
        // The automation and embedding switches, in their Windows or Unix form;
        // anything else (an absolute path too) names the document.
        std::string flag = a;
        // An argument made only of dashes or slashes becomes empty here, matches no switch and is
        // taken as the document.
        flag.erase(0, flag.find_first_not_of("-/"));
        std::transform(flag.begin(), flag.end(), flag.begin(), [](unsigned char c) { return std::tolower(c); });
        // The size test demands a stripped prefix: "/Embedding" is a switch, while a document
        // named "embedding" still opens.
        if (flag.size() < a.size() && (flag == "embedding" || flag == "automation")) {
            cl.showSplash = false;
            continue;
        }
        // The first document named wins; later ones are ignored.
        if (cl.file.empty()) cl.file = a;
    }
    return cl;
}

std::string AboutVersionLine(const char* buildDate) {
    return platform::FormatC("Ver:   V2.00.225               Build:  %s", buildDate);
}

std::string AboutDeviceLine(int commMode, int testing, const std::function<int(std::string*)>& readSN,
                            const std::string& driverVersion) {
    if (commMode == 0 && !testing && readSN) {
        std::string sn;
        // A failed read falls through to the line without a serial number.
        if (readSN(&sn)) return "SN:" + sn + " USB Driver:" + driverVersion;
    }
    return "USB Driver:" + driverVersion;
}

namespace {
const char* const kRecentSection = "Recent File List";
}

void CRecentFileList::Load() {
    platform::Profile p = OpenAppProfile();
    m_files.clear();
    for (int i = 1; i <= kSize; ++i) {
        std::string f = p.GetString(kRecentSection, platform::FormatC("File%d", i), "");
        // Empty slots are skipped, so stored File1 and File3 become the first and second entry.
        if (!f.empty()) m_files.push_back(f);
    }
}

void CRecentFileList::Save() const {
    platform::Profile p = OpenAppProfile();
    for (int i = 1; i <= kSize; ++i) {
        const std::string key = platform::FormatC("File%d", i);
        const std::string value = size_t(i) <= m_files.size() ? m_files[size_t(i - 1)] : std::string();
        // An unused slot is blanked only where its key exists, which clears old entries of a
        // longer list without creating empty keys.
        if (!value.empty() || p.HasKey(kRecentSection, key)) p.WriteString(kRecentSection, key, value);
    }
}

void CRecentFileList::Add(const std::string& path) {
    // Removing the path first moves a reopened file to the front instead of listing it twice. The
    // comparison is exact, so another spelling counts as another file.
    Remove(path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > size_t(kSize)) m_files.resize(size_t(kSize));
}

void CRecentFileList::Remove(const std::string& path) {
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
}
