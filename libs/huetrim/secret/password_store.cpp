#include "password_store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/appdir.h"
#include "platform/atomicfile.h"
#include "platform/profile.h"
#include "sha256.h"

namespace secret {

namespace {
constexpr uint32_t kIterations = 10000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr const char* kDefaultsFile = "passwords.default";

bool RandomBytes(uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = getrandom(p, n, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= size_t(r);
    }
    return true;
}

std::string Record(std::string_view password, const std::vector<uint8_t>& salt, uint32_t iterations) {
    std::string_view s(reinterpret_cast<const char*>(salt.data()), salt.size());
    std::vector<uint8_t> h = Pbkdf2HmacSha256(password, s, iterations, kHashBytes);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(h.data(), h.size());
}

// Reads "key=value" lines; blank lines and '#' comments are skipped, and a key
// given twice takes its later value.
bool ReadEntries(const std::string& path, std::map<std::string, std::string>* entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        (*entries)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

// The folder of the executable or library this code is linked into, with a
// trailing '/'; empty when the loader cannot tell.
std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname) return {};
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    if (file.empty() || file[0] != '/' || slash == std::string::npos) return {};
    return file.substr(0, slash + 1);
}
}  // namespace

std::string MakeRecord(std::string_view password) {
    std::vector<uint8_t> salt(kSaltBytes);
    if (!RandomBytes(salt.data(), salt.size())) {
        // getrandom does not fail on Linux once the pool is ready; fall back to /dev/urandom.
        std::ifstream in("/dev/urandom", std::ios::binary);
        in.read(reinterpret_cast<char*>(salt.data()), std::streamsize(salt.size()));
    }
    return Record(password, salt, kIterations);
}

bool VerifyRecord(std::string_view password, std::string_view record) {
    const std::string_view prefix = "pbkdf2-sha256$";
    if (record.substr(0, prefix.size()) != prefix) return false;
    record.remove_prefix(prefix.size());
    size_t a = record.find('$');
    if (a == std::string_view::npos) return false;
    size_t b = record.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    std::string_view iterText = record.substr(0, a);
    if (iterText.empty() || iterText.size() > 7) return false;
    uint32_t iterations = 0;
    for (char c : iterText) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + uint32_t(c - '0');
    }
    if (iterations == 0) return false;
    std::vector<uint8_t> salt, want;
    if (!FromHex(record.substr(a + 1, b - a - 1), &salt) || !FromHex(record.substr(b + 1), &want) ||
        want.size() != kHashBytes || salt.empty())
        return false;
    std::string_view s(reinterpret_cast<const char*>(salt.data()), salt.size());
    std::vector<uint8_t> got = Pbkdf2HmacSha256(password, s, iterations, kHashBytes);
    return EqualConstantTime(got.data(), want.data(), kHashBytes);
}

std::string PasswordStore::DefaultPath() { return platform::ConfigHome() + "/orvalux-passwords.conf"; }

std::vector<std::string> PasswordStore::DefaultFiles() {
    std::vector<std::string> files;
    std::string own = OwnFolder();
    if (!own.empty()) files.push_back(own + kDefaultsFile);
    std::string program = platform::ProgramDir() + kDefaultsFile;
    if (files.empty() || files.front() != program) files.push_back(program);
    return files;
}

PasswordStore::PasswordStore(std::string path, std::vector<std::string> defaultFiles)
    : m_path(std::move(path)), m_defaultFiles(std::move(defaultFiles)) {}

bool PasswordStore::Load() {
    m_entries.clear();
    m_defaults.clear();
    for (const std::string& file : m_defaultFiles) {
        std::map<std::string, std::string> shipped;
        ReadEntries(file, &shipped);
        m_defaults.insert(shipped.begin(), shipped.end());  // an earlier file keeps its keys
    }
    return ReadEntries(m_path, &m_entries);
}

std::string PasswordStore::Find(const std::string& key) const {
    auto it = m_entries.find(key);
    if (it != m_entries.end()) return it->second;
    it = m_defaults.find(key);
    return it != m_defaults.end() ? it->second : std::string();
}

std::string PasswordStore::OperatorRecord(const std::string& library) const {
    auto it = m_entries.find("Operator." + library);
    if (it != m_entries.end()) return it->second;
    return Find("DefaultOperator");
}

std::string PasswordStore::MasterRecord() const { return Find("Master"); }

bool PasswordStore::SetOperator(const std::string& library, std::string_view password) {
    m_entries["Operator." + library] = MakeRecord(password);
    return Save();
}

bool PasswordStore::Save() const {
    std::string text =
        "# Orvalux passwords: salted PBKDF2-HMAC-SHA-256 hashes (pbkdf2-sha256$iterations$salt$hash), never the "
        "passwords themselves.\n";
    for (auto& [k, v] : m_entries) text += k + "=" + v + "\n";
    std::string dir = m_path.substr(0, m_path.rfind('/') + 1);
    if (!dir.empty()) ::mkdir(dir.c_str(), 0700);  // a missing config folder is the user's alone
    return platform::WriteFileAtomic(m_path, text, 0600);  // readable by its user only
}

void LibraryPasswords::Load(const std::string& path, std::vector<std::string> defaultFiles) {
    m_path = path;
    m_defaultFiles = std::move(defaultFiles);
    PasswordStore store(path, m_defaultFiles);
    store.Load();
    m_operator = store.OperatorRecord(m_library);
    m_master = store.MasterRecord();
}

bool LibraryPasswords::Check(std::string_view entered) const {
    // Both are always computed, so the time taken tells nothing about which matched.
    bool master = VerifyRecord(entered, m_master);
    bool op = VerifyRecord(entered, m_operator);
    return master || op;
}

bool LibraryPasswords::ChangeOperator(std::string_view password) {
    PasswordStore store(m_path.empty() ? PasswordStore::DefaultPath() : m_path,
                        m_path.empty() ? PasswordStore::DefaultFiles() : m_defaultFiles);
    if (!store.Load() && ::access(store.Path().c_str(), F_OK) == 0) {
        // A file that exists but cannot be read is not overwritten: its other
        // settings would be lost. The new password holds for this session.
        m_operator = MakeRecord(password);
        return false;
    }
    bool ok = store.SetOperator(m_library, password);
    m_operator = store.OperatorRecord(m_library);
    return ok;
}

}  // namespace secret
