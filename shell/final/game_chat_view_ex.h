// CGameChatViewEx: this game's chat pane: a 48-byte input
// limit, seven quick phrases, links never signed, and a link whose text
// begins with "file:///" opened by the shell, but only inside the game's
// own temp folder (the screenshot line's link).
#pragma once
#include "shell/mahjong/mj_game_chat_view.h"

constexpr int kChatInputLimit = 48;
constexpr COLORREF kChatExBackColor = 0xFFFFF0;
extern const char* const kQuickPhrases[7];

class CGameChatViewEx : public CMJGameChatView {
    DECLARE_DYNCREATE(CGameChatViewEx)
public:
    CGameChatViewEx();
    ~CGameChatViewEx() override;

    void OnInitialUpdate() override;

protected:
    void OnChatLink(const char* text, long position) override;
};
