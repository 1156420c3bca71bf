// CMainApp: this game's application object: code name "Mrlk", port 21247,
// version 5.0, the [GAMESET] settings and the objects that live as long as
// the program.
#pragma once
#include "shell/final/game_profile_adapter.h"
#include "shell/final/game_settings.h"
#include "shell/final/main_msg_handler.h"
#include "shell/final/main_requester.h"
#include "shell/final/main_skin_manager.h"
#include "shell/final/seat_plates_adapter.h"
#include "shell/final/table_scene_adapter.h"
#include "shell/mahjong/mj_game_app.h"
#include "game/scene/game_table_scene.h"
#include "shell/final/main_app_services.h"

extern const char kMainCodeName[];  // "Mrlk"
constexpr int kMainPlayerCount = 3;

class CGameProfile;
class CPlayerDetailsDlg;
class CGameSeatPlates;

class CMainApp : public CMJGameApp {
public:
    CMainApp();
    ~CMainApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CGameSkinManager* GetSkinManager() override { return &skinManager_; }
    CGameRequester* GetRequester() override { return &requester_; }
    CMainRequester* MainRequester() { return &requester_; }
    CGameMsgHandler* GetMsgHandler() override { return &msgHandler_; }
    bool IsQuickCatch() const override { return SettingValue(settings_, kSetQuickCatch) != 0; }
    uint8_t* GetGameSnapshot() override;
    bool IsSilent() const override { return SettingValue(settings_, kSetSilence) != 0; }
    CGameProfile* GetGameProfile() override { return profile_; }
    TableSceneServices* GetTableScene() override { return &sceneAdapter_; }
    SeatPlateServices* GetSeatPlates() override { return &platesAdapter_; }
    GameProfileServices* GetProfileServices() override { return &profileAdapter_; }
    CGameSeatPlates* GetGameSeatPlates() { return plates_; }
    EngineSystem* GetTableEngine() override;
    GameTableScene& Scene() { return scene_; }
    bool IsRejectKanPaiAsk() const override { return SettingValue(settings_, kSetRejectKanPaiAsk) != 0; }
    bool CreateGameWindow() override;
    // The modal settings dialog on a copy; OK writes the copy back (the INI at exit).
    void ShowSettingsDialog() override;
    // The details dialog (made on first use) beside the player list, filled from the hall's record.
    void ShowPlayerDetails(const PlayerRecord* record) override;
    // The details dialog, null before the first details or when its window is gone.
    CPlayerDetailsDlg* GetPlayerDetailsDialog() const;

    void LoadGameSettings();
    void SaveGameSettings();
    GameSettings* Settings() { return settings_; }
    AppServices* GetAppServicesObject() { return &appServices_; }

protected:
    const CRuntimeClass* GetGameFrameClass() override;

private:
    // The settings and the profile are reached through pointers: the
    // engine's header and the requester's cannot share one source yet.
    GameSettings* settings_;
    CMainSkinManager skinManager_;
    CMainRequester requester_;
    CMainMsgHandler msgHandler_;
    CGameProfile* profile_;
    GameProfileAdapter profileAdapter_;
    // Hosted by the table pane, owned here.
    GameTableScene scene_;
    TableSceneAdapter sceneAdapter_;
    // Made once the application's services answer: the plates read the game
    // INI when they are made.
    CGameSeatPlates* plates_ = nullptr;
    SeatPlatesAdapter platesAdapter_;
    // What the engine and the scene take from the application.
    CMainAppServices appServices_;
    // The details dialog's window (the dialog deletes itself with it).
    HWND detailsWindow_ = nullptr;
    // Set again when the application goes (tests make more than one).
    AppServices* previousServices_ = nullptr;
};
