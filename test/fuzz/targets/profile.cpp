// The INI profile that stands for the registry and the programs' INI files.
// Input: the file, then a section, a key and a value to write, and another
// section and key. A key written reads back as written; another key keeps
// its value as the file's code page holds it.
#include "FuzzSupport.h"
#include "platform/codepage.h"
#include "platform/profile.h"

namespace {

using fuzz::Input;

// Names and values the profile's format can carry: printable ASCII without
// the format's own marks, no space at either end.
bool Plain(std::string_view s, bool name) {
    if (s.empty()) return !name;
    if (s.front() == ' ' || s.back() == ' ') return false;
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7F) return false;
        if (name && (c == '[' || c == ']' || c == '=' || c == ';')) return false;
    }
    return true;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void RunProfile(Input in) {
    auto parts = fuzz::SplitParts(in, 6);
    const std::string path = fuzz::WriteScratch("config/Fuzz.ini", parts[0]);
    const std::string section(parts[1]), key(parts[2]), value(parts[3]), other(parts[4]), otherKey(parts[5]);
    platform::Profile p(path);
    (void)p.GetInt(section, key, 3);
    (void)p.GetFloat(section, key, 2.5);
    const std::string kept = p.GetString(other, otherKey, "\x01");
    if (!Plain(section, true) || !Plain(key, true) || !Plain(value, false) || !Plain(other, true) ||
        !Plain(otherKey, true))
        return;
    if (!p.WriteString(section, key, value)) return;
    platform::Profile back(path);
    fuzz::Check(back.GetString(section, key, "\x01") == value, "a key written does not read back");
    // The profile is written in GBK: a value of another key that GBK cannot
    // carry (in a file marked as UTF-8) comes back as the conversion gives it.
    const std::string stored = platform::GbkToUtf8(platform::Utf8ToGbk(kept));
    if (!(SameName(section, other) && SameName(key, otherKey)))
        fuzz::Check(back.GetString(other, otherKey, "\x01") == stored, "writing one key changed another");
}

std::vector<fuzz::Reader> Table() {
    return {
        {"profile", RunProfile,
         [](fuzz::SeedSink& s) {
             s.Add("basic", fuzz::JoinParts({"[Ports]\r\nCOM1=/dev/ttyUSB0\r\n[Vesmar SETUP]\r\nBIN=2\r\nWL=3.5\r\n",
                                             "Ports", "COM2", "/dev/ttyS9", "Vesmar SETUP", "BIN"}));
             s.AddSourceFile("data/codes.ini");
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
