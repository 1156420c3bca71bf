// CMJGamePlayerView: the Mahjong layer's player list pane, the one the frame
// creates: the look permission of the lookers-on who watch my seat (menu item
// 1906 and the look-card popup's answers) and the pane's background colour.
#pragma once
#include <vector>

#include "resources/resource_ids.h"
#include "shell/framework/game_player_view.h"

class CMJGameApp;

constexpr UINT kPlayerPaneTemplate = IDD_PLAYER_PANE;
constexpr UINT kLookCardAskSound = 29015;
constexpr COLORREF kLookCardPopupColour = 0x808000;
constexpr int kLookCardPopupWidth = 160;
constexpr int kLookCardPopupHeight = 80;
constexpr int kLookCardPopupMargin = 10;
constexpr int kLookCardPopupSeconds = 30;
// Open popups of one kind (look-card or quit): one for each looker-on slot,
// so that a flood of askers nobody knows cannot open windows without end.
constexpr size_t kMaxLookCardPopups = kLookerSlots;

class CMJGamePlayerView : public CGamePlayerView {
    DECLARE_DYNCREATE(CMJGamePlayerView)
public:
    CMJGamePlayerView();
    ~CMJGamePlayerView() override;

    void OnInitialUpdate() override;
    void UpdateRoundResult(const uint8_t* body, size_t length) override;
    void CustomizeContextMenu(int row, CIconMenu* menu) override;

    // The asks whose popup is open: one look-card popup (WM_LOOKCARD_ANSWER)
    // and one quit popup (WM_QUIT_REQUEST_ANSWER) per asker, at most
    // kMaxLookCardPopups of each. An answer is taken once, while its popup
    // shows it as clicked, whatever became of the round meanwhile; this pane
    // has no handler for the quit answer (CPlayerView has).
    // False (logged) when the ask may not open a popup now.
    bool MayAsk(UINT answerMessage, int32_t asker);
    void AddAsk(UINT answerMessage, int32_t asker, HWND popup);
    size_t OpenAsks() const { return asks_.size(); }

protected:
    // Whether command 1906 may toggle now (a round's play phase).
    virtual bool MayToggleLook();
    CMJGameApp* MJApp();
    void OnMenuAllowLook();
    LRESULT OnLookCardAnswer(WPARAM wParam, LPARAM lParam);
    // Takes the pending ask that the message answers; false (logged) for an
    // answer nobody asked for, a second one, or one unlike the popup's.
    bool TakeAsk(UINT answerMessage, int32_t asker, bool answer);
    // Sends the look permission and shows its chat line; false when not sent.
    bool AnswerLook(int32_t userId, bool allow);

    struct Ask {
        UINT answerMessage;
        int32_t asker;
        HWND popup;
    };
    std::vector<Ask> asks_;
    DECLARE_MESSAGE_MAP()
};

// Opens the look-card consent popup for the asker in the main window's corner;
// its answer goes to the pane.
void ShowLookCardPopup(CWnd* pane, int32_t asker);
// Shows an answer popup (colour 0x808000, 30 s) at the main window's bottom
// right corner, leaving the focus with foreground.
class CPopupNotifyDlg;
// The popup's window, or null when it could not be shown (it is then deleted).
HWND ShowCornerPopup(CPopupNotifyDlg* popup, UINT templateId, int width, int height, CWnd* foreground);
