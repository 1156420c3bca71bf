// The chat pane's private window messages, all sent with
// SendMessage; a text argument stays owned by the sender.
#pragma once
#include <windows.h>

#include <cstdint>

// frame or anyone -> chat pane: empty the history
constexpr UINT WM_CHAT_CLEAR = WM_APP + 1459;  // 34227
// A text argument is handed over under kHandOverChatText for the time of the
// send (SendChatText): the pane reads only a text the registry holds.
// anyone -> chat pane: wparam a mark-up text to append
constexpr UINT WM_CHAT_APPEND = WM_APP + 1461;  // 34229
// player pane -> chat pane: wparam the text for the input box
constexpr UINT WM_CHAT_SET_INPUT = WM_APP + 1462;  // 34230
// face picker -> chat pane: wparam a face number, taken only while the
// picker's click sends it (CFacePicker::GetPickedFace)
constexpr UINT WM_CHAT_FACE = WM_APP + 1463;  // 34231
// chat pane -> itself: wparam the clicked link's text, lparam its first character's position
constexpr UINT WM_CHAT_LINK = WM_APP + 1464;  // 34232

constexpr uint32_t kHandOverChatText = 0x43545854;  // "CTXT": valid during the sent message only

// Sends one of the text messages above to the pane with text handed over; 0
// when there is no pane or text.
LRESULT SendChatText(HWND pane, UINT message, const char* text, LPARAM lParam = 0);
// The receiver's side: the text when the registry held it (taken), else null
// with a log line naming what.
const char* TakeChatText(WPARAM wParam, const char* what);
