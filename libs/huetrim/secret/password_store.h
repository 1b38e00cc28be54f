#pragma once
// Operator and master passwords of the libraries, kept only as salted hashes
// (PBKDF2-HMAC-SHA-256) in "$XDG_CONFIG_HOME/orvalux-passwords.conf", a file
// only its user can read. Each line is "key=pbkdf2-sha256$<iterations>$<salt
// hex>$<hash hex>"; a missing key falls back to its default value:
//   DefaultOperator  the operator password of a library that has none of its own
//   Master           accepted wherever an operator password is
//   Operator.<Lib>   a library's own operator password, written when changed
// Any tool that knows PBKDF2 (for instance Python's hashlib) can write a line.
#include <map>
#include <string>
#include <string_view>

namespace secret {

// A new record with a fresh random salt.
std::string MakeRecord(std::string_view password);
// True when the password matches the record; the hashes are compared in
// constant time. A malformed record matches nothing.
bool VerifyRecord(std::string_view password, std::string_view record);

class PasswordStore {
public:
    static std::string DefaultPath();
    explicit PasswordStore(std::string path = DefaultPath());

    // Reads the file; false (and no entries) when it cannot be read.
    bool Load();
    // The record of a library's operator password: its own entry, else the
    // DefaultOperator setting, else that setting's default value.
    std::string OperatorRecord(const std::string& library) const;
    std::string MasterRecord() const;
    // Replaces a library's operator password and writes the file (mode 0600,
    // through a temporary file and a rename); false when it cannot be written.
    bool SetOperator(const std::string& library, std::string_view password);
    const std::string& Path() const { return m_path; }

private:
    bool Save() const;
    std::string m_path;
    std::map<std::string, std::string> m_entries;
};

// An operator password and the master password as one library holds them.
class LibraryPasswords {
public:
    explicit LibraryPasswords(std::string library) : m_library(std::move(library)) {}
    // Reads the operator and master records from the store.
    void Load(const std::string& path = PasswordStore::DefaultPath());
    // Accepted when the text is the master or the operator password.
    bool Check(std::string_view entered) const;
    bool IsOperator(std::string_view entered) const { return VerifyRecord(entered, m_operator); }
    // The operator password takes the new value; false when the file could not be written
    // (the new password then holds for this session only).
    bool ChangeOperator(std::string_view password);

private:
    std::string m_library, m_path, m_operator, m_master;
};

}  // namespace secret
