// CMainAppServices: the application's services as the engine and the table
// game reach them (the engine's AppServices), answered from CMainApp. The
// application registers it with SetAppServices in its constructor.
#pragma once
#include "shell/final/scene_request_sender.h"
#include "engine/core/app_services.h"

// Only a pointer is held, so a declaration is enough here.
class CMainApp;

// One instance lives inside CMainApp and points back to it, so it must not be used once the
// application is gone.
class CMainAppServices : public AppServices {
public:
    // The application's requester is made before its services.
    explicit CMainAppServices(CMainApp* app);

    // The scene, plates, profile and settings handed out here are owned by CMainApp, and callers
    // must not delete them.
    GameTableScene* GetTableScene() override;
    CGameSeatPlates* GetSeatPlates() override;
    CGameProfile* GetGameProfile() override;
    // Hands out the member below, so the engine sees a GameRequester while the application's
    // CMainRequester stays behind it.
    GameRequester* GetRequester() override { return &requests_; }
    uint8_t* GetGameSnapshot() override;
    // The int-returning Is methods answer 0 or 1, except IsStandAloneMode, which passes the
    // application's value through.
    int IsSilent() override;
    GameSettings& GetGameSettings() override;

    // These four come from the application's CommandLine() record.
    int GetMyUserId() override;
    int GetMyRoom() override;
    int GetMyTable() override;
    int GetMyChair() override;
    RequestHeader GetRequestHeader() override;
    int GetSeatUserId(int chair) override;
    // The out-parameter getters replace out's contents rather than appending to them.
    void GetSeatName(std::string& out, int chair) override;
    std::string GetSeatDisplayName(int chair) override;
    bool GetSeatInfo(int chair, SeatInfo* out) override;
    std::string GetCaptionTitle() override;
    int GetPortraitImageIndex(int pictureId) override;
    HIMAGELIST GetPortraitImageList(int size) override;
    int IsLookingOn() override;
    int IsSmallScreen() override;
    int IsInRunningGame() override;
    int IsNoStartButtonRoom() override;
    int GetRestartFlag() override;
    int IsStandAloneMode() override;
    void GetAppName(std::string& out) override;
    void GetExeFolder(std::string& out) override;
    void GetGameIniPath(std::string& out) override;
    // Unlike the getters above, this appends to the lists it is given.
    void LoadVoiceFolders(std::vector<std::string>* list0, std::vector<std::string>* list1) override;
    void GetMachineUniqueId(char* buffer, size_t size) override;

    void AppendChatLine(const char* text) override;
    int IsGamePlaying() override;
    void PlayResourceSound(int resourceId, unsigned flags) override;
    void SetPlayerCount(int count) override;
    void SetTableViewStyle(int style) override;
    void OnNetworkException() override;

    // These three look the main frame up on each call and answer null or 0 while there is none.
    TableHostPane* GetTableView() override;
    int GetTableViewWidth() override;
    int GetTableViewHeight() override;
    bool AppendChatLinkLine(const char* text) override;
    bool IsMainWindowVisible() override;
    bool SaveDesktopScreenshot(const char* path, int quality) override;

private:
    // Borrowed: the application owns this object.
    CMainApp* app_;
    // The scene's requests, carried by the application's requester.
    SceneRequestSender requests_;
};
