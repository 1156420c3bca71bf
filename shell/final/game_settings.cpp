/*
 * Reads and writes the five GAMESET keys of an INI file through the Win32 private-profile calls.
 * It also lets callers that cannot see GameSettings make, free and read one. Load replaces every
 * field with the file's value or its default and clamps both volumes. Save writes all five fields
 * back as decimal text. SettingValue maps a field enum to its member.
 */
#include "shell/final/game_settings.h"

#include <windows.h>

#include <cstdio>

#include "engine/core/app_services.h"

const char kGameSetSection[] = "GAMESET";

namespace {

// Keeps a volume within kVolumeMin..kVolumeMax; for example, 150 becomes 100 and -5 becomes 0.
int ClampVolume(int value) {
    return value < kVolumeMin ? kVolumeMin : value > kVolumeMax ? kVolumeMax : value;
}

int ReadInt(const char* ini, const char* key, int defaultValue) {
    return static_cast<int>(::GetPrivateProfileIntA(kGameSetSection, key, defaultValue, ini));
}

void WriteInt(const char* ini, const char* key, int value) {
    // 16 bytes hold any 32-bit int in decimal, which needs at most 11 characters plus the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ::WritePrivateProfileStringA(kGameSetSection, key, text, ini);
}

}  // namespace

void LoadGameSettings(const char* iniPath, GameSettings* settings) {
    settings->QuickCatch = ReadInt(iniPath, "QuickCatch", 1);
    settings->Silence = ReadInt(iniPath, "Silence", 0);
    settings->RejectKanPaiAsk = ReadInt(iniPath, "RejectKanPaiAsk", 0);
    settings->Volume = ClampVolume(ReadInt(iniPath, "Volume", kVolumeMax));
    settings->BKVolume = ClampVolume(ReadInt(iniPath, "BKVolume", kVolumeMax));
}

void SaveGameSettings(const char* iniPath, const GameSettings& settings) {
    WriteInt(iniPath, "QuickCatch", settings.QuickCatch);
    WriteInt(iniPath, "Silence", settings.Silence);
    WriteInt(iniPath, "RejectKanPaiAsk", settings.RejectKanPaiAsk);
    WriteInt(iniPath, "Volume", settings.Volume);
    WriteInt(iniPath, "BKVolume", settings.BKVolume);
}

GameSettings* NewGameSettings() { return new GameSettings(); }

void DeleteGameSettings(GameSettings* settings) { delete settings; }

int SettingValue(const GameSettings* settings, GameSettingsField field) {
    // A null record reads as 0 for every field, and so does an enum value outside the switch.
    if (!settings) return 0;
    switch (field) {
        case kSetSilence:
            return settings->Silence;
        case kSetRejectKanPaiAsk:
            return settings->RejectKanPaiAsk;
        case kSetQuickCatch:
            return settings->QuickCatch;
        case kSetVolume:
            return settings->Volume;
        case kSetBKVolume:
            return settings->BKVolume;
    }
    return 0;
}
