/*
 * Builds and tears down this game's application object. The constructor makes the settings record
 * and the profile, hooks the requester to the application, registers this application's services
 * in place of the current ones and then makes the seat plates. InitInstance loads the INI settings
 * before the base start-up, and ExitInstance saves them. The settings and player-details dialogs
 * both work from this same settings record and roster.
 */
#include "shell/final/main_app.h"

#include <cstring>

#include "game/scene/seat_plates.h"
#include "net/net_log.h"
#include "shell/final/main_frame.h"
#include "shell/final/player_details_dlg.h"
#include "shell/final/settings_dlg.h"

const char kMainCodeName[] = "Mrlk";

// These make, free and snapshot the profile; CMainApp only ever holds the pointer.
CGameProfile* NewMainGameProfile();
void DeleteMainGameProfile(CGameProfile* profile);
uint8_t* MainGameSnapshot(CGameProfile* profile);

CMainApp::CMainApp()
    : CMJGameApp(kMainCodeName, kDefaultGamePort, kGameVersionMajor, kGameVersionMinor),
      settings_(NewGameSettings()),
      profile_(NewMainGameProfile()),
      profileAdapter_(profile_),
      sceneAdapter_(&scene_),
      appServices_(this) {
    requester_.SetHost(this);
    // The services in place before are kept so that the destructor can restore them.
    previousServices_ = GetAppServices();
    SetAppServices(&appServices_);
    // The plates are made only after this application's services are registered, so what they read
    // at construction comes through them.
    plates_ = new CGameSeatPlates();
    platesAdapter_.SetPlates(plates_);
}

CMainApp::~CMainApp() {
    // The adapter is cleared first, so it never holds a pointer to freed plates.
    platesAdapter_.SetPlates(nullptr);
    delete plates_;
    // The earlier services are restored only while ours are still current, so a later registration
    // is left alone.
    if (GetAppServices() == &appServices_) SetAppServices(previousServices_);
    DeleteMainGameProfile(profile_);
    DeleteGameSettings(settings_);
}

uint8_t* CMainApp::GetGameSnapshot() { return MainGameSnapshot(profile_); }

void CMainApp::LoadGameSettings() { ::LoadGameSettings(services_.GetGameIniPath(), settings_); }

void CMainApp::ShowSettingsDialog() {
    CSettingsDlg dialog(m_pMainWnd);
    dialog.Settings() = *settings_;
    dialog.SetLiveTargets(settings_, GetTableScene());
    // Only IDOK copies the dialog's values back over the record.
    if (dialog.DoModal() == IDOK) *settings_ = dialog.Settings();
}

CPlayerDetailsDlg* CMainApp::GetPlayerDetailsDialog() const {
    // FromHandlePermanent gives null when no MFC object is attached to the handle, for example
    // before the first dialog or after its window is gone; dynamic_cast gives null for any other
    // class.
    return dynamic_cast<CPlayerDetailsDlg*>(CWnd::FromHandlePermanent(detailsWindow_));
}

void CMainApp::ShowPlayerDetails(const PlayerRecord* record) {
    auto* frame = dynamic_cast<CMJGameFrameWnd*>(m_pMainWnd);
    if (!record || !frame || !frame->GetSafeHwnd()) return;
    // A copy, so the watched name can be filled in without touching the caller's record.
    PlayerRecord shown = *record;
    // For a looker, the name of the player in the looked-on chair goes into watchedName; an empty
    // chair gives an empty name.
    if (shown.lookerFlag != 0) {
        const PlayerRecord* watched = roster_.Seat(shown.chair);
        CString name = watched ? FieldText(watched->userName, sizeof watched->userName) : CString();
        SetFieldText(shown.watchedName, sizeof shown.watchedName, name);
    }
    CPlayerDetailsDlg* dialog = GetPlayerDetailsDialog();
    if (!dialog) {
        dialog = new CPlayerDetailsDlg;
        // On failure the dialog is deleted and detailsWindow_ is not set, so the next call tries
        // again.
        if (!dialog->Create(kPlayerDetailsTemplate, frame)) {
            WriteLog("the player details dialog could not be made");
            delete dialog;
            return;
        }
        detailsWindow_ = dialog->m_hWnd;
    }
    CWnd* player = frame->GetPlayerView();
    CWnd* table = frame->GetTableView();
    // Placement is skipped when either pane is missing; the record is still shown.
    if (player && table) dialog->PlaceBeside(player->GetSafeHwnd(), table->GetSafeHwnd());
    dialog->ShowRecord(&shown);
    ::RedrawWindow(dialog->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dialog->ShowWindow(SW_SHOW);
}

void CMainApp::SaveGameSettings() { ::SaveGameSettings(services_.GetGameIniPath(), *settings_); }

BOOL CMainApp::InitInstance() {
    // Settings are loaded first, so the base start-up already sees them.
    LoadGameSettings();
    SetPlayerCount(kMainPlayerCount);
    if (!CMJGameApp::InitInstance()) return FALSE;
    if (CreateGameWindow()) return TRUE;
    // Connected, but no window: the hall would otherwise wait for this game.
    CloseConnection();
    SendExitReport(nullptr);
    return FALSE;
}

EngineSystem* CMainApp::GetTableEngine() { return &scene_; }

const CRuntimeClass* CMainApp::GetGameFrameClass() { return RUNTIME_CLASS(CMainFrame); }

bool CMainApp::CreateGameWindow() { return RunGameWindowTemplate(false); }

int CMainApp::ExitInstance() {
    // Settings are written before the base shutdown runs.
    SaveGameSettings();
    return CMJGameApp::ExitInstance();
}
