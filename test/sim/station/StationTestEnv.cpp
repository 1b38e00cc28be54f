/*
 * Sets up process-wide state for a station test and undoes the hooks afterwards. The constructor
 * creates the folder, points the port profile into it, then installs the message sink and the
 * flags; the sink fills the list that Messages copies under the mutex.
 */
#include "StationTestEnv.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "Serial.h"
#include "Supplies.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace sim {

StationTestEnv::StationTestEnv() {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    char tmpl[] = "/tmp/station_test_XXXXXX";
    // mkdtemp replaces the X's in place, so this must be a writable array.
    m_dir = std::string(::mkdtemp(tmpl)) + "/";
    ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    m_portsIni = m_dir + "ports.ini";
    Serial::SetPortsProfile(m_portsIni);
    platform::SetMessageSink([this](const platform::Message& m) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(m.text);
        return static_cast<int>(platform::kIdOk);
    });
    StationBindFlags(&demo, &english);
}

StationTestEnv::~StationTestEnv() {
    // The flags and the sink refer to members of this object, so they are detached before it goes
    // away.
    StationBindFlags(nullptr, nullptr);
    platform::SetMessageSink(nullptr);
    Serial::SetPortsProfile("");
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void StationTestEnv::MapPort(const std::string& com, const std::string& path) {
    platform::Profile p(m_portsIni);
    p.WriteString("Ports", com, path);
}

std::vector<std::string> StationTestEnv::Messages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

void StationTestEnv::ClearMessages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

}  // namespace sim
