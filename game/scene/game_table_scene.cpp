/*
 * Drives a mahjong variant's table scene on top of MahjongTableScene. It loads three BASS
 * functions at data init, rebuilds a running round from the game profile and snapshot when the
 * game starts mid-round, and binds each tile sprite's control to mouse events chosen by looker
 * mode, clock position and wait state. ResetRound runs the restore steps in a fixed order: wall,
 * discards, big tile, shown rows, melds, hands, first turn, plate and clock, and finally a sort
 * and refresh of the own hand. The file also draws the base-silver plate and the name plates
 * beside each hand.
 */
#include "game/scene/game_table_scene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/core/file_utils.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "game/profile/game_profile.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/seat_map.h"
#include "game/scene/seat_plates.h"
#include "game/rules/tile_layout.h"

// Set by InitGameData through GetProcAddress. A pointer stays null when bass.dll does not load or
// lacks that export, so callers must test it before calling.
BassSampleGetChannelFn g_bassSampleGetChannel = nullptr;
BassChannelSetAttributeFn g_bassChannelSetAttribute = nullptr;
BassChannelPlayFn g_bassChannelPlay = nullptr;

namespace {

const int kTileLayer = 2;
const char kCommonGroup[] = "Common";
const char kReadyFile[] = "ready.png";
const char kReadyName[] = "准备图标";
const int kReadyIconW = 81;
const int kReadyIconH = 34;
const int kReadyIconRaise = 5000;
const int kBackAtTable = 1;  // 229500 type: the player is back at the table

// Name plates.
const int kPlateW = 200;
const int kPlateH = 50;
const int kPlateZ = 2000;
const int kPlateIconZ = 2001;
const uint32_t kPlateIconLinks = LINK_MOVE | LINK_Z | LINK_COMMIT | LINK_ROTATE;
const double kPlateTurnLeft = 270.0;
const double kPlateTurnRight = 90.0;
const int kNormalPlateGap = 25;
const int kCompactPlateInset = 15;
const int kCompactPlateGap = 5;

// Base-silver plate.
const COLORREF kSilverTextColour = 0x00FFFF;
const int kSilverIconX = 22, kSilverIconY = 60;
const int kDigitW = 12, kDigitH = 20;
const int kDigitY = 70;
const int kWideDigitStep = 12, kWideDigitStart = 42;
const int kNarrowDigitStep = 9, kNarrowDigitStart = 38;
const int kNarrowDigitsFrom = 5;
const int kUnitW = 25, kUnitH = 21;
const int kUnitGap = 5;

// Melds of a restored round, in the game snapshot.
const int kMeldEntryInts = 7;
const int kMeldEntriesPerChair = 6;
// Stride of one chair within a section: seven 4-byte ints per entry, six entries, 168 bytes.
const size_t kMeldChairBytes = kMeldEntryInts * 4 * kMeldEntriesPerChair;  // 168
const size_t kMeldBodySize = 64;
const int kMeldChairs = 4;
const int kShaoChairs = 3;
// Byte offsets into the game snapshot for chair 0. Chair c's entries start at entries + 168×c and
// its count at counts + 4×c.
struct MeldSection {
    size_t entries;  // chair 0's entries
    size_t counts;   // chair 0's count
};
const MeldSection kPengSection = {196, 868};
const MeldSection kChiSection = {884, 1556};
const MeldSection kKongFirst = {1572, 2244};
const MeldSection kKongSecond = {2260, 2932};
const MeldSection kKongThird = {2948, 3620};
const MeldSection kShaoSection = {6252, 6240};
const size_t kGroupCounts = 6756;
const int kMaxGroups = kVariantHandSize / 3;

bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

void WriteInt(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

GameTableScene::GameTableScene() {
    m_settlementDialog.SetScene(this);
    SetSecondCount(kVariantSecondCount);
    // A value of -1 marks an empty shao key slot.
    for (int& k : m_shaoKeys) k = -1;
    for (int& k : m_shaoKeysThisTurn) k = -1;
}

GameTableScene::~GameTableScene() = default;

void GameTableScene::BindTileControl(EntitySlot* slot) {
    if (!slot) {
        Log("麻将牌控件设置错误，一个为空的麻将结构!");
        return;
    }
    // The slot's control number is looked up in the control pool; number 0 is never bound.
    Control* control = GetPoolControl(slot->control);
    if (!control) {
        Log("麻将牌控件设置错误，麻将控件未绑定!");
        return;
    }
    control->SetUserData(slot);
    AppServices* app = GetAppServices();
    // A looker gets only the hover events, so it can inspect tiles but cannot drag or click them.
    if (app && app->IsLookingOn()) {
        SetControlEvent(control, kMouseSlotEnter, kEventLookerTileEnter);
        SetControlEvent(control, kMouseSlotLeave, kEventLookerTileLeave);
        return;
    }
    SetControlEvent(control, kMouseSlotEnter, kEventTileEnter);
    SetControlEvent(control, kMouseSlotLeave, kEventTileLeave);
    SetControlEvent(control, kMouseSlotRightDown, kEventTileDragStart);
    SetControlEvent(control, kMouseSlotRightUp, kEventTileDragDrop);
    SetControlEvent(control, kMouseSlotRightDrag, kEventTileDragMove);
    // Clicks work only while the clock points at the own seat. Otherwise the click event is
    // cleared to 0 so that a click from an earlier turn cannot fire.
    if (QV_GetPointTo() != kClockAtOwnSeat) {
        SetControlEvent(control, kMouseSlotClick, 0);
        return;
    }
    switch (GetWaitState()) {
        case kWaitChi:
            SetControlEvent(control, kMouseSlotClick, kEventTileClickChi);
            break;
        case kWaitPeng:
            SetControlEvent(control, kMouseSlotClick, kEventTileClickPengWait);
            break;
        case kWaitKong:
            SetControlEvent(control, kMouseSlotClick, kEventTileClickKong);
            break;
        case kWaitNone:
            // With no wait and no drawn tile, and for kWaitHu or any other state, the click event
            // is left as it was bound before.
            if (HasDrawnTile(kViewOwn)) SetControlEvent(control, kMouseSlotClick, kEventTileClickDiscard);
            break;
        case kWaitShao:
            SetControlEvent(control, kMouseSlotClick, kEventTileClickShao);
            break;
        case kWaitTan:
            SetControlEvent(control, kMouseSlotClick, kEventTileClickTan);
            break;
        default:
            break;
    }
}

// --- engine hooks -------------------------------------------------------------

void GameTableScene::InitGameData() {
    MahjongTableScene::InitGameData();
    // The module handle is kept in m_bassModule. If loading fails, the three global pointers are
    // not touched.
    m_bassModule = LoadLibraryA("bass.dll");
    if (!m_bassModule) return;
    g_bassSampleGetChannel = reinterpret_cast<BassSampleGetChannelFn>(
        reinterpret_cast<void*>(GetProcAddress(m_bassModule, "BASS_SampleGetChannel")));
    g_bassChannelSetAttribute = reinterpret_cast<BassChannelSetAttributeFn>(
        reinterpret_cast<void*>(GetProcAddress(m_bassModule, "BASS_ChannelSetAttribute")));
    g_bassChannelPlay = reinterpret_cast<BassChannelPlayFn>(
        reinterpret_cast<void*>(GetProcAddress(m_bassModule, "BASS_ChannelPlay")));
}

void GameTableScene::OnGameStart() {
    m_offlinePlayPending = 0;
    Log("游戏开始!...");
    AppServices* app = GetAppServices();
    CGameProfile* profile = GetGameProfile();
    CGameSeatPlates* plates = GetSeatPlates();
    if (plates) plates->LoadSeatNames();
    const bool looker = app && app->IsLookingOn();
    // A game joined in progress, or a looker, rebuilds the layout from the server state. The
    // opening declaration is turned off, and ResetRound runs only if the profile says a round is
    // running.
    if ((app && app->IsInRunningGame()) || looker) {
        m_mayDeclareOpening = 0;
        m_restoringLayout = 1;
        if (profile && profile->IsRoundRunning()) {
            ResetRound();
            if (plates) plates->Reset();
            if (looker) ShowSeeHandControl(1);
        }
    }
    const bool running = profile && profile->IsRoundRunning();
    // A player with no running round gets the start button. The one exception is a room without a
    // start button whose restart flag is 0, which shows the wait animation instead.
    if (!looker && !running) {
        if (app && app->IsNoStartButtonRoom() && app->GetRestartFlag() == 0)
            ShowWaitAnimation();
        else
            ShowStartControl(1);
    }
    if (looker) ShowSeeHandControl(1);
    RefreshTable(kRefreshWholeTable);
    if (GetMusicOn()) ToggleMusic();
}

void GameTableScene::OnTimer(UINT_PTR timerId) {
    TableHostPane* pane = GetTableViewWnd();
    // Timer id 0 is never treated as the clock, and every other timer goes to the variant handler.
    if (pane && timerId != 0 && timerId == pane->GetClockTimerId()) {
        OnClockTick();
        return;
    }
    OnVariantTimer(timerId);
}

void GameTableScene::OnLButtonDown(UINT flags, int x, int y) {
    if (IsVolumePanelShown()) {
        Entity* panel = Sprite(m_volumePanelId);
        // The music button is system button 0. A click outside both the panel and that button
        // closes the panel, and the base handler always sees the click afterwards.
        Control* music = m_systemButtonIds[0] ? GetCoreManager()->GetControl(m_systemButtonIds[0]) : nullptr;
        Entity* button = music ? music->GetEntity() : nullptr;
        POINT p = {x, y};
        if (panel) panel->ToLayerPoint(&p, x, y);
        POINT b = {x, y};
        if (button) button->ToLayerPoint(&b, x, y);
        const bool onPanel = panel && panel->HitTest(p.x, p.y, 0);
        const bool onMusic = button && button->HitTest(b.x, b.y, 0);
        if (!onPanel && !onMusic) HideVolumePanel();
    }
    MahjongTableScene::OnLButtonDown(flags, x, y);
}

void GameTableScene::CreateVariantSprites() {
    MahjongTableScene::CreateVariantSprites();
    LoadCommonPictures();
    for (int v = 0; v < kSceneViews; ++v) {
        const POINT at = GetMarkerPosition(v);
        Entity* icon = CreateSprite(kTileLayer, at.x, at.y, m_readyPicture, 0, 0, kReadyIconW, kReadyIconH,
                                    "", kSceneNoColour);
        // An id of 0 marks a view whose ready icon could not be created, and the rest of that
        // view's setup is skipped.
        m_readyIconIds[v] = icon ? static_cast<uint32_t>(icon->GetId()) : 0;
        if (!icon) continue;
        icon->ShiftZ(kReadyIconRaise);
        icon->SetSize(kReadyIconW, kReadyIconH);
        icon->Commit();
    }
    CreateVolumePanel();
    CreateWaitSprite();
}

void GameTableScene::LoadCommonPictures() {
    SelectResourceGroup(kCommonGroup);
    m_readyPicture = LoadKeyedImage(kReadyFile, 1, kReadyName, kSceneNoColour, 1);
    LoadVolumePanelPictures();
}

void GameTableScene::ShowSceneControls(int show) {
    AppServices* app = GetAppServices();
    const bool looker = app && app->IsLookingOn();
    ShowButtonBars(show && !looker ? 1 : 0);
}

// --- restore of a running round ----------------------------------------------------

void GameTableScene::ResetRound() {
    AppServices* app = GetAppServices();
    const bool looker = app && app->IsLookingOn();
    if (!looker && app)
        if (GameRequester* requester = app->GetRequester()) requester->Post229500(kBackAtTable);
    for (int& seat : m_offlineSeat) seat = 0;
    m_offlineTimer = 0;
    ResetTableDisplay();
    StopTurnTimers();
    ClearTakenWallTiles();
    RestoreDiscardRows();
    RestoreBigTile();
    FillShownRows();
    RestoreMelds();
    FillHandsFromProfile();
    SetupOwnFirstTurn();
    DrawBaseSilverPlate();
    SetRoundRunning();
    StartTurnClock();
    // Runs after the hands are filled and the first turn is set, so the sort sees the restored
    // tiles and the drawn-tile state.
    SortHand(m_hands[kViewOwn], HasDrawnTile(kViewOwn) ? 0 : 1, LastStandingIndex(kViewOwn));
    RefreshSeatHand(kViewOwn);
}

namespace {

using LayFn = void (GameTableScene::*)(int view, const uint8_t* body);

}  // namespace

void GameTableScene::RestoreMelds() {
    AppServices* app = GetAppServices();
    const int size = GetHandSize();
    for (int v = 0; v < kSceneViews; ++v)
        for (int i = 1; i < size && i < kHandRecords; ++i) {
            m_hands[v][i].Standing = 1;
            m_hands[v][i].InUse = 1;
        }
    if (app && app->IsLookingOn())
        for (int i = 0; i < size && i < kHandRecords; ++i) m_hands[kViewOwn][i].Face = kFaceDownTile;

    const uint8_t* snapshot = app ? app->GetGameSnapshot() : nullptr;
    // Without a snapshot no meld is laid, but the restoring flag is still cleared.
    if (!snapshot) {
        m_restoringLayout = 0;
        return;
    }
    const int chairs = GetPlayerCount() < kMeldChairs ? GetPlayerCount() : kMeldChairs;
    enum TileOrder { kRunOrder, kKongOrder };
    auto laySection = [&](const MeldSection& section, int chairLimit, LayFn lay, TileOrder order) {
        for (int c = 0; c < chairs && c < chairLimit; ++c) {
            const int v = ViewOfChair(c);
            if (!ValidView(v)) continue;
            int count = ReadLE32(snapshot + section.counts + 4 * c);
            // A count outside 0..6 is clamped, so a bad snapshot cannot read past a chair's six
            // entries.
            count = count < 0 ? 0 : (count > kMeldEntriesPerChair ? kMeldEntriesPerChair : count);
            for (int k = 0; k < count; ++k) {
                const uint8_t* e = snapshot + section.entries + kMeldChairBytes * c + 28 * k;
                auto at = [e](int n) { return ReadLE32(e + 4 * n); };
                uint8_t body[kMeldBodySize] = {};
                // The body is 64 zeroed bytes. The chair goes at offset 12 and entry int 4 at
                // offset 16, followed by the tile ints in the order the lay method expects.
                WriteInt(body + 12, c);
                WriteInt(body + 16, at(4));
                if (order == kKongOrder) {
                    // Kong order puts entry int 3 first and then ints 0..2. Run order puts int 2
                    // first and then ints 0 and 1, and the fourth slot repeats int 2 only for shao
                    // sets, otherwise -1.
                    WriteInt(body + 20, at(3));
                    WriteInt(body + 24, at(0));
                    WriteInt(body + 28, at(1));
                    WriteInt(body + 32, at(2));
                } else {
                    WriteInt(body + 20, at(2));
                    WriteInt(body + 24, at(0));
                    WriteInt(body + 28, at(1));
                    WriteInt(body + 32, lay == &GameTableScene::LayShaoSet ? at(2) : -1);
                }
                (this->*lay)(v, body);
            }
        }
    };
    laySection(kPengSection, kMeldChairs, &GameTableScene::LayPeng, kRunOrder);
    laySection(kChiSection, kMeldChairs, &GameTableScene::LayChi, kRunOrder);
    laySection(kShaoSection, kShaoChairs, &GameTableScene::LayShaoSet, kRunOrder);
    // The group counts are clamped to 0..kMaxGroups and the hands trimmed before any kong is laid.
    // Only the first three chairs have these counts, as with the shao section.
    for (int c = 0; c < chairs && c < kShaoChairs; ++c) {
        int groups = ReadLE32(snapshot + kGroupCounts + 4 * c);
        groups = groups < 0 ? 0 : (groups > kMaxGroups ? kMaxGroups : groups);
        TrimRestoredHand(c, groups);
    }
    laySection(kKongFirst, kMeldChairs, &GameTableScene::LayExposedKong, kKongOrder);
    laySection(kKongThird, kMeldChairs, &GameTableScene::LayConcealedKong, kKongOrder);
    laySection(kKongSecond, kMeldChairs, &GameTableScene::LayConcealedKong, kKongOrder);
    m_restoringLayout = 0;
}

// Walks backward from start in pairs. With start 10, successive calls return 8, 9, 6 and 7. A
// negative result is wrapped once by wallSize, the counter advances by one, and skip is always set
// to 0.
int StepWallTail(int start, int wallSize, int* counter, int* skip) {
    const int n = counter ? *counter : 0;
    int position = start + (n % 2) - 2 * (n / 2) - 2;
    if (position < 0 && wallSize > 0) position += wallSize;
    if (counter) *counter = n + 1;
    if (skip) *skip = 0;
    return position;
}

void GameTableScene::ClearTakenWallTiles() {
    CGameProfile* profile = GetGameProfile();
    if (!profile) return;
    const int size = GetWallSize();
    // The server's positions, wrapped into the wall; the tail count bounded by it.
    int p = profile->GetWallHead() % size;
    if (p < 0) p += size;
    int t = profile->GetWallTailTaken();
    // The tail count is clamped to 0..size, so the first loop clears at most one full wall.
    t = t < 0 ? 0 : (t > size ? size : t);
    int h = profile->GetWallDrawPos() % size;
    if (h < 0) h += size;
    int counter = 0;
    for (int i = 0; i < t; ++i) {
        int skip = 0;
        int q = StepWallTail(p, size, &counter, &skip);
        // Wrapped again because a single add of wallSize inside StepWallTail does not bring a
        // far-back step into range.
        q %= size;
        if (q < 0) q += size;
        m_wall[q].InUse = 0;
    }
    // Clears from the head forward, wrapping, up to but not including the draw position; when the
    // two are equal nothing is cleared here.
    for (int i = 0; i < size; ++i) {
        const int position = (p + i) % size;
        if (position == h) break;
        m_wall[position].InUse = 0;
    }
}

void GameTableScene::GetFaceTileIds(int tile, int out[4]) {
    const int s = SuitOf(tile);
    const int r = RankOf(tile);
    // For suit 1 and rank 3, b = 3+36-1 = 38, and the four copies are 38, 47, 56 and 65, nine ids
    // apart. Honour copies are seven ids apart, and both flower suits give 136..139.
    const int b = r + 36 * s - 1;
    for (int i = 0; i < 4; ++i) {
        if (s >= 0 && s <= 2)
            out[i] = b + 9 * i;
        else if (s == 3)
            out[i] = b + 7 * i;
        else if (s == 4 || s == 5)
            out[i] = 136 + i;  // either flower series
        else
            out[i] = -1;  // no tile
    }
}

void GameTableScene::FlashIfInactive() {
    HWND main = GetMainWindowHandle();
    // The window flashes only when it is not in the foreground, the user is not a looker and
    // auto-play is off.
    if (!main || GetForegroundWindow() == main) return;
    AppServices* app = GetAppServices();
    if (app && app->IsLookingOn()) return;
    if (IsAutoPlayOn()) return;
    FlashWindow(main, TRUE);
}

// --- dealer mark and base-silver plate ----------------------------------------------

void GameTableScene::DrawBaseSilverPlate() {
    PlaceWindMarkers();
    CGameProfile* profile = GetGameProfile();
    if (profile) SetPlateIcon(ViewOfChair(profile->GetDealerChair()), 1);
    SetFont(16, 400, "宋体");
    SetTextColour(kSilverTextColour);
    Entity* plane = Sprite(m_infoPlaneId);
    if (!plane) return;
    PlaneEntity::Clear(plane);
    const int cellW = m_tileLayout[TileLayout::SysCellW];
    const int cellH = m_tileLayout[TileLayout::SysCellH];
    const int buff = GetResourceManager()->FindImageId("BUFF");
    DrawPlane(m_infoPlaneId, kSilverIconX, kSilverIconY, 0, 0, buff, cellW, 0, cellW, cellH, 0, 0.0, 1.0,
              kSceneNoColour, 0);
    SelectResourceGroup(kCommonGroup);
    const int digits = LoadKeyedImage("yinnum.png", 1, "基础点数", kSceneNoColour, 1);
    const int value = profile ? profile->GetBaseSilver() : 0;
    int n = 1;
    // n is the digit count. For example, 250 gives n = 3, which uses the wide step 12 starting at
    // 42: digits at 42, 54 and 66 and the unit at 3×12+42+5 = 83. From five digits on, the narrow
    // step 9 starting at 38 is used.
    for (int rest = value / 10; rest > 0; rest /= 10) ++n;
    const int g = n < kNarrowDigitsFrom ? kWideDigitStep : kNarrowDigitStep;
    const int start = n < kNarrowDigitsFrom ? kWideDigitStart : kNarrowDigitStart;
    int rest = value < 0 ? -value : value;
    for (int i = n - 1; i >= 0; --i) {
        const int d = rest % 10;
        rest /= 10;
        // Digits are drawn right to left, and digit d is cut from the strip at x = 12×d.
        DrawPlane(m_infoPlaneId, start + g * i, kDigitY, 0, 0, digits, kDigitW * d, 0, kDigitW, kDigitH, 0,
                  0.0, 1.0, kSceneNoColour, 0);
    }
    const int unit = LoadKeyedImage("yinliang.pps", 1, "两", kSceneNoColour, 1);
    DrawPlane(m_infoPlaneId, n * g + start + kUnitGap, kDigitY, 0, 0, unit, 0, 0, kUnitW, kUnitH, 0, 0.0, 1.0,
              kSceneNoColour, 0);
    // The style's group again: later registrations look for their files there.
    SelectResourceGroup(m_loadedStyle);
    RECT info;
    GetInfoRect(&info);
    plane->Show();
    // The plate is centred on the info rectangle, shifted by one pixel in each direction.
    MoveEntity(plane, (info.left + info.right) / 2 + 1, (info.top + info.bottom) / 2 + 1);
}

// --- name plates ----------------------------------------------------------------------

namespace {

// A comment tag: drawn as nothing. Behind a '<' it makes the tag text that
// opens there "<//", which is no tag.
const char kEmptyComment[] = "<//>";

}  // namespace

std::string EscapeTextMarkup(const char* text) {
    // A null text gives an empty string. For example, "a<b" becomes "a<<//>b".
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '<') out += kEmptyComment;
    }
    return out;
}

void GameTableScene::CreateNamePlates() {
    const FrameRect frame = GetImageFrameByName("BUFF", 0);
    for (int v = 0; v < kSceneViews; ++v) {
        NamePlate& plate = m_plates[v];
        Entity* plane = CreatePlane(kTileLayer, 0, 0, kPlateW, kPlateH, kSceneNoColour, "");
        plate.planeId = plane ? static_cast<uint32_t>(plane->GetId()) : 0;
        if (!plane) continue;
        plane->SetZ(kPlateZ);
        // Icons are placed relative to a point 20 pixels left of the plane's left edge.
        const int left = plane->GetLeft() - 20;
        const int top = plane->GetTop();
        for (int i = 0; i < kPlateIcons; ++i) {
            Entity* icon = CreateSprite(kTileLayer, 0, 0, frame.pictureId, 0, 0, kPlateIconSize,
                                        kPlateIconSize, "", kSceneNoColour);
            plate.iconSpriteIds[i] = icon ? static_cast<uint32_t>(icon->GetId()) : 0;
            if (!icon) continue;
            icon->SetZ(kPlateIconZ);
            ShowEntity(icon, 0);
            PlacePlateIcon(i, left, top, icon);
            // The links make each icon follow the plane's moves, z order, commits and rotation, so
            // rotating views 0 and 2 below also turns their icons.
            LinkEntity(plane, icon, kPlateIconLinks);
        }
        if (v == 0) plane->RotateTo(kPlateTurnLeft);
        if (v == 2) plane->RotateTo(kPlateTurnRight);
        plane->Commit();
    }
}

void GameTableScene::DrawNamePlate(int view) {
    if (!ValidView(view)) return;
    Entity* plane = Sprite(m_plates[view].planeId);
    if (!plane) return;
    PlaneEntity::Clear(plane);
    CGameSeatPlates* plates = GetSeatPlates();
    const SeatPlate* record = plates ? plates->GetPlate(view) : nullptr;
    // A missing seat record draws an empty name in the idle colour.
    const std::string name = record ? record->userName : "";
    SetTextColour(record && record->active ? kPlateActiveColour : kPlateIdleColour);
    const int size = GetFontSize();
    // Placed by the name's own length; drawn escaped, as the text it is.
    WritePlane(m_plates[view].planeId, kPlateW / 2 - (size * static_cast<int>(name.size()) / 2) / 2,
               kPlateH / 2 - size / 2, EscapeTextMarkup(name.c_str()).c_str(), nullptr);
    RECT r;
    GetHandRect(view, &r);
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    POINT at = {midX, midY};
    // The compact layout keeps views 0 and 2 inset inside the hand rectangle's outer edge and puts
    // views 1 and 3 just beyond it. The normal layout puts every plate 25 pixels outside its hand.
    if (IsCompactLayout()) {
        switch (view) {
            case 0:
                at = {r.right - kCompactPlateInset, midY};
                break;
            case 1:
                at = {midX, r.bottom + kCompactPlateGap};
                break;
            case 2:
                at = {r.left + kCompactPlateInset, midY};
                break;
            default:
                at = {midX, r.top - kCompactPlateGap};
                break;
        }
    } else {
        switch (view) {
            case 0:
                at = {r.left - kNormalPlateGap, midY};
                break;
            case 1:
                at = {midX, r.top - kNormalPlateGap};
                break;
            case 2:
                at = {r.right + kNormalPlateGap, midY};
                break;
            default:
                at = {midX, r.bottom + kNormalPlateGap};
                break;
        }
    }
    MoveEntity(plane, at.x, at.y);
    DrawPlateIcons(view);
    ShowEntity(plane, 1);
}
