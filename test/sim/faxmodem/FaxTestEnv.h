#pragma once
// Surroundings of a fax engine test: a temporary folder for page files and
// logs, and the ports profile that maps COM1 to COM4 onto simulated modems.
#include <string>

namespace faxsim {

class FaxTestEnv {
public:
    FaxTestEnv();
    ~FaxTestEnv();
    FaxTestEnv(const FaxTestEnv&) = delete;
    FaxTestEnv& operator=(const FaxTestEnv&) = delete;

    void MapPort(int com, const std::string& devicePath);
    std::string File(const std::string& name) const { return m_dir + name; }
    static std::string ReadFile(const std::string& path);

private:
    std::string m_dir, m_ini;
};

}  // namespace faxsim
