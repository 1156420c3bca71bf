/*
 * Runs the GDI version of the Mahjong table pane. It mostly fronts the table scene, the seat
 * plates and the game profile, which it resolves from services_ on every use, and each of them may
 * be missing. Painting draws the whole table into a memory DC that is kept between paints and
 * rebuilt after a resize. Mouse, timer and button messages are forwarded to the scene. Entering a
 * game and preparing the next round show or hide the start and look-card buttons according to
 * whether the user is a looker-on or is already in a running game.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_game_table_view.h"

#include <cstdio>
#include <string>

#include "engine/core/app_services.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/skin_library.h"
#include "shell/framework/skin_manager.h"
#include "shell/mahjong/advert_bet_view.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_table_view2.h"

// The skin bitmap that OnSkinChanged loads as the table's background.
const char kTableClothBitmap[] = "TableCloth";

namespace {

// Used for the look-card button when there is no profile to give its height.
constexpr int kDefaultLookCardButtonHeight = 24;
const char kTableColorSection[] = "CommColors";
const char kTableColorKey[] = "TableColor";

// Template ids of the action buttons, in the order of the pane's array.
const UINT kActionButtonIds[kActionButtonCount] = {kPengButtonId, kHuButtonId, kGangButtonId, kPassButtonId,
                                                   kChiButtonId};

}  // namespace

// False when the pane is neither table view, so nothing was reset.
bool PrepareTablePaneNextRound(CWnd* pane) {
    if (auto* gdi = dynamic_cast<CMJGameTableView*>(pane)) {
        gdi->PrepareNextRound();
        return true;
    }
    if (auto* live = dynamic_cast<CMJGameTableView2*>(pane)) {
        live->PrepareNextRound();
        return true;
    }
    return false;
}

IMPLEMENT_DYNCREATE(CMJGameTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CMJGameTableView, CGameTableView)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(kStartButtonId, OnStartButton)
    ON_BN_CLICKED(kPengButtonId, OnPengButton)
    ON_BN_CLICKED(kGangButtonId, OnGangButton)
    ON_BN_CLICKED(kChiButtonId, OnChiButton)
    ON_BN_CLICKED(kHuButtonId, OnHuButton)
    ON_BN_CLICKED(kPassButtonId, OnPassButton)
    ON_BN_CLICKED(kLookCardButtonId, OnLookCardButton)
END_MESSAGE_MAP()

CMJGameTableView::CMJGameTableView() : CGameTableView(kTablePaneTemplate) {}

// Puts the original bitmap back into the memory DC before the DC and bitmap go.
CMJGameTableView::~CMJGameTableView() { ReleaseMemoryDc(); }

// Each getter resolves services_ again on every call, so any of them can return null.
TableSceneServices* CMJGameTableView::GetScene() { return ResolveTableServices(services_).scene; }

SeatPlateServices* CMJGameTableView::GetSeatPlates() { return ResolveTableServices(services_).plates; }

GameProfileServices* CMJGameTableView::GetProfile() { return ResolveTableServices(services_).profile; }

void CMJGameTableView::DoDataExchange(CDataExchange* dx) {
    CGameTableView::DoDataExchange(dx);
    for (int i = 0; i < kActionButtonCount; ++i) DDX_Control(dx, kActionButtonIds[i], actionButtons_[i]);
    DDX_Control(dx, kLookCardButtonId, lookCardButton_);
    DDX_Control(dx, kStartButtonId, startButton_);
}

// ---- the clock and the seats (as on the engine pane)

void CMJGameTableView::StartClockTimer() { SetClockTimer(kTurnClockTimerId); }

void CMJGameTableView::RestartClockTimer() { RestartRunningClock(); }

void CMJGameTableView::OnRoundStopped() { StopClockTimer(); }

void CMJGameTableView::OnPlayerSeated(const PlayerRecord* record) {
    // The plate is named on arrival and cleared on departure, and the advert pane's row follows
    // only when the frame has an advert pane.
    NamePlate(GetSeatPlates(), record, true);
    if (CAdvertBetView* advert = GetFrameAdvertPane()) advert->AddPlayerRow(record);
}

void CMJGameTableView::OnPlayerLeft(const PlayerRecord* record) {
    NamePlate(GetSeatPlates(), record, false);
    if (CAdvertBetView* advert = GetFrameAdvertPane()) advert->RemovePlayerRow(record);
}

void CMJGameTableView::OnTableAssigned() {
    if (SeatPlateServices* plates = GetSeatPlates()) plates->RefreshFromSeats();
}

void CMJGameTableView::EnableActionButton(CWnd* button, BOOL enable) {
    EnableTableActionButton(button, enable);
}

CImageButton* CMJGameTableView::GetActionButton(UINT id) {
    for (int i = 0; i < kActionButtonCount; ++i)
        if (kActionButtonIds[i] == id) return &actionButtons_[i];
    return nullptr;
}

// An empty hook that OnDestroy calls after the clock stops.
void CMJGameTableView::OnTableClosing() {}

void CMJGameTableView::CreateFonts() { CreateTableFonts(&font1_, &font2_); }

// ---- drawing

void CMJGameTableView::ReleaseMemoryDc() {
    if (memoryDc_.GetSafeHdc()) {
        // The bitmap first selected into the DC is put back, so memoryBitmap_ is no longer
        // selected when it is deleted.
        if (displacedBitmap_) ::SelectObject(memoryDc_.GetSafeHdc(), displacedBitmap_);
        memoryDc_.DeleteDC();
    }
    displacedBitmap_ = nullptr;
    memoryBitmap_.DeleteObject();
}

void CMJGameTableView::RebuildMemoryDc(CDC* paintDc) {
    ReleaseMemoryDc();
    if (!memoryDc_.CreateCompatibleDC(paintDc)) return;
    // A zero or negative size becomes 1, so a bitmap can be made even before the first OnSize; if
    // it fails, the DC keeps its default bitmap.
    if (memoryBitmap_.CreateCompatibleBitmap(paintDc, width_ > 0 ? width_ : 1, height_ > 0 ? height_ : 1))
        displacedBitmap_ = ::SelectObject(memoryDc_.GetSafeHdc(), memoryBitmap_.GetSafeHandle());
    // The flag is cleared even when the bitmap failed, so no second rebuild happens until the next
    // resize or round.
    rebuild_ = 0;
}

void CMJGameTableView::DrawTableInto(CDC* dc) {
    if (!dc || !dc->GetSafeHdc()) return;
    RECT client = {};
    GetClientRect(&client);
    // The background goes down first, then the plates, then the scene, so later layers draw over
    // earlier ones.
    DrawBackground(dc, client);
    if (SeatPlateServices* plates = GetSeatPlates()) plates->DrawPlates(dc);
    if (TableSceneServices* scene = GetScene()) scene->DrawTable(dc);
}

void CMJGameTableView::OnDraw(CDC* dc) {
    if (!dc || !dc->GetSafeHdc()) return;
    // The memory DC is rebuilt on the first paint and whenever rebuild_ is set, for example after
    // OnSize.
    if (rebuild_ || !memoryDc_.GetSafeHdc()) RebuildMemoryDc(dc);
    // When DC creation failed, nothing is painted.
    if (!memoryDc_.GetSafeHdc()) return;
    DrawTableInto(&memoryDc_);
    // The whole table is redrawn off screen on every paint, then copied in one blit of width_ by
    // height_.
    dc->BitBlt(0, 0, width_, height_, &memoryDc_, 0, 0, SRCCOPY);
    // The memory DC is handed to the skin library as this window's background DC after each paint.
    GetSkinLibrary().SetBackgroundDC(m_hWnd, memoryDc_.GetSafeHdc());
}

void CMJGameTableView::RedrawTable() {
    // Draws off screen without blitting; before the first paint the memory DC has no handle and
    // DrawTableInto returns at once.
    DrawTableInto(&memoryDc_);
    tableDrawn_ = 1;
}

// ---- set-up, entering and rounds

void CMJGameTableView::OnInitialUpdate() {
    CGameTableView::OnInitialUpdate();
    // The fonts must exist before the controls below are given font1_.
    CreateFonts();
    CWnd* withFont[] = {&startButton_,      &lookCardButton_,   &actionButtons_[3], &actionButtons_[1],
                        &actionButtons_[2], &actionButtons_[0], &actionButtons_[4]};
    for (CWnd* control : withFont)
        if (control->GetSafeHwnd()) control->SetFont(&font1_, TRUE);
    // Only the five action buttons get the skin button style; the start and look-card buttons keep
    // their own look.
    for (UINT id : {kPassButtonId, kHuButtonId, kGangButtonId, kPengButtonId, kChiButtonId})
        if (HWND button = ::GetDlgItem(m_hWnd, id)) GetSkinLibrary().PrepareButton(button, kSkinButtonStyle);
    if (TableSceneServices* scene = GetScene()) {
        scene->LoadCommonPictures();
        scene->ResetTableDisplay();
    }
}

LRESULT CMJGameTableView::OnGameEntered(WPARAM wParam, LPARAM) {
    // An entry meant for another class name is ignored.
    if (!IsGameEntry(wParam, GetRuntimeClass()->m_lpszClassName)) return 0;
    CGameApp* app = GetApp();
    const bool looker = app && app->IsLooker();
    const bool inRunningGame = app && app->IsInRunningGame();
    SeatPlateServices* plates = GetSeatPlates();
    GameProfileServices* profile = GetProfile();
    if (plates) plates->RefreshFromSeats();
    // Joining a round already in play, as a player or a looker-on, resets the scene and the plates
    // to the running round.
    if ((inRunningGame || looker) && profile && profile->IsPlayPhase()) {
        if (TableSceneServices* scene = GetScene()) scene->ResetRound();
        if (plates) plates->RefreshRound();
    }
    // The start button is hidden for looker-ons and for players already in a running game.
    if (startButton_.GetSafeHwnd()) ShowControl(&startButton_, looker || inRunningGame ? SW_HIDE : SW_SHOW);
    // Only a looker-on gets the look-card button; this handler never hides it.
    if (lookCardButton_.GetSafeHwnd() && looker) ShowControl(&lookCardButton_, SW_SHOW);
    Redraw();
    return 0;
}

bool CMJGameTableView::IsRoundRunning() {
    TableSceneServices* scene = GetScene();
    return scene && scene->IsRoundInProgress();
}

void CMJGameTableView::PrepareNextRound() {
    // Without a main window, or while a game is playing, nothing is reset, so a running round is
    // left alone.
    if (!AfxGetMainWnd()) return;
    auto* app = dynamic_cast<CMJGameApp*>(GetApp());
    if (app && app->IsGamePlaying()) return;
    if (GameProfileServices* profile = GetProfile()) profile->SetRoundFlags(0);
    // Setting rebuild_ makes the next paint rebuild the memory DC.
    rebuild_ = 1;
    if (TableSceneServices* scene = GetScene()) scene->ResetTableDisplay();
    if (SeatPlateServices* plates = GetSeatPlates()) plates->SetRoundMarks(0);
    Redraw();
    const bool looker = app && app->IsLooker();
    // Looker-ons never get the start button back.
    if (startButton_.GetSafeHwnd() && !looker) ShowControl(&startButton_, SW_SHOW);
    if (TableSceneServices* scene = GetScene()) scene->ShowSceneControls(false);
}

void CMJGameTableView::LayoutControls(int cx, int cy) {
    GameProfileServices* profile = GetProfile();
    int h = profile ? profile->GetLookCardButtonHeight() : kDefaultLookCardButtonHeight;
    // The look-card button sits at the bottom-left corner; the start button is centred, so a width
    // of 800 puts its left edge at 400 - kStartButtonWidth / 2.
    if (lookCardButton_.GetSafeHwnd()) lookCardButton_.MoveWindow(0, cy - h, kLookCardButtonWidth, h, TRUE);
    if (startButton_.GetSafeHwnd())
        startButton_.MoveWindow(cx / 2 - kStartButtonWidth / 2, cy - kStartButtonRise, kStartButtonWidth,
                                kStartButtonHeight, TRUE);
    if (TableSceneServices* scene = GetScene()) scene->LayoutButtons();
}

void CMJGameTableView::OnSkinChanged() {
    CGameApp* app = GetApp();
    CGameSkinManager* skins = app ? app->GetSkinManager() : nullptr;
    // The colour comes from the skin's TableColor key, or kDefaultTableColor when there is no skin
    // manager or no such key.
    tableColor_ =
        skins ? skins->ReadColor(kTableColorSection, kTableColorKey, kDefaultTableColor) : kDefaultTableColor;
    background_ = GetSkinLibrary().GetBitmapRes(kTableClothBitmap);
    RebuildBackground();
    if (SeatPlateServices* plates = GetSeatPlates()) plates->LoadDealerMarker();
}

// ---- messages

void CMJGameTableView::OnTimer(UINT_PTR id) {
    // Every timer goes to the scene, including the look-card timer that OnLookCardButton starts.
    if (TableSceneServices* scene = GetScene()) scene->OnTimer(id);
}

void CMJGameTableView::OnMouseMove(UINT flags, CPoint point) {
    if (TableSceneServices* scene = GetScene()) cursorMode_ = scene->OnGdiMouseMove(flags, point.x, point.y);
}

void CMJGameTableView::OnLButtonDown(UINT flags, CPoint point) {
    if (TableSceneServices* scene = GetScene()) scene->OnGdiLButtonDown(flags, point.x, point.y);
}

void CMJGameTableView::OnRButtonDown(UINT flags, CPoint point) {
    TableSceneServices* scene = GetScene();
    if (!scene) return;
    cursorMode_ = scene->OnGdiRButtonDown(flags, point.x, point.y);
    // The hand cursor is set only when the scene reports kCursorSizeAll.
    if (cursorMode_ == kCursorSizeAll) ::SetCursor(handCursor_);
}

void CMJGameTableView::OnRButtonUp(UINT flags, CPoint point) {
    CGameApp* app = GetApp();
    // A looker-on's right click is dropped, and the scene takes it only while its wait state is 0.
    if (app && app->IsLooker()) return;
    TableSceneServices* scene = GetScene();
    if (scene && scene->GetWaitState() == 0) cursorMode_ = scene->OnGdiRButtonUp(flags, point.x, point.y);
}

void CMJGameTableView::OnSize(UINT type, int cx, int cy) {
    // The flag is set before the base call, so a resize always rebuilds the memory DC; the
    // controls are laid out only when the base accepts the size and the start button exists.
    rebuild_ = 1;
    if (CGameTableView::OnSize(type, cx, cy) && startButton_.GetSafeHwnd()) LayoutControls(cx, cy);
}

void CMJGameTableView::OnDestroy() {
    StopClockTimer();
    OnTableClosing();
    CGameTableView::OnDestroy();
}

HBRUSH CMJGameTableView::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType) {
    // Static text is drawn in a fixed colour on a transparent background with a hollow brush, so
    // the table shows through.
    if (ctlType == CTLCOLOR_STATIC && dc) {
        dc->SetTextColor(kStaticTextColor);
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    }
    return CGameTableView::OnCtlColor(dc, wnd, ctlType);
}

void CMJGameTableView::OnStartButton() {
    if (TableSceneServices* scene = GetScene()) scene->OnStartButton();
}

void CMJGameTableView::OnPengButton() {
    if (TableSceneServices* scene = GetScene()) scene->OnPengButton();
}

void CMJGameTableView::OnGangButton() {
    if (TableSceneServices* scene = GetScene()) scene->OnGangButton();
}

void CMJGameTableView::OnChiButton() {
    if (TableSceneServices* scene = GetScene()) scene->OnChiButton();
}

void CMJGameTableView::OnHuButton() {
    if (TableSceneServices* scene = GetScene()) scene->OnHuButton();
}

void CMJGameTableView::OnPassButton() {
    if (TableSceneServices* scene = GetScene()) scene->OnPassButton();
}

void CMJGameTableView::OnLookCardButton() {
    CGameApp* app = GetApp();
    // Asking is for looker-ons only, is skipped once the watched seat's hand is already visible,
    // and is allowed only in the play phase.
    if (!app || !app->IsLooker()) return;
    TableSceneServices* scene = GetScene();
    if (scene && scene->IsHandVisible(kWatchedSeatPosition)) return;
    GameProfileServices* profile = GetProfile();
    if (!profile || !profile->IsPlayPhase()) return;
    app->PlayResourceSound(kLookCardSound, kLookCardSoundFlags);
    // The timer starts and the button is disabled before the request, even when no services are
    // available to send it.
    SetTimer(kLookCardTimerId, kLookCardTimerMs);
    if (lookCardButton_.GetSafeHwnd()) lookCardButton_.EnableWindow(FALSE);
    AppServices* services = GetAppServices();
    if (!services) return;
    if (GameRequester* requester = services->GetRequester()) requester->AskLookCard();
    // The chat line names the seat at my chair as the one that asked.
    std::string name = services->GetSeatDisplayName(app->GetMyChair());
    services->AppendChatLine(ChatLines::LookCardAsk(name.c_str()));
}
