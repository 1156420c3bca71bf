// The GDI table pane with a fake scene: the memory bitmap follows the size,
// the table is drawn through it, the looker-on's look-card request, the
// action buttons' colours, and the round result reaching the pane in the
// game window.
#include <gtest/gtest.h>

#include <string>

#include "game/profile/mj_game_profile.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_view.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_frame_wnd.h"
#include "shell/mahjong/mj_game_table_view.h"
#include "shell/mahjong/mj_msg_handler.h"
#include "tests/fixtures/engine/fake_app_services.h"
#include "tests/shell/fake_table_game.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Requester double in which every call returns 0 except AskLookCard, which counts its calls.
class CountingRequester : public GameRequester {
public:
    int SendRequest(std::string*, int, const void*, uint32_t, int*, void*, uint32_t, uint32_t*,
                    bool) override {
        return 0;
    }
    int Send229080(std::string*, const void*) override { return 0; }
    int Send229000(std::string*, const void*, void*) override { return 0; }
    int Send229060(std::string*, const void*, void*) override { return 0; }
    int Send229015(std::string*, const void*, void*) override { return 0; }
    int Send229025(std::string*, const void*, int*) override { return 0; }
    int Send229030(std::string*, const void*, int*) override { return 0; }
    int SendRequest64(std::string*, int, const void*, void*, int*) override { return 0; }
    int Send221080GetCode(std::string*, const void*, uint32_t) override { return 0; }
    int Post221080(std::string*, const void*, uint32_t) override { return 0; }
    int Post229000(std::string*, const void*) override { return 0; }
    int Post229005(std::string*, const void*) override { return 0; }
    int Post229010(std::string*, const void*) override { return 0; }
    int Post229020(std::string*, const void*) override { return 0; }
    int Post229500(int) override { return 0; }
    int AskLookCard() override { return ++lookCardAsks; }
    int SendShao(std::string*, const void*, int*) override { return 0; }
    int Send229571(std::string*, const void*, int*) override { return 0; }
    int SendTan(std::string*, const void*, int*) override { return 0; }
    int SendTanFengPass() override { return 0; }
    int SendTanFengPassFor(int) override { return 0; }
    int lookCardAsks = 0;
};

// Services that hand the pane the counting requester.
struct RequesterServices : FakeAppServices {
    GameRequester* GetRequester() override { return &requester; }
    CountingRequester requester;
};

// App that records each sound request as "id/flags" instead of playing it.
class GdiApp : public CMJGameApp {
public:
    GdiApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {}
    BOOL PlayResourceSound(UINT id, DWORD flags) override {
        sounds.push_back(std::to_string(id) + "/" + std::to_string(flags));
        return TRUE;
    }
    std::vector<std::string> sounds;
};

// Size of the bitmap currently selected into the pane's memory DC.
SIZE MemoryBitmapSize(CDC& dc) {
    BITMAP info = {};
    HGDIOBJ bitmap = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP);
    ::GetObjectA(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

class GdiPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane = new CMJGameTableView;
        // Services are set before Create, and the first update follows at once, so the controls
        // are bound before any test step.
        pane->SetGameServices({&scene, &profile, &plates});
        ASSERT_TRUE(CreatePaneIn(pane, RECT{10, 20, 310, 220}));
        hwnd = pane->GetSafeHwnd();
        ::SendMessageA(hwnd, WM_INITIALUPDATE, 0, 0);
        // Points the app at the kept parent window; TearDown clears it again.
        app.m_pMainWnd = PaneTestParent();
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
    void Paint() {
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
    }
    void BecomeLooker(bool looker) {
        app.CommandLine().lookerFlag = looker ? 1 : 0;
        // Chair 2 is the seat whose name the look-card test fills in.
        app.CommandLine().myChair = 2;
    }
    COLORREF PanePixel(int x, int y) {
        HDC dc = ::GetDC(hwnd);
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(hwnd, dc);
        return c;
    }

    GdiApp app;
    RequesterServices services;
    PaneSkinLibrary skin;
    FakeTableScene scene;
    FakeGameProfile profile;
    FakeSeatPlates plates;
    CMJGameTableView* pane = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(GdiPaneTest, FirstPaintAfterAResizeRebuildsTheMemoryBitmap) {
    pane->SetTableColor(RGB(0, 0x40, 0));
    Paint();
    // The first paint builds the memory bitmap at the pane's 302 x 202 and clears the pending
    // flag.
    EXPECT_FALSE(pane->IsRebuildPending());
    SIZE first = MemoryBitmapSize(pane->MemoryDc());
    EXPECT_EQ(first.cx, 302);
    EXPECT_EQ(first.cy, 202);
    EXPECT_EQ(PanePixel(150, 100), RGB(0, 0x40, 0));
    EXPECT_EQ(scene.Count("DrawTable"), 1);
    EXPECT_EQ(plates.Count("DrawPlates"), 1);
    ASSERT_FALSE(skin.backgrounds.empty());
    // The skin library was last given the memory DC as the pane's background.
    EXPECT_EQ(skin.backgrounds.back().second, pane->MemoryDc().GetSafeHdc());

    ::SetWindowPos(hwnd, nullptr, 10, 20, 200, 100, SWP_NOZORDER);
    // A resize only marks the rebuild. The next paint rebuilds the bitmap at 202 x 102.
    EXPECT_TRUE(pane->IsRebuildPending());
    Paint();
    SIZE second = MemoryBitmapSize(pane->MemoryDc());
    EXPECT_EQ(second.cx, 202);
    EXPECT_EQ(second.cy, 102);
    EXPECT_EQ(PanePixel(190, 90), RGB(0, 0x40, 0));
    // The resize laid the controls out: the start button 80 x 30 at (cx / 2 - 40, cy - 160).
    RECT start = {};
    ::GetWindowRect(::GetDlgItem(hwnd, kStartButtonId), &start);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&start), 2);
    // 202 / 2 - 40 = 61. 102 - 160 = -58 puts the button above the top edge in a pane this short.
    EXPECT_EQ(start.left, 202 / 2 - 40);
    EXPECT_EQ(start.top, 102 - 160);
    EXPECT_EQ(scene.Count("LayoutButtons"),
              1);  // the controls are bound at the first update, after the first size
}

TEST_F(GdiPaneTest, LookerDuringARoundAsksOnceAndTheButtonIsDisabled) {
    BecomeLooker(true);
    memcpy(services.seats[2].userName, "李四", sizeof("李四"));
    profile.isPlayPhaseResult = true;
    HWND button = ::GetDlgItem(hwnd, kLookCardButtonId);
    ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kLookCardButtonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    // One click gives exactly one ask, disables the button, plays one sound and posts one chat
    // line naming seat 2's player.
    EXPECT_EQ(services.requester.lookCardAsks, 1);
    EXPECT_FALSE(::IsWindowEnabled(button));
    EXPECT_EQ(app.sounds, std::vector<std::string>{"29010/5"});
    EXPECT_EQ(services.chatLines, std::vector<std::string>{" <c=2906200>请求李四给我看牌\r\n"});
    // The look-card timer is left running. KillTimer both proves it and stops it.
    EXPECT_TRUE(::KillTimer(hwnd, kLookCardTimerId));
}

TEST_F(GdiPaneTest, NoAskWhenNotWatchingOrTheHandIsShownOrNoRoundRuns) {
    struct Case {
        bool looker, handVisible, playPhase;
    };
    // Each case removes one condition: not a looker, hand already visible, or no play phase.
    const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        BecomeLooker(c.looker);
        scene.isHandVisibleResult = c.handVisible;
        profile.isPlayPhaseResult = c.playPhase;
        ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kLookCardButtonId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, kLookCardButtonId)));
    }
    // None of the three asks or writes a chat line.
    EXPECT_EQ(services.requester.lookCardAsks, 0);
    EXPECT_TRUE(services.chatLines.empty());
}

TEST_F(GdiPaneTest, RightButtonReleaseOfALookerChangesNothing) {
    scene.onGdiRButtonUpResult = kCursorHand;
    BecomeLooker(true);
    ::SendMessageA(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // As a looker, the release reaches neither the scene nor the cursor mode.
    EXPECT_EQ(pane->GetCursorMode(), kCursorArrow);
    EXPECT_EQ(scene.Count("OnGdiRButtonUp"), 0);
    BecomeLooker(false);
    ::SendMessageA(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // As a player, the scene's returned cursor becomes the pane's cursor mode.
    EXPECT_EQ(pane->GetCursorMode(), kCursorHand);
}

// The action buttons are image buttons; enabled, their backgrounds (hot,
// normal, focused) turn red 214 (0x0000D6) and the captions keep the system
// colour; disabled, all six slots are the system colours again.
TEST_F(GdiPaneTest, ActionButtonsAreImageButtonsLitRedWhileEnabled) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF red = 214;
    const COLORREF lit[6] = {red, text, red, text, red, text};
    const COLORREF plain[6] = {face, text, face, text, face, text};
    // Every slot must read back kOk and match the expected colour.
    auto expectSlots = [](CImageButton* button, const COLORREF(&colours)[6]) {
        for (int slot = 0; slot < 6; ++slot) {
            COLORREF colour = 0;
            ASSERT_EQ(button->GetColor(slot, &colour), CImageButton::kOk);
            EXPECT_EQ(colour, colours[slot]) << "slot " << slot;
        }
    };
    // Each of the five action buttons starts disabled and owner-drawn, and its object wraps the
    // dialog's own control.
    for (UINT id : {kPassButtonId, kHuButtonId, kGangButtonId, kPengButtonId, kChiButtonId}) {
        SCOPED_TRACE(id);
        CImageButton* button = pane->GetActionButton(id);
        ASSERT_NE(button, nullptr);
        HWND window = ::GetDlgItem(hwnd, int(id));
        ASSERT_EQ(button->GetSafeHwnd(), window);
        EXPECT_EQ(::GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_FALSE(::IsWindowEnabled(window));
        pane->EnableActionButton(button, TRUE);
        EXPECT_TRUE(::IsWindowEnabled(window));
        expectSlots(button, lit);
        pane->EnableActionButton(button, FALSE);
        EXPECT_FALSE(::IsWindowEnabled(window));
        expectSlots(button, plain);
    }
    // The start button is not an action button, so the lookup gives null.
    EXPECT_EQ(pane->GetActionButton(kStartButtonId), nullptr);
}

// A scene drawn with GDI: the game window holds the GDI pane, and the
// dispatcher's round result (211080) runs that pane's own preparation of the
// next round.
class GdiFrameApp : public CMJGameApp {
public:
    GdiFrameApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {
        // Offline, with the scene reporting GDI rendering, so the frame builds the GDI pane.
        offline_ = true;
        scene.getRenderModeResult = kSceneRenderGdi;
    }
    TableSceneServices* GetTableScene() override { return &scene; }
    SeatPlateServices* GetSeatPlates() override { return &plates; }
    GameProfileServices* GetProfileServices() override { return &profile; }
    CGameMsgHandler* GetMsgHandler() override { return &handler; }
    FakeTableScene scene;
    FakeGameProfile profile;
    FakeSeatPlates plates;
    CMJMsgHandler handler;
};

// The start button comes back for a player; a looker-on's stays hidden while
// the rest of the preparation runs the same.
TEST(GdiPaneInFrameTest, TheRoundResultPreparesTheNextRoundOnTheGdiPane) {
    for (bool looker : {false, true}) {
        SCOPED_TRACE(looker ? "looker-on" : "player");
        PaneSkinLibrary skin;
        GdiFrameApp app;
        app.CommandLine().lookerFlag = looker ? 1 : 0;
        // Sets the style from the scene's mode before the document opens. Otherwise the cast to
        // CMJGameTableView below would fail.
        app.SetTableViewStyle(app.scene.GetRenderMode());  // as the start-up does
        auto* docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc),
                                                   RUNTIME_CLASS(CMJGameFrameWnd), RUNTIME_CLASS(CGameView));
        ASSERT_TRUE(docTemplate->OpenDocumentFile(nullptr, FALSE));
        auto* frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        auto* pane = dynamic_cast<CMJGameTableView*>(frame->GetTableView());
        ASSERT_NE(pane, nullptr);
        HWND start = ::GetDlgItem(pane->GetSafeHwnd(), kStartButtonId);
        ASSERT_NE(start, nullptr);
        EXPECT_FALSE(::GetWindowLongA(start, GWL_STYLE) & WS_VISIBLE);
        // Baseline count, since opening the document may already reset the display.
        const int resets = app.scene.Count("ResetTableDisplay");

        std::vector<uint8_t> result(kRoundResultSize, 0);
        // A zero-filled result of the expected size, dispatched as the round result.
        app.handler.Dispatch(211080, result.data(), result.size());
        EXPECT_EQ(app.scene.Count("OnRoundResult"), 1);
        EXPECT_EQ(app.profile.Count("SetRoundFlags"), 1);
        EXPECT_EQ(app.scene.Count("ResetTableDisplay"), resets + 1);
        EXPECT_EQ(app.plates.Count("SetRoundMarks"), 1);
        EXPECT_EQ(app.scene.Count("ShowSceneControls 0"), 1);
        // The start button becomes visible only for a player.
        EXPECT_EQ((::GetWindowLongA(start, GWL_STYLE) & WS_VISIBLE) != 0, !looker);
        // The engine pane's operation (the scene's) is not this pane's.
        EXPECT_EQ(app.scene.Count("PrepareNextRound"), 0);

        // Closes and deletes everything and drains the queue, so the next iteration starts with a
        // fresh frame and pane.
        docTemplate->CloseAllDocuments(TRUE);
        delete docTemplate;
        app.m_pMainWnd = nullptr;
        PumpPaneMessages();
    }
}

}  // namespace
