// AES (FIPS-197) with 128, 192 and 256-bit keys, used block by block in ECB.
#pragma once

#include <cstddef>
#include <cstdint>

class AesCipher {
public:
    static constexpr size_t kBlockBytes = 16;
    static constexpr int kMaxRoundKeyWords = 64;

    AesCipher() = default;
    // The round keys are key material: zeroed when the cipher goes.
    virtual ~AesCipher();

    // Nk = (bits + 31) / 32: 97..128 bits give AES-128 over the first 16 key
    // bytes, 161..192 AES-192, 225..256 AES-256. Any other length is refused.
    virtual bool SetKey(const uint8_t* key, int bits);
    virtual void EncryptBlock(const uint8_t in[kBlockBytes], uint8_t out[kBlockBytes]) const;
    virtual void DecryptBlock(const uint8_t in[kBlockBytes], uint8_t out[kBlockBytes]) const;

    // Output length for L input bytes: L - L % 16 + 16.
    static size_t EcbOutputLength(size_t length) { return length - length % kBlockBytes + kBlockBytes; }

    // Both report EcbOutputLength(L) through outLength and stop there when
    // out is null. EncryptEcb writes that many bytes: a partial last block is
    // zero-padded and enciphered; for L a multiple of 16 the last 16 bytes are
    // zero and not enciphered. DecryptEcb writes L rounded up to 16 bytes only.
    void EncryptEcb(const uint8_t* in, size_t length, uint8_t* out, size_t* outLength) const;
    void DecryptEcb(const uint8_t* in, size_t length, uint8_t* out, size_t* outLength) const;

    int KeyWords() const { return nk_; }

private:
    int nk_ = 0;
    uint32_t encKeys_[kMaxRoundKeyWords] = {};
    uint32_t decKeys_[kMaxRoundKeyWords] = {};
};
