// The game's settings: section [GAMESET] of the game's INI file. The record
// is the engine's GameSettings (five integers).
#pragma once

constexpr int kVolumeMin = 0;
constexpr int kVolumeMax = 100;
extern const char kGameSetSection[];  // "GAMESET"

struct GameSettings;
enum GameSettingsField { kSetSilence, kSetRejectKanPaiAsk, kSetQuickCatch, kSetVolume, kSetBKVolume };

// Made and freed here, so that users need not see the engine's header.
GameSettings* NewGameSettings();
void DeleteGameSettings(GameSettings* settings);
int SettingValue(const GameSettings* settings, GameSettingsField field);

// Reads every key with its default (QuickCatch 1, Silence 0, RejectKanPaiAsk
// 0, Volume 100, BKVolume 100); the volumes are clamped to 0..100.
void LoadGameSettings(const char* iniPath, GameSettings* settings);
// Writes QuickCatch, Silence, RejectKanPaiAsk, Volume, BKVolume as "%d".
void SaveGameSettings(const char* iniPath, const GameSettings& settings);
