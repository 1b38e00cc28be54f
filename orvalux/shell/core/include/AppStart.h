#pragma once
// What the application object decides before any window exists: the one-time
// start marker, the interface language, the command line; the language
// commands' file; the About box's device line.
#include <functional>
#include <string>
#include <vector>

// The profile file the start marker lives in ("Orvalux.ini" directly in the
// configuration folder, apart from the program's settings).
inline constexpr const char* kStartIniFile = "Orvalux.ini";
inline constexpr int kFirstStartMarker = 1234;

// Section "Reg2", key "Flag": 1234 (or missing) until the first start has run
// its one-time step, 0 afterwards. The program hosts no controls that need
// registering here, so the step itself is empty; the marker is cleared all
// the same. True when this was the first start.
bool RunFirstStartStep();

// The interface language at start: the language file's choice on a Chinese
// system, English on any other.
int StartLanguage(int languageFile, bool chineseSystem);

// Writes "English:%d" to "set.lang" of the program directory (or of `dir`);
// a file that cannot be written is passed over.
void WriteLanguageFile(int english, const std::string& dir = {});

// The shell command of the command line.
struct CommandLine {
    std::string file;        // a document to open; empty for a new one
    bool showSplash = true;  // off for an automation or embedding start
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);  // without the program name

// The About box's second line: version and build date ("Jan 10 2013").
std::string AboutVersionLine(const char* buildDate);
// Its last line: the instrument number read from the head when the head is on
// USB and no measurement runs (and the read succeeds), always the driver text.
std::string AboutDeviceLine(int commMode, int testing, const std::function<int(std::string*)>& readSN,
                            const std::string& driverVersion);

// The most-recently-used file list of the File menu: at most 9 paths, newest
// first, kept in profile section "Recent File List" ("File1" to "File9").
class CRecentFileList {
public:
    static constexpr int kSize = 9;
    void Load();
    void Save() const;
    void Add(const std::string& path);      // moves it to the front
    void Remove(const std::string& path);
    const std::vector<std::string>& Files() const { return m_files; }

private:
    std::vector<std::string> m_files;
};
