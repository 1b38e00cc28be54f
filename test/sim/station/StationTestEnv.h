#pragma once
// Test surroundings of the station drivers: a temporary configuration folder,
// "COMn" names mapped onto simulator pseudo-terminals, a recording message sink
// and the language and demo flags. Numbers are formatted under a decimal-comma
// locale, so a stray use of the user's locale shows.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class StationTestEnv {
public:
    StationTestEnv();
    ~StationTestEnv();
    // Makes "COMn" open the given device path.
    void MapPort(const std::string& com, const std::string& path);
    std::vector<std::string> Messages();
    void ClearMessages();
    const std::string& Dir() const { return m_dir; }  // with a trailing '/'

    std::atomic<bool> demo{false};
    int english = 1;

private:
    std::string m_dir, m_portsIni;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

}  // namespace sim
