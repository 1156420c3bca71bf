/*
 * Checks CDomainFilter against a list file of 64-byte AES-encrypted host records. The fixture
 * writes three records and a short tail under a key made from a fixed formula, then gives the
 * filter the file path and the key. The tests read the list back, run a table of addresses through
 * IsAllowedUrl, and check that SignAllowedUrl adds "uid=7&sign=S" only where IsAllowedUrl passes.
 * A filter with no file, no key, or a key one bit off passes nothing. AppendQuery's choice of
 * separator is tested on its own.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

#include "net/aes_cipher.h"
#include "shell/controls/domain_filter.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// Each of the kDeployKeyBytes bytes is i*13+5, wrapped to 8 bits, so the key is the same on every
// run and no byte pair repeats within 256 bytes.
std::vector<uint8_t> ListKey() {
    std::vector<uint8_t> key(kDeployKeyBytes);
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 13 + 5);
    return key;
}

// One 64-byte record: the name NUL-padded, AES-128 ECB with the key's first 16 bytes.
std::string Record(const std::vector<uint8_t>& key, const char* name) {
    // The name sits in a zeroed 64-byte block, so the unused bytes of the record are NULs. Only
    // the first 64 bytes of the output buffer are returned, one record's worth.
    uint8_t plain[64] = {};
    std::memcpy(plain, name, std::strlen(name));
    AesCipher aes;
    EXPECT_TRUE(aes.SetKey(key.data(), 128));
    uint8_t out[80] = {};
    aes.EncryptEcb(plain, sizeof plain, out, nullptr);
    return std::string(reinterpret_cast<const char*>(out), 64);
}

// CREATE_ALWAYS replaces any file already at the path, so each fixture run starts from exactly the
// bytes given.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class DomainFilterTest : public ::testing::Test {
protected:
    // The 10-byte tail of 0x5a is shorter than one record, so a reader that takes only whole
    // records finds 3 names. "Mixed.Example" has capitals so the load can be seen lower-casing it.
    void SetUp() override {
        dir_ = FreshTempFolder("domains");
        path_ = dir_ + "domain.dat";
        key_ = ListKey();
        // Three names and a piece shorter than a record at the end.
        WriteFileBytes(path_, Record(key_, "allowed.example") + Record(key_, "Mixed.Example") +
                                  Record(key_, "127.0.0.1") + std::string(10, '\x5a'));
        filter_.SetDomainListFile(path_.c_str());
        filter_.SetKey(key_.data());
    }
    void TearDown() override { RemoveFolderTree(dir_); }

    std::string dir_, path_;
    std::vector<uint8_t> key_;
    CDomainFilter filter_;
};

// EncodeDomainRecord must give the same bytes as this file's Record for the same key. That ties
// the test's encoding to the one the filter reads.
TEST_F(DomainFilterTest, ListIsReadLowerCaseAndAShortTailIsIgnored) {
    std::vector<CString> list;
    ASSERT_EQ(filter_.LoadAllowedDomains(&list), 3);
    EXPECT_EQ(list[0], CString("allowed.example"));
    EXPECT_EQ(list[1], CString("mixed.example"));
    EXPECT_EQ(list[2], CString("127.0.0.1"));

    uint8_t record[kDomainRecordBytes];
    ASSERT_TRUE(EncodeDomainRecord("allowed.example", key_.data(), record));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), sizeof record),
              Record(key_, "allowed.example"));
}

// A listed host passes with any number of labels in front of it (w., x.y., a.b.c.), with no
// scheme, with user info or a port, and in any letter case. An IP literal matches only as itself.
// The host is where the address really points, so text after '@', '\', '%5C', '#' or '?' cannot
// make it a listed one. Percent-encoded letters, a trailing dot and an empty host are rejected.
// Only http or no scheme passes.
TEST_F(DomainFilterTest, AddressesAllowedAndSigned) {
    struct Case {
        const char* address;
        bool allowed;
        const char* signedUrl;  // null: unchanged
    };
    const Case cases[] = {
        {"http://allowed.example/page", true, "http://allowed.example/page?uid=7&sign=S"},
        {"HTTP://Allowed.Example/x?a=1", true, "HTTP://Allowed.Example/x?a=1&uid=7&sign=S"},
        {"http://w.allowed.example/", true, "http://w.allowed.example/?uid=7&sign=S"},
        {"http://x.y.allowed.example", true, "http://x.y.allowed.example?uid=7&sign=S"},
        {"http://a.b.c.allowed.example/p", true, "http://a.b.c.allowed.example/p?uid=7&sign=S"},
        {"allowed.example/path", true, "allowed.example/path?uid=7&sign=S"},
        {"http://user:pw@allowed.example:8080/p", true, "http://user:pw@allowed.example:8080/p?uid=7&sign=S"},
        {"http://mixed.example/", true, "http://mixed.example/?uid=7&sign=S"},
        {"http://127.0.0.1/page", true, "http://127.0.0.1/page?uid=7&sign=S"},
        // Other hosts, whatever the rest of the address says.
        {"http://evil.example/", false, nullptr},
        {"http://evil?.allowed.example", false, nullptr},
        {"http://allowed.example.evil.example/", false, nullptr},
        {"http://evil.example#.allowed.example", false, nullptr},
        {"http://allowed.example@evil.example/", false, nullptr},
        {"http://evil.example\\.allowed.example/", false, nullptr},
        {"http://evil.example\\@allowed.example/", false, nullptr},
        {"http://evil.example\\\\@allowed.example/", false, nullptr},
        {"http://evil.example%5C@allowed.example/", false, nullptr},
        {"http://evil.example%5c.allowed.example/", false, nullptr},
        // An IP literal is one host, never a domain of others.
        {"http://x.127.0.0.1/", false, nullptr},
        {"http://10.127.0.0.1/", false, nullptr},
        {"http://127.0.0.1.allowed.example/", true, "http://127.0.0.1.allowed.example/?uid=7&sign=S"},
        {"http://evil.example:80.allowed.example/", false, nullptr},
        {"http://%61llowed.example/", false, nullptr},
        {"http://allowed.example./", false, nullptr},
        {"http:///allowed.example", false, nullptr},
        {"http://", false, nullptr},
        {"", false, nullptr},
        {"example", false, nullptr},
        // Other schemes.
        {"https://allowed.example/", false, nullptr},
        {"ftp://allowed.example/", false, nullptr},
        {"qvonew://allowed.example/", false, nullptr},
        {"http:allowed.example", false, nullptr},
        {"about:blank", false, nullptr},
        {"file:///C:/allowed.example", false, nullptr},
        // Script and data schemes, in any case.
        {"javascript:void(0)", false, nullptr},
        {"JavaScript:go()", false, nullptr},
        {"javascript://allowed.example/%0Aalert(1)", false, nullptr},
        {"vbscript:msgbox(1)", false, nullptr},
        {"VBScript://allowed.example/", false, nullptr},
        {"data:text/html,<script>alert(1)</script>", false, nullptr},
        {"data://allowed.example/", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter_.IsAllowedUrl(c.address), c.allowed) << c.address;
        // The counter shows that the sign callback runs once for each passing address and never
        // for the others. With the third argument false, every address comes back as given.
        int asked = 0;
        CString url = SignAllowedUrl(filter_, c.address, true, 7, [&]() {
            ++asked;
            return CString("S");
        });
        EXPECT_EQ(url, CString(c.signedUrl ? c.signedUrl : c.address)) << c.address;
        EXPECT_EQ(asked, c.signedUrl ? 1 : 0)
            << "the hall is asked for a sign only for a listed host: " << c.address;
        EXPECT_EQ(SignAllowedUrl(filter_, c.address, false, 7, [&]() { return CString("S"); }),
                  CString(c.address));
    }
}

// Flipping one bit of the key's first byte changes the whole AES key, so every record decrypts to
// other bytes. None of the three filters then passes the listed host, and signing leaves the
// address as it was.
TEST_F(DomainFilterTest, WithoutTheListOrItsKeyNothingPasses) {
    CDomainFilter missing;
    missing.SetDomainListFile((dir_ + "none.dat").c_str());
    missing.SetKey(key_.data());
    CDomainFilter keyless;
    keyless.SetDomainListFile(path_.c_str());
    std::vector<uint8_t> other = key_;
    other[0] ^= 1;
    CDomainFilter wrongKey;
    wrongKey.SetDomainListFile(path_.c_str());
    wrongKey.SetKey(other.data());
    for (const CDomainFilter* f : {&missing, &keyless, &wrongKey}) {
        EXPECT_FALSE(f->IsAllowedUrl("http://allowed.example/"));
        EXPECT_FALSE(f->IsAllowedUrl("javascript:void(0)"));
        EXPECT_EQ(SignAllowedUrl(*f, "http://allowed.example/", true, 7, [] { return CString("S"); }),
                  CString("http://allowed.example/"));
    }
}

// '?' is added when the address has no query and '&' when it has one. An empty query leaves the
// address unchanged.
TEST(AppendQueryTest, SeparatorAndEmptyQuery) {
    EXPECT_EQ(AppendQuery("http://a/b", "x=1"), CString("http://a/b?x=1"));
    EXPECT_EQ(AppendQuery("http://a/b?y=2", "x=1"), CString("http://a/b?y=2&x=1"));
    EXPECT_EQ(AppendQuery("http://a/b", ""), CString("http://a/b"));
}

}  // namespace
