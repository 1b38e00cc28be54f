#pragma once
// A private copy of the shipped data files of the built program directory
// (no program, no library), made once per test process and removed at its
// end. Loaders that write beside what they read (the colour standards write
// "SUV_2.tab", the wavelength scale "temp.wl") write into the copy, never into
// the build's folder, which other test processes read and copy meanwhile.
// Needs ORVA_APPDIR (every test registered with orva_add_test has it).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

namespace detail {

inline bool CopyProgramFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return false;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path src = it->path();
        const std::string name = src.filename().string();
        std::error_code e2;
        const fs::file_status st = fs::status(src, e2);
        if (e2) continue;  // gone since it was listed
        if (fs::is_directory(st)) {
            if (!CopyProgramFiles(src, to / name)) return false;
            continue;
        }
        const bool program = (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
        if (program || name.find(".so") != std::string::npos || name.find(".tmp") != std::string::npos) continue;
        if (!fs::copy_file(src, to / name, fs::copy_options::overwrite_existing, e2) && fs::exists(src)) return false;
    }
    return !ec;
}

class ProgramDataCopy {
public:
    ProgramDataCopy() : m_owner(::getpid()) {
        char tmpl[] = "/tmp/orva_appdata_XXXXXX";
        if (const char* p = ::mkdtemp(tmpl)) {
            m_dir = std::string(p) + "/";
            if (!CopyProgramFiles(ORVA_APPDIR, m_dir)) m_dir.clear();
        }
    }
    ~ProgramDataCopy() {
        // A forked child that ends normally must not take the parent's copy away.
        if (m_dir.empty() || ::getpid() != m_owner) return;
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    ProgramDataCopy(const ProgramDataCopy&) = delete;
    ProgramDataCopy& operator=(const ProgramDataCopy&) = delete;
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    pid_t m_owner;
};

}  // namespace detail

// The copy's folder with a trailing '/'; "" when it could not be made.
inline const std::string& ProgramData() {
    static detail::ProgramDataCopy copy;
    return copy.Dir();
}

}  // namespace testsupport
