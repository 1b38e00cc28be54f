#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "password_store.h"
#include "platform/appdir.h"

namespace fs = std::filesystem;
using namespace secret;

namespace {
// Points the program directory somewhere for one test and puts it back.
struct ProgramDirAs {
    explicit ProgramDirAs(const std::string& dir) : old(platform::ProgramDir()) { platform::SetProgramDir(dir); }
    ~ProgramDirAs() { platform::SetProgramDir(old); }
    std::string old;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Records of few iterations keep the tests quick; the count travels in the record.
constexpr unsigned kQuick = 1000;
}  // namespace

TEST(PasswordRecord, SaltedVerifiedAndOfTodaysWorkFactor) {
    std::string a = MakeRecord("secret"), b = MakeRecord("secret");
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_EQ(a.rfind("pbkdf2-sha256$600000$", 0), 0u) << a;
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(VerifyRecord("secret", a));
    EXPECT_FALSE(VerifyRecord("secreT", a));
    EXPECT_FALSE(VerifyRecord("", a));
    EXPECT_TRUE(VerifyRecord("secret", b));
}

// Records written by earlier versions (fewer iterations) and published
// PBKDF2-HMAC-SHA-256 vectors verify through the same record format.
TEST(PasswordRecord, OlderRecordsAndPublishedVectorsVerify) {
    const struct {
        const char* password;
        const char* record;
    } cases[] = {
        // The shipped default operator record before the work factor was raised.
        {"583947",
         "pbkdf2-sha256$10000$9453c651cb1a3be664808bf92c114ef9$"
         "ff540dfdfb8387db111adac053d7432c7e53c85d66f6cefe9e5106ec1688e374"},
        {"KALMIDOR_KALMIDOR",
         "pbkdf2-sha256$10000$3269310114d6b89e0a0c63e0c805f12e$"
         "780dc1bbf5534c5395d172c6bfe5d2567c18c292fb352d3599406f074ea6e600"},
        // RFC 7914 section 11 ("passwd", "salt", 1), first 32 bytes.
        {"passwd", "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"password", "pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VerifyRecord(c.password, c.record)) << c.record;
        EXPECT_FALSE(VerifyRecord(std::string(c.password) + "x", c.record)) << c.record;
    }
}

TEST(PasswordRecord, MalformedRecordsMatchNothing) {
    const std::string salt = "00112233445566778899aabbccddeeff";
    const std::string hash = "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a";
    const std::string bad[] = {
        "", "secret", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$00", "md5$1$00$00",
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(2),        // short hash
        "pbkdf2-sha256$1000$$" + hash,                               // no salt
        "pbkdf2-sha256$1000$" + std::string(130, 'a') + "$" + hash,  // absurd salt
        "pbkdf2-sha256$-5$" + salt + "$" + hash,
        // An absurd work factor would stall every check: refused without computing.
        "pbkdf2-sha256$5000001$" + salt + "$" + hash,
        "pbkdf2-sha256$999999999$" + salt + "$" + hash,
        "pbkdf2-sha256$99999999999999$" + salt + "$" + hash,
    };
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& r : bad) EXPECT_FALSE(VerifyRecord("secret", r)) << r;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(MakeRecord("secret", kMaxRecordIterations + 1), "");
}

// The passwords the README gives as the defaults are those of the shipped records.
TEST(PasswordStore, ReadmeDefaultsMatchTheShippedRecords) {
    const std::string readme = ReadAll(std::string(ORVA_SOURCE_DIR) + "README.md");
    const std::string shipped = std::string(ORVA_APPDIR) + "passwords.default";
    PasswordStore store("/nonexistent/orvalux-passwords.conf", {shipped});
    store.Load();
    const struct {
        const char *key, *password;
    } defaults[] = {{"DefaultOperator", "583947"}, {"Master", "KALMIDOR_KALMIDOR"}};
    for (const auto& d : defaults) {
        EXPECT_NE(readme.find(std::string("`") + d.password + "`"), std::string::npos) << d.password;
        EXPECT_NE(readme.find(d.key), std::string::npos) << d.key;
        const std::string record = std::string(d.key) == "Master" ? store.MasterRecord() : store.OperatorRecord("X");
        EXPECT_EQ(record.rfind("pbkdf2-sha256$600000$", 0), 0u) << d.key << ": " << record;
        EXPECT_TRUE(VerifyRecord(d.password, record)) << d.key;
    }
}

TEST(PasswordStore, DefaultsChangesAndFileMode) {
    char tmpl[] = "/tmp/pwstore-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string path = dir + "/orvalux-passwords.conf";
    std::string shipped = dir + "/passwords.default";
    std::ofstream(shipped) << "DefaultOperator=" << MakeRecord("583947", kQuick) << "\nMaster="
                           << MakeRecord("KALMIDOR_KALMIDOR", kQuick) << "\n";

    LibraryPasswords hue("HueTrim");
    hue.Load(path, {shipped});  // no file: the shipped default settings apply
    EXPECT_TRUE(hue.Check("583947"));
    EXPECT_TRUE(hue.Check("KALMIDOR_KALMIDOR"));
    EXPECT_FALSE(hue.Check("58394"));

    ASSERT_TRUE(hue.ChangeOperator("abc"));
    EXPECT_TRUE(hue.Check("abc"));
    EXPECT_FALSE(hue.Check("583947"));
    EXPECT_TRUE(hue.Check("KALMIDOR_KALMIDOR"));

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string all = ReadAll(path);
    EXPECT_EQ(all.find("abc\n"), std::string::npos);
    EXPECT_NE(all.find("Operator.HueTrim=pbkdf2-sha256$600000$"), std::string::npos) << all;

    // Another library keeps the default operator password; a fresh load sees the change.
    LibraryPasswords wls("Plateau");
    wls.Load(path, {shipped});
    EXPECT_TRUE(wls.Check("583947"));
    LibraryPasswords again("HueTrim");
    again.Load(path, {shipped});
    EXPECT_TRUE(again.Check("abc"));

    // The installation sets the two settings; they replace the defaults.
    {
        std::ofstream out(path, std::ios::app);
        out << "Master=" << MakeRecord("boss", kQuick) << "\n"
            << "DefaultOperator=" << MakeRecord("1234", kQuick) << "\n";
    }
    wls.Load(path, {shipped});
    EXPECT_TRUE(wls.Check("1234"));
    EXPECT_TRUE(wls.Check("boss"));
    EXPECT_FALSE(wls.Check("583947"));
    EXPECT_FALSE(wls.Check("KALMIDOR_KALMIDOR"));

    // Keys other than a password file's are refused; a file given other
    // permissions keeps them when it is written again.
    PasswordStore store(path, {});
    ASSERT_TRUE(store.Load());
    for (const char* key : {"", "Operator.", "Operator.a=b", "Operator.x\nMaster", "Other"})
        EXPECT_FALSE(store.Set(key, "abc")) << key;
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(store.Set("Operator.Plateau", "xyz"));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    fs::remove_all(dir);
}

// A record of an older work factor keeps opening the editor; setting the
// password again stores a record of today's factor.
TEST(PasswordStore, OldRecordsUpgradeWhenThePasswordIsSet) {
    char tmpl[] = "/tmp/pwupgrade-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string path = dir + "/orvalux-passwords.conf";
    std::ofstream(path) << "Operator.HueTrim=pbkdf2-sha256$10000$9453c651cb1a3be664808bf92c114ef9$"
                           "ff540dfdfb8387db111adac053d7432c7e53c85d66f6cefe9e5106ec1688e374\n";
    LibraryPasswords hue("HueTrim");
    hue.Load(path, {});
    EXPECT_TRUE(hue.Check("583947"));
    ASSERT_TRUE(hue.ChangeOperator("583947"));
    const std::string all = ReadAll(path);
    EXPECT_EQ(all.find("$10000$"), std::string::npos) << all;
    EXPECT_NE(all.find("Operator.HueTrim=pbkdf2-sha256$600000$"), std::string::npos) << all;
    LibraryPasswords again("HueTrim");
    again.Load(path, {});
    EXPECT_TRUE(again.IsOperator("583947"));
    fs::remove_all(dir);
}

TEST(PasswordStore, ShippedDefaultsAndTheirOrder) {
    char tmpl[] = "/tmp/pwdefaults-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string user = dir + "/orvalux-passwords.conf";
    std::string first = dir + "/lib/passwords.default", second = dir + "/app/passwords.default";
    fs::create_directories(dir + "/lib");
    fs::create_directories(dir + "/app");
    const char* tries[] = {"583947", "KALMIDOR_KALMIDOR", "", "a", "b", "c"};

    // No user file and no defaults file: nothing is accepted, not even the old built-in values.
    LibraryPasswords none("HueTrim");
    none.Load(user, {first, second});
    for (const char* t : tries) EXPECT_FALSE(none.Check(t)) << t;
    // The real lookup searches the program directory last: the defaults shipped beside the
    // library that holds the password code are found even when the program directory has none.
    {
        ProgramDirAs empty(dir);
        std::vector<std::string> files = PasswordStore::DefaultFiles();
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files.back(), dir + "/passwords.default");
        LibraryPasswords beside("HueTrim");
        beside.Load(user);
        EXPECT_TRUE(beside.Check("583947"));
        EXPECT_TRUE(beside.Check("KALMIDOR_KALMIDOR"));
    }

    // The earlier defaults file wins key by key; the later one fills in what it lacks.
    std::ofstream(first) << "# shipped\nMaster=" << MakeRecord("a", kQuick) << "\r\n";
    std::ofstream(second) << "Master=" << MakeRecord("b", kQuick) << "\nDefaultOperator=" << MakeRecord("c", kQuick)
                          << "\n";
    LibraryPasswords hue("HueTrim");
    hue.Load(user, {first, second});
    EXPECT_TRUE(hue.Check("a"));
    EXPECT_FALSE(hue.Check("b"));
    EXPECT_TRUE(hue.Check("c"));
    EXPECT_TRUE(hue.IsOperator("c"));

    // The user's file comes first; saving it never copies the shipped records into it.
    std::ofstream(user) << "Master=" << MakeRecord("u", kQuick) << "\n";
    hue.Load(user, {first, second});
    EXPECT_TRUE(hue.Check("u"));
    EXPECT_FALSE(hue.Check("a"));
    ASSERT_TRUE(hue.ChangeOperator("d"));
    EXPECT_FALSE(hue.Check("c"));
    EXPECT_EQ(ReadAll(user).find("DefaultOperator="), std::string::npos);
    LibraryPasswords plateau("Plateau");
    plateau.Load(user, {first, second});
    EXPECT_TRUE(plateau.Check("c"));
    EXPECT_FALSE(plateau.Check("d"));
    fs::remove_all(dir);
}
