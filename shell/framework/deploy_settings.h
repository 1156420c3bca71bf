// Deployment settings shared with the hall and the game server: section
// [DEPLOY] of the game's INI file. Keys are 128-byte tables written as 256
// hex digits.
#pragma once
#include <cstddef>
#include <cstdint>

extern const char kDeploySection[];     // "DEPLOY"
extern const char kDeployChannelKey[];  // "ChannelKey"
extern const char kDeployHallKey[];     // "HallKey"
extern const char kDeployAdvertKey[];   // "AdvertKey"
extern const char kDeploySiteRoot[];    // "SiteRoot"
constexpr size_t kDeployKeyBytes = 128;
// The ciphers of the three keys (the channel's, the hall data's, the advert
// list's) are AES-128: they use a table's first 16 bytes.
constexpr size_t kDeployKeyCipherBytes = 16;

// Reads a key of [DEPLOY] from iniPath (a full path). False, leaving out
// unchanged, when the value is missing, not exactly 256 hex digits (blanks
// and one pair of double quotes around it are allowed) or zero in all of
// its first kDeployKeyCipherBytes bytes.
bool ReadDeployKey(const char* iniPath, const char* name, uint8_t out[kDeployKeyBytes]);
// The same from a text (for the hall stand-in and tests).
bool ParseDeployKey(const char* text, uint8_t out[kDeployKeyBytes]);
