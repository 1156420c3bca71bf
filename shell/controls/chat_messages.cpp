/*
 * Holds both sides of the chat pane's text messages. The sender hands the text over under
 * kHandOverChatText for the send, and the receiver reads it only while the registry holds it.
 */
#include <winsock2.h>

#include "shell/controls/chat_messages.h"

#include "net/hand_over_registry.h"

LRESULT SendChatText(HWND pane, UINT message, const char* text, LPARAM lParam) {
    if (!pane || !text) return 0;
    bool taken = false;
    return SendHandedOver(pane, message, kHandOverChatText, const_cast<char*>(text), lParam, &taken);
}

const char* TakeChatText(WPARAM wParam, const char* what) {
    const char* text = reinterpret_cast<const char*>(wParam);
    return TakeHandedOver(kHandOverChatText, text, what) ? text : nullptr;
}
