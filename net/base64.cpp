/*
 * Converts bytes to and from Base64 text. Encode maps each three-byte group to four alphabet
 * characters, can break lines, and always ends with '='. The public encode calls differ only in
 * line breaks and in giving a string or a byte vector. Decode pulls characters one at a time,
 * skipping whitespace, and emits one to three bytes per group until it meets a '=' or the end. The
 * decode table is filled on the first decode and kept in the object.
 */
#include "net/base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kPad = '=';

// What the next significant character of a text is.
enum class Next { kEnd, kPad, kInvalid, kValue };

}  // namespace

Base64Coder::~Base64Coder() = default;

void Base64Coder::BuildDecodeTable()
{
    // Every byte starts invalid, so only alphabet characters and the four whitespace bytes are
    // accepted. '=' stays invalid here and is caught before the table is read.
    for (int i = 0; i < 256; ++i) decode_[i] = kInvalid;
    for (int i = 0; i < 64; ++i) decode_[uint8_t(kAlphabet[i])] = uint8_t(i);
    decode_['\t'] = decode_['\n'] = decode_['\r'] = decode_[' '] = kSkip;
    built_ = true;
}

std::string Base64Coder::Encode(const uint8_t* bytes, size_t length, size_t lineChars)
{
    std::string text;
    text.reserve(length / 3 * 4 + 8 + (lineChars ? length / lineChars * 2 : 0));
    size_t onLine = 0;
    auto put = [&](char c) {
        // The break is written before the next character, so the text never ends in CR LF.
        if (lineChars && onLine == lineChars) {
            text += "\r\n";
            onLine = 0;
        }
        text += c;
        ++onLine;
    };
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        // For example, 'M' 'a' 'n' (0x4D 0x61 0x6E) give values 19, 22, 5, 46, that is TWFu.
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[(b0 & 3) << 4 | b1 >> 4]);
        put(kAlphabet[(b1 & 15) << 2 | b2 >> 6]);
        put(kAlphabet[b2 & 63]);
    }
    size_t rest = length - i;
    if (rest == 2) {
        uint8_t b0 = bytes[i], b1 = bytes[i + 1];
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[(b0 & 3) << 4 | b1 >> 4]);
        put(kAlphabet[(b1 & 15) << 2]);
        put(kPad);
    } else if (rest == 1) {
        uint8_t b0 = bytes[i];
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[(b0 & 3) << 4]);
        put(kPad);
        put(kPad);
    } else {
        put(kPad);  // the coder's own '=' after a whole number of groups
    }
    return text;
}

bool Base64Coder::EncodeToText(const std::vector<uint8_t>& bytes, std::string* out)
{
    *out = Encode(bytes.data(), bytes.size(), kBase64LineChars);
    return true;
}

bool Base64Coder::EncodeToBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out)
{
    std::string text = Encode(bytes.data(), bytes.size(), 0);
    out->assign(text.begin(), text.end());
    return true;
}

bool Base64Coder::DecodeText(const std::string& text, std::vector<uint8_t>* out)
{
    return Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

bool Base64Coder::DecodeBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out)
{
    return Decode(bytes.data(), bytes.size(), out);
}

bool Base64Coder::Decode(const uint8_t* text, size_t length, std::vector<uint8_t>* out)
{
    if (!built_) BuildDecodeTable();
    out->clear();
    size_t at = 0;
    auto next = [&](uint8_t* value) {
        while (at < length) {
            uint8_t c = text[at++];
            // '=' is tested before the table lookup, since the table marks it invalid.
            if (c == uint8_t(kPad)) return Next::kPad;
            uint8_t v = decode_[c];
            if (v == kSkip) continue;
            if (v == kInvalid) return Next::kInvalid;
            *value = v;
            return Next::kValue;
        }
        return Next::kEnd;
    };
    auto fail = [&] {
        out->clear();
        return false;
    };
    // Each pass reads one group of four; any '=' ends decoding at once, so characters after it are
    // never read.
    for (;;) {
        uint8_t v0 = 0, v1 = 0, v2 = 0, v3 = 0;
        switch (next(&v0)) {
            case Next::kEnd:
                // Running out of text at a group boundary returns false but keeps the bytes
                // already decoded.
                return false;
            case Next::kPad:
                return true;
            case Next::kInvalid:
                return fail();
            case Next::kValue:
                break;
        }
        switch (next(&v1)) {
            case Next::kPad:
                // One character before '=' carries less than a byte and yields nothing.
                return true;
            case Next::kValue:
                break;
            default:
                return fail();
        }
        switch (next(&v2)) {
            case Next::kPad:
                // Two characters carry 12 bits: one byte, with the low 4 bits of v1 dropped.
                out->push_back(uint8_t(v0 << 2 | v1 >> 4));
                return true;
            case Next::kValue:
                break;
            default:
                return fail();
        }
        switch (next(&v3)) {
            case Next::kPad:
                out->push_back(uint8_t(v0 << 2 | v1 >> 4));
                out->push_back(uint8_t(v1 << 4 | v2 >> 2));
                return true;
            case Next::kValue:
                break;
            default:
                return fail();
        }
        out->push_back(uint8_t(v0 << 2 | v1 >> 4));
        out->push_back(uint8_t(v1 << 4 | v2 >> 2));
        out->push_back(uint8_t(v2 << 6 | v3));
    }
}
