/*
 * Turns passwords into salted PBKDF2 records, checks entered text against such records and keeps
 * them in a key=value file. PasswordStore holds the user's entries apart from the shipped
 * defaults, so a lookup can fall back to the defaults while a save writes only the user's own.
 * LibraryPasswords copies two records out of a temporary store and checks against these copies
 * until the next Load or ChangeOperator. A store has to be loaded before Set, because saving
 * rewrites the whole file from the entries in memory.
 */
#include "password_store.h"

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/appdir.h"
#include "platform/atomicfile.h"
#include "platform/profile.h"

namespace secret {

namespace {
constexpr size_t kSaltBytes = 16;
// New records get 16 salt bytes; the wider limit admits records made elsewhere with a longer salt.
constexpr size_t kMaxSaltBytes = 64;
constexpr size_t kHashBytes = 32;
constexpr const char* kDefaultsFile = "passwords.default";
constexpr std::string_view kScheme = "pbkdf2-sha256$";

std::string ToHex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Takes digits of either case. An empty text succeeds with no bytes, so callers that need data
// check the size themselves; after a false result the output may hold the bytes decoded before the
// bad digit.
bool FromHex(std::string_view hex, std::vector<uint8_t>* out) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// The output must have room for kHashBytes bytes.
bool Derive(std::string_view password, const std::vector<uint8_t>& salt, unsigned iterations, uint8_t* out) {
    return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), int(iterations),
                             EVP_sha256(), int(kHashBytes), out) == 1;
}

// Reads "key=value" lines; blank lines and '#' comments are skipped, and a key
// given twice takes its later value.
bool ReadEntries(const std::string& path, std::map<std::string, std::string>* entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the '\r' of a CRLF file in place; kept, it would end up in the hash text
        // and make FromHex refuse the record.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". Spaces are not
        // trimmed and count as part of the key or value.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        (*entries)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

// The folder of the executable or library this code is linked into, with a
// trailing '/'; empty when the loader cannot tell.
std::string OwnFolder() {
    // The loader is asked which module contains this very function, which gives the library's path
    // when the code is linked into one. A path that isn't absolute is turned down below, since it
    // would depend on the working directory.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname) return {};
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    if (file.empty() || file[0] != '/' || slash == std::string::npos) return {};
    return file.substr(0, slash + 1);
}
}  // namespace

std::string MakeRecord(std::string_view password, unsigned iterations) {
    std::vector<uint8_t> salt(kSaltBytes);
    uint8_t hash[kHashBytes];
    // The same iteration limits as in VerifyRecord, so no record is made that would later be
    // refused.
    if (iterations == 0 || iterations > kMaxRecordIterations || RAND_bytes(salt.data(), int(salt.size())) != 1 ||
        !Derive(password, salt, iterations, hash))
        return {};
    return std::string(kScheme) + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(hash, kHashBytes);
}

bool VerifyRecord(std::string_view password, std::string_view record) {
    if (record.substr(0, kScheme.size()) != kScheme) return false;
    record.remove_prefix(kScheme.size());
    // With the scheme removed, a record of 600000 iterations and a 16-byte salt has its separators
    // at a = 6 and b = 39, with the 32 salt digits between them.
    size_t a = record.find('$');
    if (a == std::string_view::npos) return false;
    size_t b = record.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    std::string_view iterText = record.substr(0, a);
    // Nine digits give at most 999999999, which fits an unsigned, so the sum below can't overflow
    // before the limit is tested.
    if (iterText.empty() || iterText.size() > 9) return false;
    unsigned iterations = 0;
    for (char c : iterText) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + unsigned(c - '0');
    }
    if (iterations == 0 || iterations > kMaxRecordIterations) return false;
    std::vector<uint8_t> salt, want;
    // The hash part runs to the end of the record, so a further '$' or trailing text fails as a
    // hex digit or by the length.
    if (!FromHex(record.substr(a + 1, b - a - 1), &salt) || !FromHex(record.substr(b + 1), &want) ||
        want.size() != kHashBytes || salt.empty() || salt.size() > kMaxSaltBytes)
        return false;
    uint8_t got[kHashBytes];
    return Derive(password, salt, iterations, got) && CRYPTO_memcmp(got, want.data(), kHashBytes) == 0;
}

// The narrow character set also protects the file format: a name with '=' or a line break would
// not read back as the same key.
bool IsPasswordKey(std::string_view key) {
    if (key == "Master" || key == "DefaultOperator") return true;
    const std::string_view prefix = "Operator.";
    if (key.substr(0, prefix.size()) != prefix || key.size() == prefix.size()) return false;
    for (char c : key.substr(prefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string PasswordStore::DefaultPath() { return platform::ConfigHome() + "/orvalux-passwords.conf"; }

std::vector<std::string> PasswordStore::DefaultFiles() {
    std::vector<std::string> files;
    std::string own = OwnFolder();
    if (!own.empty()) files.push_back(own + kDefaultsFile);
    std::string program = platform::ProgramDir() + kDefaultsFile;
    // When both folders are the same, the file is listed once.
    if (files.empty() || files.front() != program) files.push_back(program);
    return files;
}

PasswordStore::PasswordStore(std::string path, std::vector<std::string> defaultFiles)
    : m_path(std::move(path)), m_defaultFiles(std::move(defaultFiles)) {}

bool PasswordStore::Load() {
    m_entries.clear();
    m_defaults.clear();
    for (const std::string& file : m_defaultFiles) {
        // Each file is read into a map of its own because ReadEntries overwrites existing keys;
        // read straight into m_defaults, a later file would win.
        std::map<std::string, std::string> shipped;
        ReadEntries(file, &shipped);
        m_defaults.insert(shipped.begin(), shipped.end());  // an earlier file keeps its keys
    }
    // Only the user's file decides the result; a defaults file that can't be read just adds no
    // entries.
    return ReadEntries(m_path, &m_entries);
}

std::string PasswordStore::Find(const std::string& key) const {
    auto it = m_entries.find(key);
    if (it != m_entries.end()) return it->second;
    it = m_defaults.find(key);
    return it != m_defaults.end() ? it->second : std::string();
}

// The library's own key is looked up in the user's entries alone, and an entry found there wins
// even when its value is empty. DefaultOperator may come from either source.
std::string PasswordStore::OperatorRecord(const std::string& library) const {
    auto it = m_entries.find("Operator." + library);
    if (it != m_entries.end()) return it->second;
    return Find("DefaultOperator");
}

std::string PasswordStore::MasterRecord() const { return Find("Master"); }

bool PasswordStore::Set(const std::string& key, std::string_view password) {
    if (!IsPasswordKey(key)) return false;
    std::string record = MakeRecord(password);
    if (record.empty()) return false;
    // The entry changes before the file is written, so after a failed save the store still hands
    // out the new record; ChangeOperator relies on this.
    m_entries[key] = std::move(record);
    return Save();
}

// The file is rebuilt from the map: keys come out sorted, and comment lines of the previous file
// give way to this one header.
bool PasswordStore::Save() const {
    std::string text =
        "# Orvalux passwords: salted PBKDF2-HMAC-SHA-256 hashes (pbkdf2-sha256$iterations$salt$hash), never the "
        "passwords themselves.\n";
    for (auto& [k, v] : m_entries) text += k + "=" + v + "\n";
    // For a path without '/', rfind gives npos, adding 1 wraps to 0, and the empty folder skips
    // mkdir. Only the last folder level is created.
    std::string dir = m_path.substr(0, m_path.rfind('/') + 1);
    if (!dir.empty()) ::mkdir(dir.c_str(), 0700);  // a missing config folder is the user's alone
    // A new file is readable by its user only; a file that exists (a shipped
    // defaults file, say) keeps the permissions it was given.
    struct stat st {};
    // The mask drops the file type from st_mode and keeps the permission bits.
    unsigned mode = ::stat(m_path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0600u;
    return platform::WriteFileAtomic(m_path, text, mode);
}

void LibraryPasswords::Load(const std::string& path, std::vector<std::string> defaultFiles) {
    m_path = path;
    m_defaultFiles = std::move(defaultFiles);
    PasswordStore store(path, m_defaultFiles);
    // The result is not needed: without a user's file the records come from the defaults, and a
    // record found nowhere is empty and matches nothing.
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
    // The file is read afresh, so entries written by others since Load survive the save. An empty
    // m_path means Load has not set one, and the default locations are used.
    PasswordStore store(m_path.empty() ? PasswordStore::DefaultPath() : m_path,
                        m_path.empty() ? PasswordStore::DefaultFiles() : m_defaultFiles);
    // A file that doesn't exist passes this test, and the save below creates it.
    if (!store.Load() && ::access(store.Path().c_str(), F_OK) == 0) {
        // A file that exists but cannot be read is not overwritten: its other
        // settings would be lost. The new password holds for this session.
        m_operator = MakeRecord(password);
        return false;
    }
    bool ok = store.SetOperator(m_library, password);
    // Taken from the store whether or not the write succeeded. If no record could be made, this
    // gives back the one in the file or the defaults.
    m_operator = store.OperatorRecord(m_library);
    return ok;
}

}  // namespace secret
