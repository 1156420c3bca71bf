#include "shell/final/main_app.h"

#include "game/seat_plates.h"
#include "net/net_log.h"
#include "shell/final/main_frame.h"
#include "shell/final/settings_dlg.h"

const char kMainCodeName[] = "Mrlk";
const char kTablePictureFolder[] = "skins\\Common";

CGameProfile* NewMainGameProfile();
void DeleteMainGameProfile(CGameProfile* profile);
uint8_t* MainGameSnapshot(CGameProfile* profile);

CMainApp::CMainApp()
    : CMJGameApp(kMainCodeName, kDefaultGamePort, kGameVersionMajor, kGameVersionMinor),
      settings_(NewGameSettings()),
      profile_(NewMainGameProfile()),
      sceneAdapter_(&scene_),
      appServices_(this)
{
    requester_.SetHost(this);
    previousServices_ = GetAppServices();
    SetAppServices(&appServices_);
    plates_ = new CGameSeatPlates();
    platesAdapter_.SetPlates(plates_);
}

CMainApp::~CMainApp()
{
    platesAdapter_.SetPlates(nullptr);
    delete plates_;
    if (GetAppServices() == &appServices_) SetAppServices(previousServices_);
    DeleteMainGameProfile(profile_);
    DeleteGameSettings(settings_);
}

uint8_t* CMainApp::GetGameSnapshot() { return MainGameSnapshot(profile_); }

void CMainApp::LoadGameSettings() { ::LoadGameSettings(services_.GetGameIniPath(), settings_); }

void CMainApp::ShowSettingsDialog()
{
    CSettingsDlg dialog(m_pMainWnd);
    dialog.Settings() = *settings_;
    dialog.SetLiveTargets(settings_, GetTableScene());
    if (dialog.DoModal() == IDOK) *settings_ = dialog.Settings();
}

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

bool CMainApp::HasTablePictures()
{
    const DWORD attributes = ::GetFileAttributesA(services_.GetExeFolder() + kTablePictureFolder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

EngineSystem* CMainApp::GetTableEngine()
{
    if (HasTablePictures()) return &scene_;
    WriteLog("no table pictures in the program folder (skins\\Common): the table pane stays empty");
    return nullptr;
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
