#include "shell/framework/deploy_settings.h"

#include <windows.h>
#include <cstring>

const char kDeploySection[] = "DEPLOY";
const char kDeployChannelKey[] = "ChannelKey";
const char kDeployHallKey[] = "HallKey";
const char kDeployAdvertKey[] = "AdvertKey";
const char kDeploySiteRoot[] = "SiteRoot";

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool ParseDeployKey(const char* text, uint8_t out[kDeployKeyBytes]) {
    if (!text) return false;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    if (end - begin >= 2 && *begin == '"' && end[-1] == '"') {
        ++begin;
        --end;
    }
    if (size_t(end - begin) != 2 * kDeployKeyBytes) return false;
    uint8_t bytes[kDeployKeyBytes];
    uint8_t any = 0;
    for (size_t i = 0; i < kDeployKeyBytes; ++i) {
        int hi = HexValue(begin[2 * i]), lo = HexValue(begin[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            SecureZeroMemory(bytes, sizeof bytes);
            return false;
        }
        bytes[i] = uint8_t(hi << 4 | lo);
        if (i < kDeployKeyCipherBytes) any |= bytes[i];
    }
    // Zeros where the cipher reads (the placeholder of a key never set) are
    // no key, whatever the unused tail holds.
    if (any) std::memcpy(out, bytes, sizeof bytes);
    // No copy of the key stays on the stack.
    SecureZeroMemory(bytes, sizeof bytes);
    return any != 0;
}

bool ReadDeployKey(const char* iniPath, const char* name, uint8_t out[kDeployKeyBytes]) {
    if (!iniPath || !name) return false;
    char text[2 * kDeployKeyBytes + 64] = {};
    DWORD length = GetPrivateProfileStringA(kDeploySection, name, "", text, sizeof text, iniPath);
    // A value that filled the buffer was cut: its tail is unseen, so it is no key.
    bool ok = length < sizeof text - 1 && ParseDeployKey(text, out);
    SecureZeroMemory(text, sizeof text);
    return ok;
}
