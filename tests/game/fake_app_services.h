// A stand-in for the shell's application services: fixed answers the test
// sets, and a record of the sounds asked for.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/app_services.h"

// A table pane whose timer calls do nothing and whose clock timer id is always 0.
class FakeTablePane : public TableHostPane {
public:
  void KillTimers() override {}
  void StartClockTimer() override {}
  void RestartClockTimer() override {}
  UINT_PTR GetClockTimerId() const override { return 0; }
};

// Tests fix the answers by setting the public fields; most other queries return zero, null, false
// or an empty string.
class FakeAppServices : public AppServices {
public:
  // Starts at -1 and is returned both by GetMyChair and as the last field of GetRequestHeader.
  int myChair = -1;
  int smallScreen = 0;
  int tableWidth = 0;
  int tableHeight = 0;
  std::string seatNames[kSeatCount];
  // Each PlayResourceSound call appends its (resourceId, flags) pair in call order; nothing here
  // clears it.
  std::vector<std::pair<int, unsigned>> sounds;
  FakeTablePane pane;
  GameSettings settings;

  GameTableScene* GetTableScene() override { return nullptr; }
  CGameSeatPlates* GetSeatPlates() override { return nullptr; }
  CGameProfile* GetGameProfile() override { return nullptr; }
  GameRequester* GetRequester() override { return nullptr; }
  uint8_t* GetGameSnapshot() override { return nullptr; }
  int IsSilent() override { return 0; }
  // Returns a reference to the member, so the scene's writes land in the settings the test reads
  // back.
  GameSettings& GetGameSettings() override { return settings; }

  int GetMyUserId() override { return 0; }
  int GetMyRoom() override { return 0; }
  int GetMyTable() override { return 0; }
  int GetMyChair() override { return myChair; }
  RequestHeader GetRequestHeader() override { return RequestHeader{0, 0, 0, myChair}; }
  int GetSeatUserId(int) override { return 0; }
  // A chair outside 0 to kSeatCount - 1, such as -1, yields an empty name instead of indexing
  // seatNames.
  void GetSeatName(std::string& out, int chair) override {
    out = chair >= 0 && chair < kSeatCount ? seatNames[chair] : std::string();
  }
  // Goes through the virtual GetSeatName, so a subclass that overrides it changes this answer too.
  std::string GetSeatDisplayName(int chair) override {
    std::string name;
    GetSeatName(name, chair);
    return name;
  }
  bool GetSeatInfo(int, SeatInfo*) override { return false; }
  std::string GetCaptionTitle() override { return std::string(); }
  int GetPortraitImageIndex(int) override { return -1; }
  HIMAGELIST GetPortraitImageList(int) override { return nullptr; }
  int IsLookingOn() override { return 0; }
  int IsSmallScreen() override { return smallScreen; }
  int IsInRunningGame() override { return 0; }
  int IsNoStartButtonRoom() override { return 0; }
  int GetRestartFlag() override { return 0; }
  int IsStandAloneMode() override { return 0; }
  void GetAppName(std::string& out) override { out = "Mrlk"; }
  void GetExeFolder(std::string& out) override { out = ".\\"; }
  void GetGameIniPath(std::string& out) override { out = ".\\Mrlk.ini"; }
  // Writes only a terminating zero, giving an empty id; with size 0 nothing is written.
  void GetMachineUniqueId(char* buffer, size_t size) override {
    if (size) buffer[0] = 0;
  }

  void AppendChatLine(const char*) override {}
  int IsGamePlaying() override { return 0; }
  void PlayResourceSound(int resourceId, unsigned flags) override {
    sounds.emplace_back(resourceId, flags);
  }
  void SetPlayerCount(int) override {}
  void SetTableViewStyle(int) override {}
  void OnNetworkException() override {}

  // Hands out the member pane, so the pointer stays valid only while this object lives.
  TableHostPane* GetTableView() override { return &pane; }
  int GetTableViewWidth() override { return tableWidth; }
  int GetTableViewHeight() override { return tableHeight; }
  bool AppendChatLinkLine(const char*) override { return false; }
  bool IsMainWindowVisible() override { return false; }
  void SaveDesktopScreenshot(const char*, int) override {}
};

// Installs a fake for the life of a test and removes it after.
class ScopedAppServices {
public:
  // The fake must outlive this guard, since the destructor only resets the services to nullptr;
  // copying is deleted so the reset happens once.
  explicit ScopedAppServices(AppServices* services) { SetAppServices(services); }
  ~ScopedAppServices() { SetAppServices(nullptr); }
  ScopedAppServices(const ScopedAppServices&) = delete;
  ScopedAppServices& operator=(const ScopedAppServices&) = delete;
};
