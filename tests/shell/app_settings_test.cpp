// [GAMESET] of the game's INI file: defaults, clamped volumes, write-back.
#include <gtest/gtest.h>

#include <windows.h>
#include <cstring>
#include <string>

#include "engine/core/app_services.h"
#include "shell/final/game_settings.h"

namespace {

// Builds a temp-folder path that is unique per tag and process, for example tag "set-clamp" in
// process 4321 gives "<temp>mrlk-set-clamp-4321.ini". It deletes any file already there, so each
// test starts with no INI at all.
std::string TempIni(const char* tag) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path =
        std::string(temp) + "mrlk-" + tag + "-" + std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(path.c_str());
    return path;
}

std::string Read(const std::string& ini, const char* key) {
    char text[32] = {};
    GetPrivateProfileStringA("GAMESET", key, "<none>", text, sizeof text, ini.c_str());
    return text;
}

// TempIni has just deleted the file, so every GAMESET key is missing and each field must come back
// as its default.
TEST(AppSettingsTest, MissingKeysTakeTheirDefaults) {
    std::string ini = TempIni("set-default");
    GameSettings settings;
    LoadGameSettings(ini.c_str(), &settings);
    EXPECT_EQ(settings.QuickCatch, 1);
    EXPECT_EQ(settings.Silence, 0);
    EXPECT_EQ(settings.RejectKanPaiAsk, 0);
    EXPECT_EQ(settings.Volume, 100);
    EXPECT_EQ(settings.BKVolume, 100);
}

TEST(AppSettingsTest, VolumesAreClampedWhenLoadedAndWrittenBackClamped) {
    struct Case {
        const char* stored;
        int loaded;
    } cases[] = {{"150", 100}, {"-5", 0}, {"0", 0}, {"100", 100}, {"37", 37}, {"101", 100}};
    for (const Case& c : cases) {
        std::string ini = TempIni("set-clamp");
        WritePrivateProfileStringA("GAMESET", "Volume", c.stored, ini.c_str());
        WritePrivateProfileStringA("GAMESET", "BKVolume", c.stored, ini.c_str());
        WritePrivateProfileStringA("GAMESET", "Silence", "1", ini.c_str());
        WritePrivateProfileStringA("GAMESET", "QuickCatch", "0", ini.c_str());
        GameSettings settings;
        LoadGameSettings(ini.c_str(), &settings);
        EXPECT_EQ(settings.Volume, c.loaded) << c.stored;
        EXPECT_EQ(settings.BKVolume, c.loaded) << c.stored;
        EXPECT_EQ(settings.Silence, 1);
        EXPECT_EQ(settings.QuickCatch, 0);
        // The save goes over the same file, so the read-back sees the clamped values and not the
        // stored ones.
        SaveGameSettings(ini.c_str(), settings);
        EXPECT_EQ(Read(ini, "Volume"), std::to_string(c.loaded));
        EXPECT_EQ(Read(ini, "BKVolume"), std::to_string(c.loaded));
        EXPECT_EQ(Read(ini, "Silence"), "1");
        EXPECT_EQ(Read(ini, "QuickCatch"), "0");
        EXPECT_EQ(Read(ini, "RejectKanPaiAsk"), "0");
        DeleteFileA(ini.c_str());
    }
}

TEST(AppSettingsTest, SavedKeysComeInTheirOrder) {
    std::string ini = TempIni("set-order");
    GameSettings settings;
    settings.QuickCatch = 1;
    settings.Volume = 55;
    settings.BKVolume = 66;
    SaveGameSettings(ini.c_str(), settings);
    char keys[256] = {};
    // A null key name makes GetPrivateProfileStringA copy every key name of the section, each
    // ending in NUL. The walk below splits them up to n characters or the first empty name.
    DWORD n = GetPrivateProfileStringA("GAMESET", nullptr, "", keys, sizeof keys, ini.c_str());
    std::string order;
    for (const char* k = keys; k < keys + n && *k; k += strlen(k) + 1) order += std::string(k) + ",";
    EXPECT_EQ(order, "QuickCatch,Silence,RejectKanPaiAsk,Volume,BKVolume,");
    DeleteFileA(ini.c_str());
}

}  // namespace
