#include "shell/final/main_app.h"

#include "net/net_log.h"
#include "shell/final/main_frame.h"

const char kMainCodeName[] = "Mrlk";

CGameProfile* NewMainGameProfile();
void DeleteMainGameProfile(CGameProfile* profile);
uint8_t* MainGameSnapshot(CGameProfile* profile);

CMainApp::CMainApp()
    : CMJGameApp(kMainCodeName, kDefaultGamePort, kGameVersionMajor, kGameVersionMinor),
      settings_(NewGameSettings()),
      profile_(NewMainGameProfile())
{
    requester_.SetHost(this);
}

CMainApp::~CMainApp()
{
    DeleteMainGameProfile(profile_);
    DeleteGameSettings(settings_);
}

uint8_t* CMainApp::GetGameSnapshot() { return MainGameSnapshot(profile_); }

void CMainApp::LoadGameSettings() { ::LoadGameSettings(services_.GetGameIniPath(), settings_); }

void CMainApp::SaveGameSettings() { ::SaveGameSettings(services_.GetGameIniPath(), *settings_); }

BOOL CMainApp::InitInstance()
{
    LoadGameSettings();
    SetPlayerCount(kMainPlayerCount);
    if (!CMJGameApp::InitInstance()) return FALSE;
    if (CreateGameWindow()) return TRUE;
    // Connected, but no window: the hall would otherwise wait for this game.
    CloseConnection();
    SendExitReport(nullptr);
    return FALSE;
}

const CRuntimeClass* CMainApp::GetGameFrameClass() { return RUNTIME_CLASS(CMainFrame); }

bool CMainApp::CreateGameWindow()
{
    return RunGameWindowTemplate(false);
}

int CMainApp::ExitInstance()
{
    SaveGameSettings();
    return CMJGameApp::ExitInstance();
}
