#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "password_store.h"
#include "sha256.h"

namespace fs = std::filesystem;
using namespace secret;

namespace {
std::string Hex(const Digest& d) { return ToHex(d.data(), d.size()); }
}  // namespace

TEST(Sha256, PublishedVectors) {
    EXPECT_EQ(Hex(Sha256Of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(Sha256Of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(Sha256Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // One million 'a', fed in uneven pieces to cross block boundaries.
    Sha256 s;
    std::string chunk(999, 'a');
    size_t left = 1000000;
    while (left > 0) {
        size_t n = std::min(left, chunk.size());
        s.Update(chunk.data(), n);
        left -= n;
    }
    EXPECT_EQ(Hex(s.Final()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, HmacAndPbkdf2Vectors) {
    EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Hex(HmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    auto k = Pbkdf2HmacSha256("passwd", "salt", 1, 64);
    EXPECT_EQ(ToHex(k.data(), k.size()),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b8"
              "45b1e30bd509112041d3a19783");
    k = Pbkdf2HmacSha256("password", "salt", 4096, 32);
    EXPECT_EQ(ToHex(k.data(), k.size()), "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(PasswordRecord, SaltedAndVerified) {
    std::string a = MakeRecord("secret"), b = MakeRecord("secret");
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(VerifyRecord("secret", a));
    EXPECT_FALSE(VerifyRecord("secreT", a));
    EXPECT_FALSE(VerifyRecord("", a));
    for (const char* bad : {"", "secret", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$00",
                            "pbkdf2-sha256$99999999$00$" "00", "md5$1$00$00"})
        EXPECT_FALSE(VerifyRecord("secret", bad)) << bad;
}

TEST(PasswordStore, DefaultsChangesAndFileMode) {
    char tmpl[] = "/tmp/pwstore-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string path = dir + "/orvalux-passwords.conf";

    LibraryPasswords hue("HueTrim");
    hue.Load(path);  // no file: the default settings apply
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
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("abc\n"), std::string::npos);
    EXPECT_NE(all.find("Operator.HueTrim=pbkdf2-sha256$"), std::string::npos);

    // Another library keeps the default operator password; a fresh load sees the change.
    LibraryPasswords wls("Plateau");
    wls.Load(path);
    EXPECT_TRUE(wls.Check("583947"));
    LibraryPasswords again("HueTrim");
    again.Load(path);
    EXPECT_TRUE(again.Check("abc"));

    // The installation sets the two settings; they replace the defaults.
    {
        std::ofstream out(path, std::ios::app);
        out << "Master=" << MakeRecord("boss") << "\n" << "DefaultOperator=" << MakeRecord("1234") << "\n";
    }
    wls.Load(path);
    EXPECT_TRUE(wls.Check("1234"));
    EXPECT_TRUE(wls.Check("boss"));
    EXPECT_FALSE(wls.Check("583947"));
    EXPECT_FALSE(wls.Check("KALMIDOR_KALMIDOR"));
    fs::remove_all(dir);
}
