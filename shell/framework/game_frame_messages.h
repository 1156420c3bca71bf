// The main frame's private window messages and timers, shared by the frame,
// its panes and the dispatcher.
#pragma once
#include <windows.h>

#include "shell/controls/chat_messages.h"  // the chat pane's messages

#include <cstdint>

// frame's own (posted by OnHallStart): enter the game; no arguments
constexpr UINT WM_ENTER_GAME = WM_APP + 1558;  // 34326
// Messages whose wparam is a heap block carry one handed over under its kind
// (net/hand_over_registry.h): the receiver takes it from the registry before
// it reads or frees it, and drops a message naming anything else.
// download thread -> frame (posted): wparam the thread's NotifyDownloadRequest
// (kHandOverNoticeDownload), which the frame frees
constexpr UINT WM_NOTIFY_DOWNLOADED = WM_APP + 1559;  // 34327
// frame -> itself (sent) and on to the panes: the game has been entered,
// once per entry; wparam a token handed over for the call
// (kHandOverGameEntered, SendGameEntered): a frame or pane enters only on it.
// To the advert pane it is posted with wparam a new[] copy of the advert
// address (kHandOverPaneText; the pane frees it).
constexpr UINT WM_GAME_ENTERED = WM_APP + 1457;  // 34225
// dispatcher -> advert pane (posted): wparam a new[] copy of the address
// (kHandOverPaneText; the pane frees it)
constexpr UINT WM_ADVERT_URL = WM_APP + 1466;  // 34234

constexpr uint32_t kHandOverNoticeDownload = 0x4E4F5449;  // "NOTI"
constexpr uint32_t kHandOverPaneText = 0x50545854;        // "PTXT"
constexpr uint32_t kHandOverPlayerRecord = 0x50524543;    // "PREC": valid during the sent message only
constexpr uint32_t kHandOverGameEntered = 0x47454E54;     // "GENT": valid during the sent message only

// The entry as the frame passes it on: sends WM_GAME_ENTERED to window with a
// token of its own handed over for the call; returns the window's answer.
LRESULT SendGameEntered(HWND window);
// True when a WM_GAME_ENTERED's wparam is the token of an entry being sent
// (it stays valid for the whole call: a handler and the base handlers it calls
// may each ask). Otherwise false, with a bounded log line naming who dropped it.
bool IsGameEntry(WPARAM wParam, const char* who);

// ---- frame timers
constexpr UINT_PTR kHallWatchTimer = 1;
constexpr UINT kHallWatchMs = 1000;
constexpr UINT_PTR kNoticeTimer = 2;
constexpr UINT_PTR kOpponentLeftTimer = 3;
constexpr UINT kOpponentLeftMs = 3000;
constexpr UINT_PTR kKeepAliveTimer = 5;
constexpr int kDefaultKeepAliveSeconds = 60;
