// CMJChatView2: the fallback chat pane, used when the chat pane
// cannot be made: an empty pane that only paints itself white. While it is in
// use the frame answers null for the chat pane and no chat line is printed.
#pragma once
#include "resources/resource_ids.h"
#include "shell/framework/game_form_view.h"

constexpr UINT kFallbackChatPaneTemplate = IDD_FALLBACK_CHAT_PANE;

class CMJChatView2 : public CGameFormView {
    DECLARE_DYNCREATE(CMJChatView2)
public:
    CMJChatView2();
    ~CMJChatView2() override;

    void OnDraw(CDC* dc) override;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
