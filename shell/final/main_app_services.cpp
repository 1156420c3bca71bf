/*
 * Answers the engine's AppServices calls from CMainApp. Most methods read the application's
 * command line, roster, services or main frame and convert MFC types to the engine's: CString to
 * std::string, and bool to 0 or 1. Frame-based answers look the main window up on each call and
 * give null or 0 when it is not a CGameFrameWnd. Seat-name and machine-id copies are bounded by
 * both buffers and leave the destination NUL-terminated.
 */
#include "shell/final/main_app.h"
#include "shell/final/main_app_services.h"

#include <algorithm>
#include <cstring>

#include "net/machine_identity.h"
#include "shell/controls/screenshot_writer.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/game_table_view.h"

namespace {

// dynamic_cast gives null before the main window exists or when it is another class.
CGameFrameWnd* MainFrame(CMainApp* app) { return dynamic_cast<CGameFrameWnd*>(app->m_pMainWnd); }

// The characters are copied up to the CString's first NUL.
std::string Text(const CString& text) { return std::string((const char*)text); }

}  // namespace

// CMainApp declares requester_ before appServices_, so the requester is already constructed when
// its pointer is taken here.
CMainAppServices::CMainAppServices(CMainApp* app) : app_(app), requests_(app->MainRequester()) {}

GameTableScene* CMainAppServices::GetTableScene() { return &app_->Scene(); }

CGameSeatPlates* CMainAppServices::GetSeatPlates() { return app_->GetGameSeatPlates(); }

CGameProfile* CMainAppServices::GetGameProfile() { return app_->GetGameProfile(); }

uint8_t* CMainAppServices::GetGameSnapshot() { return app_->GetGameSnapshot(); }

int CMainAppServices::IsSilent() { return app_->IsSilent() ? 1 : 0; }

GameSettings& CMainAppServices::GetGameSettings() { return *app_->Settings(); }

int CMainAppServices::GetMyUserId() { return app_->CommandLine().myUserId; }

int CMainAppServices::GetMyRoom() { return app_->CommandLine().roomId; }

int CMainAppServices::GetMyTable() { return app_->CommandLine().myTable; }

int CMainAppServices::GetMyChair() { return app_->CommandLine().myChair; }

// The header holds the four command-line values in the order user, room, table, chair.
RequestHeader CMainAppServices::GetRequestHeader() {
    return RequestHeader{GetMyUserId(), GetMyRoom(), GetMyTable(), GetMyChair()};
}

int CMainAppServices::GetSeatUserId(int chair) { return app_->Roster().GetSeatUserId(chair); }

void CMainAppServices::GetSeatName(std::string& out, int chair) {
    out = Text(app_->Roster().GetSeatName(chair));
}

std::string CMainAppServices::GetSeatDisplayName(int chair) {
    return Text(app_->Roster().GetSeatDisplayName(chair));
}

bool CMainAppServices::GetSeatInfo(int chair, SeatInfo* out) {
    // Chairs outside 0..kSeatCount-1 are refused before the roster is asked.
    const PlayerRecord* seat = chair >= 0 && chair < kSeatCount ? app_->Roster().Seat(chair) : nullptr;
    if (!seat || !out) return false;
    *out = SeatInfo{};
    out->userId = seat->userId;
    // The copy never reads past the seat's field and leaves at least one zero byte in out; for
    // example, if both fields were 32 bytes, at most 31 would be copied.
    const size_t n = strnlen(seat->userName, std::min(sizeof seat->userName, sizeof out->userName - 1));
    std::memcpy(out->userName, seat->userName, n);
    out->voiceType = seat->voiceKind;
    out->pictureId = seat->pictureId;
    return true;
}

std::string CMainAppServices::GetCaptionTitle() { return Text(app_->GetTitle()); }

int CMainAppServices::GetPortraitImageIndex(int pictureId) {
    return app_->Services().GetPortraitImageIndex(pictureId);
}

HIMAGELIST CMainAppServices::GetPortraitImageList(int size) {
    // Any size other than the two known ones gives null.
    if (size == kPortraitLarge) return app_->Services().LargePortraits().GetSafeHandle();
    if (size == kPortraitSmall) return app_->Services().SmallPortraits().GetSafeHandle();
    return nullptr;
}

int CMainAppServices::IsLookingOn() { return app_->IsLooker() ? 1 : 0; }

int CMainAppServices::IsSmallScreen() { return app_->IsSmallScreen() ? 1 : 0; }

int CMainAppServices::IsStandAloneMode() { return app_->IsStandAloneMode(); }

int CMainAppServices::IsInRunningGame() { return app_->IsInRunningGame() ? 1 : 0; }

int CMainAppServices::IsNoStartButtonRoom() { return app_->Roster().IsNoStartButtonRoom() ? 1 : 0; }

int CMainAppServices::GetRestartFlag() { return app_->CommandLine().restartFlag; }

void CMainAppServices::GetAppName(std::string& out) { out = Text(app_->GetCodeName()); }

void CMainAppServices::GetExeFolder(std::string& out) { out = Text(app_->Services().GetExeFolder()); }

void CMainAppServices::GetGameIniPath(std::string& out) { out = Text(app_->Services().GetGameIniPath()); }

// Either list may be null, and that kind's names are then skipped while the other kind's are still
// copied; names are appended, so entries already in a list stay.
void CMainAppServices::LoadVoiceFolders(std::vector<std::string>* list0, std::vector<std::string>* list1) {
    std::vector<CString> found[2];
    app_->LoadVoiceFolders(&found[0], &found[1]);
    std::vector<std::string>* lists[2] = {list0, list1};
    for (int kind = 0; kind < 2; ++kind) {
        if (!lists[kind]) continue;
        for (const CString& name : found[kind]) lists[kind]->push_back(Text(name));
    }
}

void CMainAppServices::GetMachineUniqueId(char* buffer, size_t size) {
    // A null or zero-size buffer is left untouched.
    if (!buffer || size == 0) return;
    char text[kMachineIdBufferBytes] = {};
    ::GetMachineUniqueId(text);
    // The copy stops at the first NUL and at size-1, so a short buffer gets a truncated but
    // terminated id.
    const size_t n = strnlen(text, std::min(sizeof text, size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void CMainAppServices::AppendChatLine(const char* text) {
    CGameFrameWnd* frame = MainFrame(app_);
    CWnd* chat = frame ? frame->GetChatView() : nullptr;
    // The line is sent only when the chat pane has a window; otherwise it is dropped.
    if (chat && chat->GetSafeHwnd()) SendChatText(chat->GetSafeHwnd(), WM_CHAT_APPEND, text);
}

int CMainAppServices::IsGamePlaying() { return app_->IsGamePlaying() ? 1 : 0; }

void CMainAppServices::PlayResourceSound(int resourceId, unsigned flags) {
    app_->PlayResourceSound(static_cast<UINT>(resourceId), flags);
}

void CMainAppServices::SetPlayerCount(int count) { app_->SetPlayerCount(count); }

void CMainAppServices::SetTableViewStyle(int style) { app_->SetTableViewStyle(style); }

void CMainAppServices::OnNetworkException() { app_->OnNetworkException(); }

TableHostPane* CMainAppServices::GetTableView() {
    CGameFrameWnd* frame = MainFrame(app_);
    // Null when there is no frame or when its table pane is not a CGameTableView.
    return frame ? dynamic_cast<CGameTableView*>(frame->GetTableView()) : nullptr;
}

int CMainAppServices::GetTableViewWidth() {
    CGameFrameWnd* frame = MainFrame(app_);
    return frame ? frame->GetTableViewWidth() : 0;
}

int CMainAppServices::GetTableViewHeight() {
    CGameFrameWnd* frame = MainFrame(app_);
    return frame ? frame->GetTableViewHeight() : 0;
}

bool CMainAppServices::AppendChatLinkLine(const char* text) { return app_->AppendChatLinkLine(text); }

bool CMainAppServices::IsMainWindowVisible() {
    HWND main = app_->GetMainWindow();
    // False when the application has no main window handle.
    return main && ::IsWindowVisible(main);
}

bool CMainAppServices::SaveDesktopScreenshot(const char* path, int quality) {
    // The Win32 BOOL result is turned into a bool.
    return ::SaveDesktopScreenshot(path, quality) != FALSE;
}
