#pragma once
// The main form's stored values: section "RVZConsoleView" of the program's
// profile, one key a member (named as the member), switches and indexes as
// integers, numbers as "%g" text. The stored preset name is read but not
// used: the form starts with no preset chosen.
#include <string>

#include "rvzconsole/Parameter.h"

namespace platform {
class Profile;
}

namespace rvzconsole {

inline constexpr const char* kViewSection = "RVZConsoleView";

struct ViewSettings {
    Parameter form = Defaults();
    std::string m_strSettingsName;

    static Parameter Defaults();
    void Load(const platform::Profile& profile);
    bool Save(platform::Profile& profile) const;
};

}  // namespace rvzconsole
