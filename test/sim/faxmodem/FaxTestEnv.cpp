/*
 * Makes a fresh temporary folder, points the serial layer at a ports profile inside it for the
 * object's lifetime, and resets that path before deleting the folder.
 */
#include "FaxTestEnv.h"

#include "Serial.h"
#include "platform/profile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace faxsim {

FaxTestEnv::FaxTestEnv() {
    char tmpl[] = "/tmp/orva_fax_XXXXXX";
    m_dir = std::string(::mkdtemp(tmpl)) + "/";
    m_ini = m_dir + "ports.ini";
    Serial::SetPortsProfile(m_ini);
}

FaxTestEnv::~FaxTestEnv() {
    Serial::SetPortsProfile("");
    // A file system failure lands in ec instead of being thrown from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void FaxTestEnv::MapPort(int com, const std::string& devicePath) {
    platform::Profile p(m_ini);
    p.WriteString("Ports", "COM" + std::to_string(com), devicePath);
}

std::string FaxTestEnv::ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace faxsim
