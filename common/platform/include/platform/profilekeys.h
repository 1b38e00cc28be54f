#pragma once
// One key table for a settings struct, used both to load and to save it, so a
// key, its member and its format are written once:
//
//   const platform::ProfileKey<ZjSettings> kKeys[] = {
//       {"COM", &ZjSettings::port}, {"SetVol", &ZjSettings::volts, "%f"}, ...};
//   platform::LoadKeys(profile, "ZJ", kKeys, s, ZjSettings{});  // absent keys: the defaults
//   platform::SaveKeys(profile, "ZJ", kKeys, s);                // in table order
#include <span>
#include <string>
#include <variant>

#include "platform/profile.h"

namespace platform {

template <class S>
struct ProfileKey {
    const char* key;
    std::variant<int S::*, float S::*, std::string S::*> member;
    const char* floatFormat = "%g";  // how a float is written as text
};

// Reads every key of the table into s; a key the profile lacks takes the
// value `defaults` has.
template <class S>
void LoadKeys(const Profile& p, const char* section, std::span<const ProfileKey<S>> keys, S& s, const S& defaults) {
    for (const ProfileKey<S>& k : keys) {
        if (auto m = std::get_if<int S::*>(&k.member)) {
            s.**m = p.GetInt(section, k.key, defaults.**m);
        } else if (auto f = std::get_if<float S::*>(&k.member)) {
            s.**f = static_cast<float>(p.GetFloat(section, k.key, defaults.**f));
        } else if (auto t = std::get_if<std::string S::*>(&k.member)) {
            s.**t = p.GetString(section, k.key, defaults.**t);
        }
    }
}

// Writes every key of the table, in table order; false when a write failed.
template <class S>
bool SaveKeys(Profile& p, const char* section, std::span<const ProfileKey<S>> keys, const S& s) {
    bool ok = true;
    for (const ProfileKey<S>& k : keys) {
        if (auto m = std::get_if<int S::*>(&k.member)) {
            ok = p.WriteInt(section, k.key, s.**m) && ok;
        } else if (auto f = std::get_if<float S::*>(&k.member)) {
            ok = p.WriteFloat(section, k.key, s.**f, k.floatFormat) && ok;
        } else if (auto t = std::get_if<std::string S::*>(&k.member)) {
            ok = p.WriteString(section, k.key, s.**t) && ok;
        }
    }
    return ok;
}

}  // namespace platform
