#pragma once
// One table of profile keys for a settings struct, used both to load and to
// save it: each key names an int, float or text member. Floats are stored as
// text ("%f" unless the table's user says otherwise), as the programs did.
#include <string>
#include <type_traits>
#include <variant>

#include "platform/profile.h"
#include "platform/textfile.h"

namespace platform {

template <class S>
struct ProfileKey {
    const char* key;
    std::variant<int S::*, float S::*, std::string S::*> field;
};

// Each key into its member; a key that is missing keeps the member's value.
template <class S, size_t N>
void LoadKeys(const Profile& p, const char* section, const ProfileKey<S> (&keys)[N], S& s) {
    for (const ProfileKey<S>& k : keys)
        std::visit(
            [&](auto member) {
                auto& v = s.*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) v = p.GetInt(section, k.key, v);
                else if constexpr (std::is_same_v<T, float>) v = static_cast<float>(p.GetFloat(section, k.key, v));
                else v = p.GetString(section, k.key, v);
            },
            k.field);
}

// Every key from its member; false when a write failed.
template <class S, size_t N>
bool SaveKeys(Profile& p, const char* section, const ProfileKey<S> (&keys)[N], const S& s,
              const char* floatFormat = "%f") {
    bool ok = true;
    for (const ProfileKey<S>& k : keys)
        std::visit(
            [&](auto member) {
                const auto& v = s.*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) ok = p.WriteInt(section, k.key, v) && ok;
                else if constexpr (std::is_same_v<T, float>)
                    ok = p.WriteString(section, k.key, FormatC(floatFormat, v)) && ok;
                else ok = p.WriteString(section, k.key, v) && ok;
            },
            k.field);
    return ok;
}

}  // namespace platform
