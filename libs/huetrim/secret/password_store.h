#pragma once
// Operator and master passwords of the libraries, kept only as salted hashes
// (PBKDF2-HMAC-SHA-256 of OpenSSL's libcrypto) in
// "$XDG_CONFIG_HOME/orvalux-passwords.conf", a file only its user can read.
// Each line is "key=pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>":
//   DefaultOperator  the operator password of a library that has none of its own
//   Master           accepted wherever an operator password is
//   Operator.<Lib>   a library's own operator password, written when changed
// A key missing from the user's file is looked up in the shipped defaults,
// "passwords.default" (same format): first beside the library that holds this
// code, then in the program directory. A key found nowhere matches no
// password; no password is built into the code.
// Every record carries its own iteration count, so records made with an older
// count keep verifying; a password set again gets a record of today's count.
// The program directory's "orva_set_password" writes a line; so can any tool
// that knows PBKDF2 (for instance Python's hashlib).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace secret {

// Iterations of a new record, and the most a record may ask for: a count above
// it would stall every check for minutes, so such a record is malformed.
constexpr unsigned kRecordIterations = 600000;
constexpr unsigned kMaxRecordIterations = 5000000;

// A new record with a fresh random salt; empty when no random salt can be had.
std::string MakeRecord(std::string_view password, unsigned iterations = kRecordIterations);
// True when the password matches the record; the hashes are compared in
// constant time. A malformed record matches nothing.
bool VerifyRecord(std::string_view password, std::string_view record);
// "Master", "DefaultOperator" or "Operator.<name>" with a name of letters,
// digits and '_': the keys a password file holds.
bool IsPasswordKey(std::string_view key);

class PasswordStore {
public:
    static std::string DefaultPath();
    // The shipped defaults files, in the order they are searched.
    static std::vector<std::string> DefaultFiles();
    explicit PasswordStore(std::string path = DefaultPath(), std::vector<std::string> defaultFiles = DefaultFiles());

    // Reads the user's file and the defaults files; false (and no entries of
    // the user's own) when the user's file cannot be read.
    bool Load();
    // The record of a library's operator password: its own entry in the user's
    // file, else the DefaultOperator setting; empty (matching nothing) when
    // that setting is found nowhere.
    std::string OperatorRecord(const std::string& library) const;
    std::string MasterRecord() const;
    // Replaces one password (a key of IsPasswordKey) and writes the file
    // through a temporary file and a rename: a new file only its user can read,
    // an existing one with its own permissions. False when the key is not one
    // of a password file or the file cannot be written.
    bool Set(const std::string& key, std::string_view password);
    bool SetOperator(const std::string& library, std::string_view password) {
        return Set("Operator." + library, password);
    }
    const std::string& Path() const { return m_path; }

private:
    bool Save() const;  // writes the user's entries only, never the defaults
    std::string Find(const std::string& key) const;
    std::string m_path;
    std::vector<std::string> m_defaultFiles;
    std::map<std::string, std::string> m_entries, m_defaults;
};

// An operator password and the master password as one library holds them.
class LibraryPasswords {
public:
    explicit LibraryPasswords(std::string library) : m_library(std::move(library)) {}
    // Reads the operator and master records from the store.
    void Load(const std::string& path = PasswordStore::DefaultPath(),
              std::vector<std::string> defaultFiles = PasswordStore::DefaultFiles());
    // Accepted when the text is the master or the operator password.
    bool Check(std::string_view entered) const;
    bool IsOperator(std::string_view entered) const { return VerifyRecord(entered, m_operator); }
    // The operator password takes the new value; false when the file could not be written
    // (the new password then holds for this session only).
    bool ChangeOperator(std::string_view password);

private:
    std::string m_library, m_path, m_operator, m_master;
    std::vector<std::string> m_defaultFiles;
};

}  // namespace secret
