// CMainApp: this game's application object: code name "Mrlk", port 21247,
// version 5.0, the [GAMESET] settings and the objects that live as long as
// the program.
#pragma once
#include "shell/final/game_settings.h"
#include "shell/final/main_skin_manager.h"
#include "shell/mahjong/mj_game_app.h"

extern const char kMainCodeName[];   // "Mrlk"
constexpr UINT kGameDocTemplateId = 128;
constexpr int kMainPlayerCount = 3;

class CGameProfile;

class CMainApp : public CMJGameApp {
public:
    CMainApp();
    ~CMainApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CGameSkinManager* GetSkinManager() override { return &skinManager_; }
    CGameRequester* GetRequester() override { return &requester_; }
    bool IsQuickCatch() const override { return SettingValue(settings_, kSetQuickCatch) != 0; }
    uint8_t* GetGameSnapshot() override;
    bool IsSilent() const override { return SettingValue(settings_, kSetSilence) != 0; }
    void* GetGameProfile() override { return profile_; }
    bool IsRejectKanPaiAsk() const override { return SettingValue(settings_, kSetRejectKanPaiAsk) != 0; }
    bool CreateGameWindow() override;

    void LoadGameSettings();
    void SaveGameSettings();
    GameSettings* Settings() { return settings_; }

private:
    // The settings and the profile are reached through pointers: the
    // engine's header and the requester's cannot share one source yet.
    GameSettings* settings_;
    CMainSkinManager skinManager_;
    CGameRequester requester_;
    CGameProfile* profile_;
};
