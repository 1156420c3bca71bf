// CMainFrame: this game's main frame: the Mahjong frame with this game's
// advert and chat panes and a fixed advert height.
#pragma once
#include "shell/mahjong/mj_game_frame_wnd.h"

constexpr int kMainAdvertHeight = 140;
constexpr int kMainAdvertHeightSmall = 116;

class CMainFrame : public CMJGameFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

protected:
    const CRuntimeClass* GetAdvertPaneClass() override;
    const CRuntimeClass* GetChatPaneClass() override;
    int GetAdvertPaneHeight() override;
};
