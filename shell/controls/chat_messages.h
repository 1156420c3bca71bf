// The chat pane's private window messages, all sent with
// SendMessage; a text argument stays owned by the sender.
#pragma once
#include <windows.h>

// frame or anyone -> chat pane: empty the history
constexpr UINT WM_CHAT_CLEAR = WM_APP + 1459;  // 34227
// anyone -> chat pane: wparam a mark-up text to append
constexpr UINT WM_CHAT_APPEND = WM_APP + 1461;  // 34229
// player pane -> chat pane: wparam the text for the input box
constexpr UINT WM_CHAT_SET_INPUT = WM_APP + 1462;  // 34230
// face picker -> chat pane: wparam a face number
constexpr UINT WM_CHAT_FACE = WM_APP + 1463;  // 34231
// chat pane -> itself: wparam the clicked link's text, lparam its first character's position
constexpr UINT WM_CHAT_LINK = WM_APP + 1464;  // 34232
