// CMJMsgHandler: the Mahjong layer of the dispatcher: the notifications of a
// Mahjong round, handed to the table scene, the profile and the panes.
#pragma once
#include "shell/framework/game_msg_handler.h"

// Declared only, so including this header pulls in none of their definitions; the .cpp includes
// them.
class CMJGameApp;
class CMJGameChatView;
class CMJGameFrameWnd;
class TableSceneServices;

// Notification ids of this layer. Dispatch handles exactly these and sends any other id to
// CGameMsgHandler; the three kong ids share OnKongNotify.
constexpr uint32_t kNoteRoundStart = 211040;
constexpr uint32_t kNoteRoundResult = 211080;
constexpr uint32_t kNotePlayerReady = 201160;
constexpr uint32_t kNoteDiscard = 221170;
constexpr uint32_t kNoteDraw = 229160;
constexpr uint32_t kNoteLookCardAsk = 221050;
constexpr uint32_t kNoteSeeHandAnswer = 221160;
constexpr uint32_t kNoteHand = 221200;
constexpr uint32_t kNoteTurn = 229165;
constexpr uint32_t kNotePeng = 229170;
constexpr uint32_t kNotePengDone = 229185;
constexpr uint32_t kNoteChi = 229175;
constexpr uint32_t kNoteChiDone = 229190;
constexpr uint32_t kNoteGang = 229180;
constexpr uint32_t kNoteKong1 = 229195;
constexpr uint32_t kNoteKong2 = 229197;
constexpr uint32_t kNoteKong3 = 229199;
constexpr uint32_t kNoteFlower = 229210;
constexpr uint32_t kNoteLinkLost = 229405;
constexpr uint32_t kNoteSystem = 229500;
constexpr uint32_t kNoteWaitForTable = 211300;
constexpr uint32_t kNoteAdvertUrl = 211400;

// Byte offset of the advert address text in its notification. Dispatch also takes it as that
// notification's minimum length, so a shorter body is dropped.
constexpr size_t kAdvertUrlOffset = 32;
extern const char kLinkLostText[];        // "网络连接中断，请重新登录大厅"
extern const char kRefreshRankingText[];  // "刷新排名"

// Keeps no Mahjong objects of its own. The application, main frame, scene and panes it reaches are
// looked up on each call.
class CMJMsgHandler : public CGameMsgHandler {
public:
    CMJMsgHandler();
    ~CMJMsgHandler() override;

    // Returns the chosen handler's result, 0 for a dropped body, or the base result for ids not of
    // this layer.
    int Dispatch(uint32_t id, const uint8_t* body, size_t length) override;
    int OnScoresUpdated(const uint8_t* body, size_t length) override;
    int OnGameAborted(const uint8_t* body, size_t length) override;
    // A random-table round is handled as an ordinary round start.
    int OnRandomTableRound(const uint8_t* body, size_t length) override;
    // The handlers return 1 after acting; those that need the application, the scene or a pane
    // return 0 without it.
    virtual int OnRoundStart(const uint8_t* body, size_t length);
    virtual int OnRoundResult(const uint8_t* body, size_t length);
    virtual int OnPlayerReady(const uint8_t* body, size_t length);
    virtual int OnDiscardNotify(const uint8_t* body, size_t length);
    virtual int OnDrawNotify(const uint8_t* body, size_t length);
    virtual int OnLookCardAsk(const uint8_t* body, size_t length);
    virtual int OnSeeHandAnswer(const uint8_t* body, size_t length);
    virtual int OnHandNotify(const uint8_t* body, size_t length);
    virtual int OnTurnNotify(const uint8_t* body, size_t length);
    virtual int OnPengNotify(const uint8_t* body, size_t length);
    virtual int OnPengDoneNotify(const uint8_t* body, size_t length);
    virtual int OnChiNotify(const uint8_t* body, size_t length);
    virtual int OnChiDoneNotify(const uint8_t* body, size_t length);
    virtual int OnGangNotify(const uint8_t* body, size_t length);
    // Takes the id, since all three kong notifications arrive here.
    virtual int OnKongNotify(uint32_t id, const uint8_t* body, size_t length);
    virtual int OnFlowerNotify(const uint8_t* body, size_t length);
    virtual int OnLinkLost(const uint8_t* body, size_t length);
    virtual int OnSystemNotify(const uint8_t* body, size_t length);
    virtual int OnWaitForTable(const uint8_t* body, size_t length);
    virtual int OnAdvertUrl(const uint8_t* body, size_t length);

protected:
    // Null when the application is not a CMJGameApp, and Scene is then null too.
    CMJGameApp* MJApp() const;
    CMJGameFrameWnd* MJFrame();
    TableSceneServices* Scene() const;
    // The modal box of a lost link (tests replace it).
    virtual void ShowLinkLostBox();
    // The frame's chat pane as the Mahjong layer's, when it is one.
    CMJGameChatView* MJChatPane();
    void ClickRefreshRanking();
};
