// Base64 text with the standard alphabet and '=' padding. The coder's text
// always ends with '=': a whole number of three-byte groups (none included)
// gets one '=' of its own, and the decoder answers true only when it stops
// at a '='.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// EncodeToText breaks its text after this many Base64 characters.
constexpr size_t kBase64LineChars = 72;

class Base64Coder {
public:
    Base64Coder() = default;
    virtual void BuildDecodeTable();
    virtual ~Base64Coder();

    // The decoded bytes in *out; true when decoding stopped at a '='. An
    // invalid character, or a text that ends inside a group, empties *out.
    virtual bool DecodeText(const std::string& text, std::vector<uint8_t>* out);
    virtual bool DecodeBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out);
    // With CR LF after every kBase64LineChars characters.
    virtual bool EncodeToText(const std::vector<uint8_t>& bytes, std::string* out);
    // The same characters without line breaks.
    virtual bool EncodeToBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out);

    // Decode table entries besides the 64 values.
    static constexpr uint8_t kSkip = 254;  // tab, line feed, carriage return, blank
    static constexpr uint8_t kInvalid = 255;

private:
    bool Decode(const uint8_t* text, size_t length, std::vector<uint8_t>* out);
    // The characters of bytes, a line break after every lineChars (0: none).
    static std::string Encode(const uint8_t* bytes, size_t length, size_t lineChars);

    uint8_t decode_[256] = {};  // built on the first decode
    bool built_ = false;
};
