// The table's buttons: the start and see-hand controls, the operation bar and
// the system bar, their layout, enabling and events; the tooltips of the
// system buttons, the skin-style switch and the screenshot.
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/ui/advanced_button.h"
#include "engine/core/app_services.h"
#include "engine/ui/button_frame.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/core/geometry.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "engine/media/sound_manager.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/controls/table_buttons.h"
#include "game/rules/tile_layout.h"
#include "resources/resource_ids.h"

namespace {

const int kIconLayer = 4;
const int kOffScreen = -100;
const double kIconAlpha = 0.8;
const int kEnterSlot = 2;
// Slots 3, 4, 5 and 8 fire the built-in looks and slot 25's command.
const int kLookSlots[] = {3, 4, 5, 8};
const int kLookBase = 35;
const int kActionSlot = 25;
// Codes 12 and 13 equal the mouse controller's hover and hover-end slots, and CreateButtons points
// those slots of each system button back at the button's own control.
const int kHoverRestCode = 12;
const int kHoverEndCode = 13;
const int kFrameEnterSlot = 2;
const int kFrameLeaveSlot = 3;
// FRAME_STYLE_HOVER_FADE together with FRAME_STYLE_ENABLE_ON_SHOW.
const uint32_t kSystemBarStyle = 3;
const int kSystemBarLeft = 50;
const int kSystemBarBottomGap = 7;
const int kOperationBarRightGap = 20;
const int kOperationBarBottomGap = 10;
const int kArrowAboveBar = 100;
// The system bar's slide: pixels per step, ms per step.
const int kSystemBarSlideSpeed = 50;
const int kSystemBarSlideTickMs = 30;
const int kStartCellW = 80;
const int kStartCellH = 30;
const int kSeeHandX = 40;
const int kSeeHandBottomGap = 16;
const COLORREF kTipColour = 0xFF0000;
const double kTipAlpha = 0.8;
const double kTipFadeStep = 0.15;
const int kScreenshotQuality = 75;
const COLORREF kScreenshotTextColour = 0xFF0000;

// Event, picture and cell (in button cells: operation or system) of a button.
struct ButtonPicture {
    int code;
    const char* picture;
    int cell;
};
// Cells count from the sheet's left edge in operation-cell widths, and entry n - 1 belongs to
// operation button n.
const ButtonPicture kOperationPictures[] = {
    {kEventPengButton, "碰杠吃胡过", 0}, {kEventGangButton, "碰杠吃胡过", 1},
    {kEventChiButton, "碰杠吃胡过", 2},  {kEventHuButton, "碰杠吃胡过", 3},
    {kEventPassButton, "碰杠吃胡过", 4}, {kEventShaoButton, "碰杠吃胡过", 7},
    {kEventTanButton, "碰杠吃胡过", 6},
};
const ButtonPicture kSystemPictures[] = {
    {kEventMusicButton, "BUFF", 2},    {kEventSkinButton, "BUFF", 3},       {kEventSortButton, "BUFF", 4},
    {kEventAutoPlayButton, "BUFF", 5}, {kEventScreenshotButton, "BUFF", 6},
};
// These double as the tip texts, and ShowButtonTip matches its text against them.
const char* const kSystemCaptions[kSystemButtons] = {"音乐", "换肤", "排序", "托管", "截屏"};
// The 托管 button's place among the system buttons.
const int kSystemAutoPlayButton = 3;

// Operation button numbers 1..7 in creation order, and their bar places.
const int kCreationOrder[] = {1, 2, 3, 4, 5, 6, 7};
// Index 0 is unused; button n goes to bar place kBarPlaceOf[n], so button 1 takes place 3 and
// button 5 takes place 0.
const int kBarPlaceOf[kOperationButtons] = {-1, 3, 2, 4, 1, 0, 5, 6};
const int kOperationBarPlaces = 7;
// The normal cell an enabled button shows again (0: keeps its picture).
const int kEnabledCell[kOperationButtons] = {0, 0, 1, 2, 0, 0, 7, 6};

// A system button: its hover rest shows the tip, the end of the rest hides it.
class SystemButton : public AdvancedButton {
public:
    SystemButton() : AdvancedButton(BUTTON_STYLE_PICTURE) {}
    int OnCommand(EngineCommand* command) override {
        if (command && command->code == kHoverRestCode) {
            // The tip's handler frees its own copy of the caption.
            if (EngineSystem* engine = GetEngine()) {
                // The caption copy travels as the command's data; if the send fails, it is freed
                // here.
                char* caption = CopyCommandText(GetRecord().tipText);
                if (!engine->SendCommand(kEventShowTip, caption, 0, 0)) FreeCommandData(caption);
            }
            // Both hover codes are consumed here; every other code goes to AdvancedButton.
            return 1;
        }
        if (command && command->code == kHoverEndCode) {
            if (EngineSystem* engine = GetEngine()) engine->SendCommand(kEventHideTip, nullptr, 0, 0);
            return 1;
        }
        return AdvancedButton::OnCommand(command);
    }
};

uint32_t IdOf(Entity* entity) { return entity ? static_cast<uint32_t>(entity->GetId()) : 0; }

}  // namespace

// The fields are joined without padding: month 3 and day 5 give 305, and 9:08:07 gives 90807, so
// names vary in width. A null app name gives an empty prefix.
std::string ScreenshotName(const char* appName, int userId, const std::tm& t) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%s_%d_%d%d_%d", appName ? appName : "", userId, t.tm_year + 1900,
                  (t.tm_mon + 1) * 100 + t.tm_mday, t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec);
    return name;
}

// --- the factories ---------------------------------------------------------------

Control* MahjongTableScene::CreateIconControl(int x, int y, const FrameRect& frame, int code, COLORREF key,
                                              int unused) {
    (void)unused;
    // The icon is a sprite cut from the frame's picture and drawn at 0.8 alpha. Its control sends
    // kEventButtonEnter on enter, the built-in looks on slots 3, 4, 5 and 8, and `code` on slot
    // 25.
    Entity* sprite = CreateSpriteEx(kIconLayer, x, y, frame.pictureId, frame.sourceX, frame.sourceY,
                                    frame.width, frame.height, 0, "图标", key);
    if (!sprite) return nullptr;
    sprite->SetAlpha(kIconAlpha);
    sprite->Commit();
    // Returns null when either the sprite or the control cannot be made.
    Control* control = CreateControl(IdOf(sprite), 0);
    if (!control) return nullptr;
    control->SetEnabled(1);
    SetControlEvent(control, kEnterSlot, kEventButtonEnter);
    for (int slot : kLookSlots) SetControlEventOffset(control, slot, kLookBase);
    SetControlEvent(control, kActionSlot, code);
    return control;
}

Control* MahjongTableScene::CreateAdvancedButton(int x, int y, const FrameRect& frame, int code,
                                                 const char* tip, COLORREF planeColour, int unused) {
    (void)unused;
    // The button is handed to AdoptObject and is reached later only through its own control's id.
    auto* button = new SystemButton;
    button->SetEngine(this);
    AdoptObject(button);
    button->InitPlain(code, x, y, frame.width, frame.height, 1);
    button->SetPlaneColour(planeColour);
    button->SetImage(frame, 0.0, 1.0, 1);
    button->SetTipText(tip);
    return button->GetOwnControl();
}

Control* MahjongTableScene::GetButtonControl(int number) {
    // Valid numbers run from 1 to kOperationButtons - 1; 0, an out-of-range number or an id never
    // set gives null.
    if (number < 1 || number >= kOperationButtons || !m_buttonControlIds[number]) return nullptr;
    return GetCoreManager()->GetControl(m_buttonControlIds[number]);
}

Control* MahjongTableScene::GetAutoPlayButton() {
    const int id = m_systemButtonIds[kSystemAutoPlayButton];
    return id ? GetCoreManager()->GetControl(id) : nullptr;
}

Control* MahjongTableScene::GetStartControl() {
    return m_startControlId ? GetCoreManager()->GetControl(m_startControlId) : nullptr;
}

Control* MahjongTableScene::GetSeeHandControl() {
    return m_seeHandControlId ? GetCoreManager()->GetControl(m_seeHandControlId) : nullptr;
}

namespace {

// Null when the id is 0, the control is gone, or its owner is not a BUTTONFRAME.
BUTTONFRAME* FrameOf(CoreManager* core, int controlId) {
    Control* control = controlId ? core->GetControl(controlId) : nullptr;
    return control ? dynamic_cast<BUTTONFRAME*>(control->GetOwner()) : nullptr;
}

}  // namespace

// --- creation -------------------------------------------------------------------

EngineSystem::FrameRect GameTableScene::GetButtonFrame(int code) {
    const int opW = m_tileLayout[TileLayout::ButtonCellW];
    const int opH = m_tileLayout[TileLayout::ButtonCellH];
    const int sysW = m_tileLayout[TileLayout::SysCellW];
    const int sysH = m_tileLayout[TileLayout::SysCellH];
    // Each picture is a row of equal cells, and cell c starts at c times the cell width. Example:
    // the Hu button is cell 3, so with 60-pixel cells it starts at x = 180.
    auto cut = [this](const char* picture, int x, int w, int h) {
        FrameRect frame = GetImageFrameByName(picture, 0);
        frame.sourceX = x;
        frame.sourceY = 0;
        frame.width = w;
        frame.height = h;
        return frame;
    };
    if (code == kEventStartButton) return cut("开始", 0, kStartCellW, kStartCellH);
    if (code == kEventSeeHandButton) return cut("看牌", 0, kStartCellW, kStartCellH);
    for (const ButtonPicture& b : kOperationPictures)
        if (b.code == code) return cut(b.picture, b.cell * opW, opW, opH);
    for (const ButtonPicture& b : kSystemPictures)
        if (b.code == code) return cut(b.picture, b.cell * sysW, sysW, sysH);
    // An unknown code gives a zeroed frame.
    return FrameRect{};
}

void GameTableScene::CreateButtons() {
    auto idOf = [](Control* c) { return c ? c->GetId() : 0; };
    // Everything is created off screen at -100, -100, and LayoutButtons moves it into place later.
    m_startControlId = idOf(CreateIconControl(kOffScreen, kOffScreen, GetButtonFrame(kEventStartButton),
                                              kEventStartButton, kSceneNoColour, 0));
    m_seeHandControlId = idOf(CreateIconControl(kOffScreen, kOffScreen, GetButtonFrame(kEventSeeHandButton),
                                                kEventSeeHandButton, kSceneNoColour, 0));
    for (int number : kCreationOrder) {
        // Button number n uses entry n - 1 of kOperationPictures.
        const int code = kOperationPictures[number - 1].code;
        m_buttonControlIds[number] =
            idOf(CreateIconControl(kOffScreen, kOffScreen, GetButtonFrame(code), code, kSceneNoColour, 0));
    }
    BUTTONFRAME* bar = CreateButtonFrame(kOperationBarPlaces, m_operationSkin);
    m_operationBarId = bar ? bar->GetControlId() : 0;
    // Putting the buttons into their bar places links them under the bar's root, so they move and
    // show with the bar.
    if (bar)
        for (int number = 1; number < kOperationButtons; ++number)
            if (Control* c = GetButtonControl(number)) bar->OnButton(kBarPlaceOf[number], c);

    BUTTONFRAME* system = CreateButtonFrame(kSystemButtons, m_systemSkin);
    m_systemBarId = system ? system->GetControlId() : 0;
    for (int i = 0; i < kSystemButtons; ++i) {
        const int code = kSystemPictures[i].code;
        Control* c = CreateAdvancedButton(kOffScreen, kOffScreen, GetButtonFrame(code), code,
                                          kSystemCaptions[i], kSceneNoColour, 0);
        m_systemButtonIds[i] = idOf(c);
        if (!c) continue;
        if (system) system->OnButton(i, c);
        // Slots 12 and 13 of the button's own control send codes 12 and 13 back to it, so the
        // mouse controller's hover rest and hover end reach SystemButton::OnCommand as tip show
        // and hide.
        c->SetEvent(kHoverRestCode, kHoverRestCode, c->GetId(), nullptr);
        c->SetEvent(kHoverEndCode, kHoverEndCode, c->GetId(), nullptr);
    }

    const FrameRect arrow = GetImageFrameByName("系统栏箭头", 0);
    Entity* sprite = CreateSprite(kIconLayer, kOffScreen, kOffScreen, arrow.pictureId, 0, 0, arrow.width,
                                  arrow.height, "", kSceneNoColour);
    if (sprite) {
        // The arrow sits 100 above the system bar's root z, so the bar must exist first; without
        // the bar, GetSystemBarZ gives 0.
        sprite->SetZ(GetSystemBarZ() + kArrowAboveBar);
        sprite->Commit();
    }
    m_arrowSpriteId = IdOf(sprite);
}

int GameTableScene::GetSystemBarZ() {
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_systemBarId);
    Entity* root = bar ? bar->GetRoot() : nullptr;
    return root ? root->GetZ() : 0;
}

Entity* GameTableScene::GetButtonBarEntity(int which) {
    // Any value other than kSystemBar or kOperationBar gives null.
    const int id = which == kSystemBar ? m_systemBarId : which == kOperationBar ? m_operationBarId : 0;
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), id);
    return bar ? bar->GetRoot() : nullptr;
}

int GameTableScene::GetSystemBarHeight() {
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_systemBarId);
    return bar ? bar->GetHeight() : 0;
}

// --- the system bar's slide -------------------------------------------------------

int MahjongTableScene::GetSystemBarOutX() {
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_systemBarId);
    if (!bar) return 0;
    // This is the root's centre x that leaves only the right piece on screen. With a 400-pixel bar
    // and a 40-pixel right piece, the centre goes to 40 - 200 = -160, so the bar's right edge lies
    // at x = 40.
    Entity* right = bar->GetPiece(1);
    // Without a right piece nothing would stay on the screen: the bar rests in.
    return right ? right->GetWidth() - bar->GetWidth() / 2 : bar->GetWidth() / 2;
}

void MahjongTableScene::SlideSystemBarIn() {
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_systemBarId);
    Entity* root = bar ? bar->GetRoot() : nullptr;
    if (!root) return;
    // The flag is set before the layout check, so OnSystemBarEvent sees the bar as in either way;
    // outside the compact layout the bar is simply shown.
    m_systemBarIn = 1;
    if (!IsCompactLayout()) {
        ShowEntity(root, 1);
        return;
    }
    // A move of the bar without a sequence first stops its running moves.
    AnimateMoveEx(root, 0, bar->GetWidth() / 2, root->GetY(), kSystemBarSlideSpeed, 0, 0, 0.0,
                  kSystemBarSlideTickMs, EngineCommand{}, 0);
    // Half the bar width as the centre x puts the bar's left edge at 0, and the arrow is hidden
    // while the bar is in.
    if (Entity* arrow = Sprite(m_arrowSpriteId)) ShowEntity(arrow, 0);
}

void MahjongTableScene::SlideSystemBarOut() {
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_systemBarId);
    Entity* root = bar ? bar->GetRoot() : nullptr;
    if (!root) return;
    m_systemBarIn = 0;
    // Outside the compact layout only the flag changes.
    if (!IsCompactLayout()) return;
    // kEventSystemBarOut is sent when the slide ends, and OnSystemBarEvent then places the arrow
    // on the right piece.
    EngineCommand end{};
    end.code = kEventSystemBarOut;
    AnimateMoveEx(root, 0, GetSystemBarOutX(), root->GetY(), kSystemBarSlideSpeed, 0, 0, 0.0,
                  kSystemBarSlideTickMs, end, 0);
}

int MahjongTableScene::OnSystemBarEvent(EngineCommand command) {
    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_systemBarId);
    Entity* root = bar ? bar->GetRoot() : nullptr;
    if (!root) return 1;
    if (command.code == kEventSystemBarOut) {
        // The arrow lies on the part of the bar left on the screen.
        Entity* arrow = Sprite(m_arrowSpriteId);
        Entity* right = bar->GetPiece(1);
        if (arrow && right) {
            MoveEntity(arrow, right->GetX(), right->GetY());
            ShowEntity(arrow, 1);
        }
        return 1;
    }
    // Enter and leave carry the mouse state, and the cursor is tested against the bar's turned
    // rectangle. A leave fired while the cursor is still inside that rectangle therefore keeps the
    // bar in.
    const MouseState* mouse = static_cast<const MouseState*>(command.data);
    const bool over = mouse && PointInTurnedRect(mouse->x, mouse->y, root->GetX(), root->GetY(),
                                                 root->GetWidth(), root->GetHeight(), root->GetAngle());
    // m_systemBarIn prevents a second slide in the same direction.
    if (command.code == kEventSystemBarEnter && over && !m_systemBarIn) SlideSystemBarIn();
    if (command.code == kEventSystemBarLeave && !over && m_systemBarIn) SlideSystemBarOut();
    return 1;
}

void GameTableScene::ShowStartControl(int show) { ShowControl(GetStartControl(), show); }

void GameTableScene::ShowSeeHandControl(int show) { ShowControl(GetSeeHandControl(), show); }

// --- enabling and layout ------------------------------------------------------------

void GameTableScene::EnableButton(int number, int on) {
    Control* control = GetButtonControl(number);
    if (!control) return;
    EnableButtonControl(control, on);
    if (!on) return;
    // Only enabling repaints a cell: number 2 shows cell 1, 3 shows 2, 6 shows 7 and 7 shows 6,
    // while numbers with 0 keep their picture.
    const int cell = kEnabledCell[number];
    if (cell) {
        m_buttonCells[number] = cell;
        const int w = m_tileLayout[TileLayout::ButtonCellW];
        const int h = m_tileLayout[TileLayout::ButtonCellH];
        if (Entity* sprite = control->GetEntity()) {
            const FrameRect sheet = GetImageFrameByName("碰杠吃胡过", 0);
            // The cell is cut from the operation sheet, and its number is kept in m_buttonCells.
            BitSingle::SetPicture(sprite, sheet.pictureId, cell * w, 0, w, h, 0, kSceneNoColour);
            sprite->Commit();
        }
    }
    FlashIfInactive();
}

void GameTableScene::DisableAllButtons() {
    for (int number = 1; number < kOperationButtons; ++number) EnableButton(number, 0);
}

void GameTableScene::LayoutButtons() {
    const int w = GetViewWidth();
    const int h = GetViewHeight();
    RECT own = {};
    RECT left = {};
    GetHandRect(kViewOwn, &own);
    GetHandRect(2, &left);
    // This is the distance of the own hand's top from the bottom of the world, and both bars are
    // placed that far above the bottom of the view.
    const int ownFromBottom = GetWorldHeight() - own.top;
    MoveControl(GetStartControl(), w / 2, 6 * h / 7);
    MoveControl(GetSeeHandControl(), kSeeHandX, h - kSeeHandBottomGap);

    BUTTONFRAME* bar = FrameOf(GetCoreManager(), m_operationBarId);
    // Resizing with the same count and no skin keeps both and lays the bar out again.
    if (bar) bar->Resize(kOperationBarPlaces, nullptr, 0);

    AppServices* app = GetAppServices();
    BUTTONFRAME* system = FrameOf(GetCoreManager(), m_systemBarId);
    // While the app is looking on, the system bar is neither moved nor given events.
    if (system && !(app && app->IsLookingOn())) {
        const int sw = system->GetWidth();
        const int sh = system->GetHeight();
        if (IsCompactLayout()) {
            // In the compact layout the bar starts out, at GetSystemBarOutX, and slides on its
            // frame's enter and leave events. Otherwise it rests 50 pixels from the left with the
            // hover-fade style.
            system->MoveTo(GetSystemBarOutX(), h - sh / 2 - ownFromBottom);
            system->SetEvent(kFrameEnterSlot, kEventSystemBarEnter, 0);
            system->SetEvent(kFrameLeaveSlot, kEventSystemBarLeave, 0);
        } else {
            system->MoveTo(sw / 2 + kSystemBarLeft,
                           h - (m_tileLayout[TileLayout::SysCellH] / 2 + kSystemBarBottomGap));
            system->AddStyle(kSystemBarStyle);
        }
        // In either layout this marks the bar as out, but it slides only in the compact one.
        SlideSystemBarOut();
    }

    if (bar) {
        const int cellH = m_tileLayout[TileLayout::ButtonCellH];
        // The bar is placed from the right. Example: a 1024-wide view, a 350-wide bar, a 100-wide
        // left hand and 40-pixel cells give 1024 - 175 - 100 - 20 - 20 = 709 as the centre x.
        bar->MoveTo(w - bar->GetWidth() / 2 - (left.right - left.left) - cellH / 2 - kOperationBarRightGap,
                    h - ownFromBottom - cellH / 2 - kOperationBarBottomGap);
    }
}

// --- events -------------------------------------------------------------------

// A click on a claim button waits in the command queue until the next frame: one
// queued behind the click that answered the offer finds the button off, and
// claims nothing a second time.
bool GameTableScene::IsStaleClaimClick(const EngineCommand& command) {
    int number = 0;
    // Only the five claim buttons are checked; any other code is never stale.
    switch (command.code) {
        case kEventChiButton:
            number = kClaimChi;
            break;
        case kEventPengButton:
            number = kClaimPeng;
            break;
        case kEventGangButton:
            number = kClaimKong;
            break;
        case kEventHuButton:
            number = kClaimHu;
            break;
        case kEventPassButton:
            number = kClaimPass;
            break;
        default:
            return false;
    }
    const Control* control = GetButtonControl(number);
    // A claim button whose click slot has no event counts as off.
    return control && !control->GetEvent(kMouseSlotClick);
}

int GameTableScene::OnButtonEvent(EngineCommand command) {
    const int code = command.code;
    // A stale click returns 0; every other event returns 1.
    if (IsStaleClaimClick(command)) return 0;
    // Every button event except the hover enter resets the timeout count.
    if (code != kEventButtonEnter) m_timeoutCount = 0;
    switch (code) {
        case kEventStartButton:
            OnStartButton();
            break;
        case kEventSeeHandButton:
            RequestSeeHand();
            break;
        case kEventChiButton:
            OnChiButton();
            break;
        case kEventPengButton:
            OnPengButton();
            break;
        case kEventGangButton:
            OnGangButton();
            break;
        case kEventHuButton:
            OnHuButton();
            break;
        case kEventPassButton:
            OnPassButton();
            break;
        case kEventMusicButton:
            ToggleVolumePanel();
            break;
        case kEventSkinButton:
            SwitchSkinStyle();
            break;
        case kEventSortButton:
            StartSortSweep();
            break;
        case kEventAutoPlayButton:
        case kEventAutoPlayClick:
        case kEventAutoPlayRightDown:
            ToggleAutoPlay();
            break;
        // Enter plays the button sound and lifts the hovered icon from 0.8 to full alpha; the
        // mouse state names the icon's control.
        case kEventButtonEnter: {
            PlayResourceSound(IDSND_BUTTON, kSoundAsync);
            const MouseState* mouse = static_cast<const MouseState*>(command.data);
            Control* control =
                mouse && mouse->controlId ? GetCoreManager()->GetControl(mouse->controlId) : nullptr;
            if (Entity* sprite = control ? control->GetEntity() : nullptr) {
                sprite->SetAlpha(1.0);
                sprite->Commit();
            }
            break;
        }
        case kEventScreenshotButton:
            SaveScreenshot();
            break;
        default:
            break;
    }
    return 1;
}

int GameTableScene::OnVariantEvent(EngineCommand command) {
    // Codes in the volume range go to the volume panel, and all others go to OnDeclaringEvent.
    if (command.code >= kEventVolumeFirst && command.code <= kEventVolumeLast)
        return OnVolumePanelEvent(command);
    return OnDeclaringEvent(command);
}

// --- tips, skins and the screenshot -------------------------------------------------

void GameTableScene::ShowButtonTip(const char* caption) {
    const char* text = caption ? caption : "";
    Entity* button = nullptr;
    // The tip is placed over the system button whose caption equals the text, and the last match
    // wins; with no match it goes above the cursor.
    for (int i = 0; i < kSystemButtons; ++i)
        if (std::string(text) == kSystemCaptions[i]) {
            Control* c = m_systemButtonIds[i] ? GetCoreManager()->GetControl(m_systemButtonIds[i]) : nullptr;
            button = c ? c->GetEntity() : nullptr;
        }
    const FrameRect note = GetImageFrameByName("说明板", 0);
    Entity* plane = Sprite(m_noteBoardId);
    if (!plane) return;
    // The board starts transparent and fades in by 0.15 per step up to 0.8.
    plane->SetAlpha(0.0);
    plane->Show();
    if (button) {
        // The board is centred over the button, with its bottom edge at the button's top.
        MoveEntity(plane, button->GetLeft() + button->GetWidth() / 2, button->GetTop() - note.height / 2);
    } else {
        const POINT cursor = GetMousePos();
        MoveEntity(plane, cursor.x, cursor.y - note.height / 2);
    }
    plane->Commit();
    PlaneEntity::DrawImage(plane, 0, 0, note, note.width, note.height, 0.0, 1.0, kSceneNoColour);
    SetTextColour(kTipColour);
    // The text starts a quarter of the board's width and height in.
    WritePlane(m_noteBoardId, note.width / 4, note.height / 4, text, nullptr);
    AnimateFade(plane, kTipFadeStep, kTipAlpha, 0, 0, EngineCommand{}, 0);
}

void GameTableScene::SwitchSkinStyle() {
    const char* current = m_styleNames[m_skinStyle];
    int next = -1;
    // Searches the other styles in cyclic order for a non-empty name that differs from the current
    // one: with 3 styles and style 1 current, it tries 2 and then 0. When none qualifies, nothing
    // changes.
    for (int step = 1; step < kSkinStyles && next < 0; ++step) {
        const int i = (m_skinStyle + step) % kSkinStyles;
        if (m_styleNames[i][0] && std::string(m_styleNames[i]) != current) next = i;
    }
    if (next < 0) return;
    LoadStyle(m_styleNames[next]);
    m_skinStyle = next;
    BUTTONFRAME* bars[] = {FrameOf(GetCoreManager(), m_operationBarId),
                           FrameOf(GetCoreManager(), m_systemBarId)};
    FrameSkin* skins[] = {m_operationSkin, m_systemSkin};
    for (int i = 0; i < 2; ++i)
        if (bars[i]) {
            // Passing -1 keeps each bar's place count while it takes its new skin.
            bars[i]->Resize(-1, skins[i], 0);
            bars[i]->Show();
        }
    RefreshTable(kRefreshWholeTable);
    InvalidateAll();
    SoundManager* sound = GetCoreManager()->GetSoundManager();
    // Music that is open and playing is closed, and then ToggleMusic is called.
    if (sound->IsOpen() && sound->IsPlaying()) {
        sound->CloseMusic();
        ToggleMusic();
    }
    // Any tip shown in the old style is hidden.
    SendCommand(kEventHideTip, nullptr, 0, 0);
}

void GameTableScene::SaveScreenshot() {
    AppServices* app = GetAppServices();
    if (!app) return;
    std::string appName;
    std::string folder;
    app->GetAppName(appName);
    app->GetExeFolder(folder);
    // Screenshots go to the temp folder under the executable's folder.
    folder += "temp\\";
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // Without a local time, no screenshot is taken.
    if (!local) return;
    const std::string file = ScreenshotName(appName.c_str(), app->GetMyUserId(), *local) + ".jpg";
    const std::string path = folder + file;
    // Nothing is reported to the chat when saving fails.
    if (!app->SaveDesktopScreenshot(path.c_str(), kScreenshotQuality)) return;
    char line[2 * MAX_PATH];
    // Two chat lines are added: a link line pointing at the folder, then the file name in the same
    // colour.
    std::snprintf(line, sizeof line, "<c=255>[系统]：<c=%d>游戏截图已保存到<e=l>file:///%s",
                  static_cast<int>(kScreenshotTextColour), folder.c_str());
    app->AppendChatLinkLine(line);
    std::snprintf(line, sizeof line, "<c=%d>%s\r\n", static_cast<int>(kScreenshotTextColour), file.c_str());
    app->AppendChatLine(line);
}
