/*
 * Stores settings in INI files below the user's configuration folder. Reload() parses the whole
 * file into sections and entries in file order, and the getters answer from that copy without
 * touching the disk. Set() and DeleteSection() reload first, change the copy and let Save()
 * rewrite the file. Section and key names match without regard to ASCII case throughout, and the
 * spelling met first is the one kept.
 */
#include "platform/profile.h"

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/path.h"
#include "platform/textfile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Trim(const std::string& s) {
    // Lines are split at '\n' alone, so the '\r' of a CRLF file is removed here.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string BaseName(const std::string& name) {
    // Both separators count, so "C:\App\Tool" gives "Tool".
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string ConfigHome() {
    // Only an absolute $XDG_CONFIG_HOME counts; a relative one is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string dir;
    if (xdg && xdg[0] == '/') {
        dir = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // An unset and an empty HOME are treated alike: the user database is asked next, and /tmp
        // serves when it has no entry.
        if (!home || !*home) {
            struct passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        dir = std::string(home) + "/.config";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The result of Reload() is not needed: without a readable file the profile starts empty and the
// getters return their defaults.
Profile::Profile(std::string iniPath) : m_path(std::move(iniPath)) { Reload(); }

Profile Profile::ForRegistry(const std::string& key, const std::string& appTitle) {
    // ResolvePath() turns the key's backslashes into folders: key "Software\Demo" with title
    // "Tool" gives Software/Demo/Tool.ini below ConfigHome().
    return Profile(ResolvePath(ConfigHome() + "/" + key + "/" + BaseName(appTitle) + ".ini"));
}

Profile Profile::ForIniFile(const std::string& fileName) {
    return Profile(ResolvePath(ConfigHome() + "/" + BaseName(fileName)));
}

bool Profile::Reload() {
    // Cleared before the read, so after a failure the profile is empty and does not keep old
    // values.
    m_sections.clear();
    std::string bytes;
    if (!ReadWholeFile(m_path, bytes)) return false;
    std::string text;
    // Only a byte order mark makes the file UTF-8; without one it is taken as GBK, the encoding
    // Save() writes.
    const bool utf8 = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8)
        text = bytes.substr(3);
    else
        text = GbkToUtf8(bytes);
    // The file is written back in GBK: a name of a UTF-8 file is taken as that
    // will store it, so a later write cannot rename a section or key (a broken
    // sequence becomes '?' and might then meet another name).
    auto asStored = [utf8](std::string name) { return utf8 ? GbkToUtf8(Utf8ToGbk(name)) : name; };

    // Points into m_sections, whose elements may move when it grows; it is therefore set again
    // after each push_back.
    Section* cur = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = Trim(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        start = nl == std::string::npos ? text.size() : nl + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // For "[Main]" close is 5, so 4 characters are taken from position 1. Without a ']'
            // the rest of the line is the name.
            std::string name = asStored(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            cur = nullptr;
            // A section header that appears again continues the earlier section, so its new keys
            // join the existing ones.
            for (Section& s : m_sections)
                if (SameIgnoringCase(s.name, name)) cur = &s;
            if (!cur) {
                m_sections.push_back({name, {}});
                cur = &m_sections.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (!cur || eq == std::string::npos) continue;  // not a key: ignored, as Windows does
        std::string key = asStored(Trim(line.substr(0, eq)));
        std::string value = Trim(line.substr(eq + 1));
        // One pair of matching quotes is removed. The size test keeps a value that is a single
        // quote character from being taken as both ends of a pair.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        if (key.empty()) continue;
        bool found = false;
        for (Entry& e : cur->entries)
            if (SameIgnoringCase(e.key, key)) found = true;  // the first one counts
        if (!found) cur->entries.push_back({key, value});
    }
    return true;
}

// The pointer refers to the stored entry and is valid only until the sections are reloaded or
// changed.
const std::string* Profile::Find(const std::string& section, const std::string& key) const {
    for (const Section& s : m_sections) {
        if (!SameIgnoringCase(s.name, section)) continue;
        for (const Entry& e : s.entries)
            if (SameIgnoringCase(e.key, key)) return &e.value;
    }
    return nullptr;
}

bool Profile::HasKey(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

std::string Profile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
    const std::string* v = Find(section, key);
    return v ? *v : def;
}

int Profile::GetInt(const std::string& section, const std::string& key, int def) const {
    const std::string* v = Find(section, key);
    if (!v) return def;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    // Leading digits count ("12 mm" is 12); no number at all, or one out of
    // range, gives the default rather than a made-up value.
    if (end == v->c_str() || errno == ERANGE || n < INT_MIN || n > INT_MAX) return def;
    return int(n);
}

double Profile::GetFloat(const std::string& section, const std::string& key, double def) const {
    const std::string* v = Find(section, key);
    if (!v) return def;
    double d = 0;
    // A leading number is enough, as in GetInt(): "2.5 mm" gives 2.5. The decimal sign is '.', so
    // "2,5" gives 2.
    if (ScanC(v->c_str(), "%lf", &d) != 1) return def;
    return d;
}

bool Profile::Set(const std::string& section, const std::string& key, const std::string& value) {
    // Start from what is on disk now, so keys written by another program are
    // kept; a file that exists but cannot be read is not overwritten.
    if (!Reload()) {
        struct stat st;
        // Reload() has already emptied m_sections; saving now would leave a file with this one key
        // in place of all the others.
        if (::stat(m_path.c_str(), &st) == 0) return false;
    }
    Section* sec = nullptr;
    for (Section& s : m_sections)
        if (SameIgnoringCase(s.name, section)) sec = &s;
    if (!sec) {
        m_sections.push_back({section, {}});
        // Taken after the push_back, which may have moved the sections.
        sec = &m_sections.back();
    }
    Entry* entry = nullptr;
    for (Entry& e : sec->entries)
        if (SameIgnoringCase(e.key, key)) entry = &e;
    if (entry)
        entry->value = value;
    else
        sec->entries.push_back({key, value});
    // The new value is already in memory, so when saving fails the getters return it although the
    // disk does not have it.
    return Save();
}

bool Profile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    return Set(section, key, value);
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
    return Set(section, key, std::to_string(value));
}

bool Profile::WriteFloat(const std::string& section, const std::string& key, double value, const char* fmt) {
    // "%g" keeps six significant digits: 1234567 is stored as 1.23457e+06. Pass a format where
    // more are needed.
    return Set(section, key, FormatC(fmt ? fmt : "%g", value));
}

std::vector<std::string> Profile::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& s : m_sections) names.push_back(s.name);
    return names;
}

bool Profile::DeleteSection(const std::string& section) {
    if (!Reload()) {
        struct stat st;
        return ::stat(m_path.c_str(), &st) != 0;  // no file: nothing to remove
    }
    const size_t before = m_sections.size();
    std::erase_if(m_sections, [&](const Section& s) { return SameIgnoringCase(s.name, section); });
    // When no section matched, the file is left untouched and the call still succeeds.
    return m_sections.size() == before || Save();
}

// Writes only what Reload() keeps: comments, lines without '=' and repeated keys are not in
// m_sections and so vanish from the file with the first save.
bool Profile::Save() const {
    std::string text;
    for (const Section& s : m_sections) {
        if (!text.empty()) text += "\r\n";
        text += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries) text += e.key + "=" + e.value + "\r\n";
    }
    // The temporary file is made beside the target, so the folder has to exist before the write.
    if (!MakeParentDirs(m_path)) return false;
    return WriteFileAtomic(m_path, Utf8ToGbk(text));
}

}  // namespace platform
