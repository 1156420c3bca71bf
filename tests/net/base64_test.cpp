// Base64 coder: the RFC 4648 vectors with the coder's own trailing '=',
// line breaks of the text form, and the decoder's answers on bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/base64.h"

namespace {

std::vector<uint8_t> BytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}
std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct Vector {
    const char* plain;
    const char* standard;  // RFC 4648 section 10
};
const Vector kRfcVectors[] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}};

// The coder's text: the standard text, and one '=' more after a whole number of groups.
std::string CoderText(const Vector& v) {
    std::string plain = v.plain;
    return std::string(v.standard) + (plain.size() % 3 == 0 ? "=" : "");
}

TEST(Base64Test, EncodesTheRfcVectorsWithTheCodersOwnPadding) {
    for (const Vector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        Base64Coder coder;
        std::string text;
        EXPECT_TRUE(coder.EncodeToText(BytesOf(v.plain), &text));
        EXPECT_EQ(text, CoderText(v));
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(coder.EncodeToBytes(BytesOf(v.plain), &bytes));
        EXPECT_EQ(TextOf(bytes), CoderText(v));
    }
}

TEST(Base64Test, DecodesBothFormsButAnswersTrueOnlyAtAnEqualsSign) {
    for (const Vector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        Base64Coder coder;
        std::vector<uint8_t> out;
        EXPECT_TRUE(coder.DecodeText(CoderText(v), &out));
        EXPECT_EQ(TextOf(out), v.plain);
        // The standard text of a whole number of groups has no '=': the bytes, but false.
        bool padded = std::string(v.standard).find('=') != std::string::npos;
        EXPECT_EQ(coder.DecodeBytes(BytesOf(v.standard), &out), padded);
        EXPECT_EQ(TextOf(out), v.plain);
    }
}

TEST(Base64Test, TextFormBreaksTheLineAfterSeventyTwoCharacters) {
    const std::string plain(54, 'a');
    const std::string line =
        "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh";  // 72
    ASSERT_EQ(line.size(), 72u);
    Base64Coder coder;
    std::string text;
    coder.EncodeToText(BytesOf(plain), &text);
    EXPECT_EQ(text, line + "\r\n=");
    std::vector<uint8_t> bytes;
    coder.EncodeToBytes(BytesOf(plain), &bytes);
    EXPECT_EQ(TextOf(bytes), line + "=");
    std::vector<uint8_t> back;
    EXPECT_TRUE(coder.DecodeText(text, &back));
    EXPECT_EQ(TextOf(back), plain);

    // Two full lines and a bit: a break after each 72 characters, none at the end.
    const std::string longer(110, 'a');
    coder.EncodeToText(BytesOf(longer), &text);
    ASSERT_EQ(text.size(), 148u + 2u + 2u);  // 148 characters, two breaks
    EXPECT_EQ(text.substr(72, 2), "\r\n");
    EXPECT_EQ(text.substr(146, 2), "\r\n");
    EXPECT_EQ(text.back(), '=');
}

TEST(Base64Test, DecoderSkipsBlanksAndLineBreaks) {
    Base64Coder coder;
    std::vector<uint8_t> out;
    EXPECT_TRUE(coder.DecodeText("YW Jj\r\n=", &out));
    EXPECT_EQ(TextOf(out), "abc");
    EXPECT_TRUE(coder.DecodeText("\tY Q = =", &out));
    EXPECT_EQ(TextOf(out), "a");
}

TEST(Base64Test, BadInputEmptiesTheResult) {
    struct Case {
        const char* text;
        bool result;
        const char* bytes;
    } cases[] = {
        {"YW*j=", false, ""},     // invalid third character
        {"*WJj=", false, ""},     // invalid first character
        {"YWJjYW*=", false, ""},  // invalid in the second group: the first is dropped too
        {"YWJjY", false, ""},     // ends after one character of a group
        {"YWJjYW", false, ""},    // ends after two
        {"YWJjYWJ", false, ""},   // ends after three
        {"YWJj", false, "abc"},   // ends between groups: the bytes, false
        {"", false, ""},
        {"=", true, ""},
        {"YQ==garbage*", true, "a"},  // nothing after the '=' is read
        {"Y=", true, ""},             // '=' as second character ends with what was whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Base64Coder coder;
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_EQ(coder.DecodeText(c.text, &out), c.result);
        EXPECT_EQ(TextOf(out), c.bytes);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
    for (size_t length : {size_t(1), size_t(2), size_t(3), size_t(255), size_t(256)}) {
        std::vector<uint8_t> plain(all.begin(), all.begin() + length);
        Base64Coder coder;
        std::string text;
        coder.EncodeToText(plain, &text);
        std::vector<uint8_t> back;
        EXPECT_TRUE(coder.DecodeText(text, &back)) << length;
        EXPECT_EQ(back, plain) << length;
    }
}

}  // namespace
