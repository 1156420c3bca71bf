// The main frame's private window messages and timers, shared by the frame,
// its panes and the dispatcher.
#pragma once
#include <windows.h>

// frame's own (posted by OnHallStart): enter the game; no arguments
constexpr UINT WM_ENTER_GAME = WM_APP + 1558;          // 34326
// download thread -> frame (posted): wparam the NotifyDownloadRequest
constexpr UINT WM_NOTIFY_DOWNLOADED = WM_APP + 1559;   // 34327
// frame -> itself (sent) and on to the panes: the game has been entered.
// To the advert pane it is posted with wparam a new[] copy of the advert address (the pane frees it).
constexpr UINT WM_GAME_ENTERED = WM_APP + 1457;        // 34225
// table scene, player list, any pane -> chat pane (sent): wparam a chat
// mark-up line (const char*, living during the call), lparam 0
constexpr UINT WM_CHAT_APPEND = WM_APP + 1461;         // 34229
// dispatcher -> advert pane (posted): wparam a new[] copy of the address (the pane frees it)
constexpr UINT WM_ADVERT_URL = WM_APP + 1466;          // 34234

// ---- frame timers
constexpr UINT_PTR kHallWatchTimer = 1;
constexpr UINT kHallWatchMs = 1000;
constexpr UINT_PTR kNoticeTimer = 2;
constexpr UINT_PTR kOpponentLeftTimer = 3;
constexpr UINT kOpponentLeftMs = 3000;
constexpr UINT_PTR kKeepAliveTimer = 5;
constexpr int kDefaultKeepAliveSeconds = 60;

// player list -> chat pane (sent): wParam the text for the input box.
constexpr UINT WM_CHAT_SET_INPUT = WM_APP + 1462;    // 34230
