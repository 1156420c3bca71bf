/*
 * Binds the table's tile records to a fixed pool of sprite slots and, for the own standing tiles,
 * to a pool of controls. The pools are made once by CreateTileSprites and CreateTileControls;
 * after that, BindTileRecord, UnbindTile and CheckTileBindings keep each in-use record linked to
 * at most one slot through its nObject and the slot's kind, view and index. CheckTileBindings
 * compares each slot with a snapshot of its record taken when it was bound. The same scene also
 * packs and draws the name-plate icons, places the wind markers around the dealer's view, points
 * the resource and sound folders under the program folder, and writes the skin and music settings.
 */
#include "game/scene/mj_table_scene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/core/file_utils.h"
#include "engine/entities/picture_entity.h"
#include "engine/render/render_layer.h"
#include "engine/media/resource_manager.h"
#include "game/profile/game_profile.h"

namespace {

const int kTileLayer = 2;
// Sprites are created at this position so that they stay out of sight until a layout moves them.
const int kOffScreen = -100;
// Cell of the face-down tile in a tile sheet.
const int kFaceDownColumn = 46;
const char kBigTileSheet[] = "正面大图";
// Distance in pixels between a wind marker and the nearest edge of its view's hand rectangle.
const int kMarkerGap = 35;

}  // namespace

MahjongTableScene::MahjongTableScene() {
    for (UINT_PTR& id : m_offlineTimers) id = 0;
    m_renderMode = kRenderModeSprites;
    std::memset(m_pictureIds, 0, sizeof m_pictureIds);
    ZeroTableState();
}

MahjongTableScene::~MahjongTableScene() = default;

// --- engine hooks ---------------------------------------------------------

void MahjongTableScene::SaveSettings() {
    // The frame arrays are nulled and their counts zeroed after delete[], so a second call frees
    // nothing twice.
    for (AnimationFrameList& list : m_diceFrames) {
        delete[] list.frames;
        list.frames = nullptr;
        list.count = 0;
    }
    AppServices* app = GetAppServices();
    // Without app services nothing is written, but the dice frames are already freed.
    if (!app) return;
    std::string ini;
    app->GetGameIniPath(ini);
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_skinStyle);
    WritePrivateProfileStringA("SKIN", "Default", text, ini.c_str());
    std::snprintf(text, sizeof text, "%d", m_musicOn);
    WritePrivateProfileStringA("GAMESET", "Music", text, ini.c_str());
}

// --- resource folders -------------------------------------------------------

namespace {

// program folder + parent + name + "\", or false when longer than a path.
bool ProgramSubfolder(const char* parent, const char* name, std::string* out) {
    *out = std::string(GetProgramDir()) + parent + (name ? name : "") + "\\";
    // The limit is strict, which leaves room for the terminating null: a 260-character path is
    // refused.
    return out->size() < MAX_PATH;
}

}  // namespace

int MahjongTableScene::SelectResourceGroup(const char* group) {
    std::string dir;
    if (!ProgramSubfolder("skins\\", group, &dir)) {
        Log("资源目录过长");
        return 0;
    }
    GetResourceManager()->SetRootDir(dir.c_str());
    return 1;
}

int MahjongTableScene::SelectSoundFolder(const char* name) {
    std::string dir;
    if (!ProgramSubfolder("sound\\", name, &dir)) {
        Log("声音目录过长");
        return 0;
    }
    GetCoreManager()->GetSoundManager()->SetSoundDir(dir.c_str());
    return 1;
}

const char* MahjongTableScene::GetStyleName(int style) const {
    // An out-of-range style gives an empty string, not null, so callers can use the result
    // directly.
    return style >= 0 && style < kSkinStyles ? m_styleNames[style] : "";
}

void MahjongTableScene::Relayout() {
    Viewport view = {};
    GetViewport(&view);
    // The y scroll is flipped against the world height: with worldHeight 768 and centreY 300 it
    // scrolls to 468.
    ScrollTo(view.centreX, view.worldHeight - view.centreY);
    LayoutButtons();
    // Every tile is unbound before the refresh, so each in-use place gets a new sprite at the new
    // layout.
    UnbindAllTiles();
    RefreshTable(kRefreshWholeTable);
    InvalidateAll();
}

void MahjongTableScene::ClearPlateIcons() {
    for (int view = 0; view < kSceneViews; ++view) {
        for (int& id : m_plates[view].iconIds) id = 0;
        DrawPlateIcons(view);
    }
    m_clockHandMoved = 0;
}

// --- turn clock -----------------------------------------------------------

int MahjongTableScene::QV_GetPointTo() {
    // An odd value is only logged and is still returned.
    if (m_clock.nPointTo % 2 != 0) Log("Error:QV_GetPointTo():nPointTo%2==1");
    return m_clock.nPointTo;
}

void MahjongTableScene::SetWaitState(int value) {
    // The change is tested before the store, so setting the same value again does not rebind the
    // controls.
    const bool changed = m_clock.waitState != value;
    m_clock.waitState = value;
    if (changed) RebindTileControls();
}

// --- records and pools ----------------------------------------------------

TileRecord* MahjongTableScene::GetTileRecord(int kind, int view, int index) {
    const bool viewOk = view >= 0 && view < kSceneViews;
    switch (kind) {
        case kRecordWall:
            return index >= 0 && index < kWallRecords ? &m_wall[index] : nullptr;
        case kRecordStanding:
        case kRecordLaid:
            // Standing and laid tiles share the one m_hands array; the kind matters only when a
            // slot is classed.
            return viewOk && index >= 0 && index < kHandRecords ? &m_hands[view][index] : nullptr;
        case kRecordShown:
            return viewOk && index >= 0 && index < kShownRecords ? &m_shown[view][index] : nullptr;
        case kRecordDiscard:
            return viewOk && index >= 0 && index < kDiscardRecords ? &m_discards[view][index] : nullptr;
        case kRecordBigTile:
            // A big-tile record is one per view, so its index is ignored.
            return viewOk ? &m_bigTiles[view] : nullptr;
        default:
            return nullptr;
    }
}

EntitySlot* MahjongTableScene::Slot(int slot) {
    // Slot 0 is excluded because 0 is AllocEntity's "none full" result, so a failed allocation
    // gives a null slot. GetEntitySlot below still allows 0 for read-back.
    return slot >= 1 && slot < kEntityPoolSize ? &m_entityPool[slot] : nullptr;
}

const EntitySlot* MahjongTableScene::GetEntitySlot(int slot) const {
    return slot >= 0 && slot < kEntityPoolSize ? &m_entityPool[slot] : nullptr;
}

Entity* MahjongTableScene::GetSlotSprite(int slot) {
    const EntitySlot* s = GetEntitySlot(slot);
    return s ? Sprite(s->spriteId) : nullptr;
}

Control* MahjongTableScene::GetPoolControl(int number) {
    // A stored id of 0 means that the control was never created, for example before
    // CreateTileControls.
    if (number < 1 || number > kControlPoolSize || !m_controlPool[number]) return nullptr;
    return GetCoreManager()->GetControl(m_controlPool[number]);
}

int MahjongTableScene::AllocEntity() {
    for (int i = 1; i < kEntityPoolSize; ++i)
        if (m_entityPool[i].kind == 0) return i;
    Log("实体请求错误，已无空闲实体!");
    return 0;
}

int MahjongTableScene::AllocControl() {
    for (int i = 1; i <= kControlPoolSize; ++i) {
        Control* control = GetPoolControl(i);
        // A control counts as free while no entity is bound to it.
        if (control && !control->GetEntity()) return i;
    }
    Log("控件请求错误，已无空闲实体!");
    return 0;
}

int MahjongTableScene::BindTileRecord(int kind, int view, int index) {
    TileRecord* record = GetTileRecord(kind, view, index);
    // A record already holding a slot is refused, so a record never owns two slots.
    if (!record || !record->InUse || record->nObject != 0) return 0;
    const int n = AllocEntity();
    EntitySlot* slot = Slot(n);
    if (!slot) return 0;
    record->nObject = n;
    if (kind == kRecordStanding || kind == kRecordLaid)
        kind = record->Standing == 1 ? kRecordStanding : kRecordLaid;
    // These snapshot fields are what CheckTileBindings later compares with the record.
    slot->kind = kind;
    slot->view = record->View;
    slot->index = index;
    slot->face = record->nFace;
    slot->sheet = record->Orientation;
    slot->tile = record->Face;
    slot->locked = record->Locked;
    slot->selected = record->Raised;
    Entity* sprite = Sprite(slot->spriteId);
    if (sprite) sprite->SetZ(record->Z);
    // Only own-view standing tiles get a control. If none is free or the binding fails, the sprite
    // stays bound without one and n is still returned.
    if (kind == kRecordStanding && record->View == kViewOwn) {
        const int c = AllocControl();
        Control* control = GetPoolControl(c);
        if (control && sprite && BindControl(control, sprite, 0)) {
            slot->control = c;
            BindTileControl(slot);
        }
    }
    return n;
}

void MahjongTableScene::UnbindTile(TileRecord* record, int slotNumber) {
    // The record's link is cleared even when the slot number is invalid.
    if (record) record->nObject = 0;
    EntitySlot* slot = Slot(slotNumber);
    if (!slot) return;
    slot->kind = 0;
    slot->tile = kUnboundTile;
    if (Entity* sprite = Sprite(slot->spriteId)) {
        // Alpha and back colour are reset so that the next tile bound to this sprite starts plain.
        sprite->SetAlpha(1.0);
        BitSingle::SetBackColor(sprite, kSceneNoColour);
        ShowEntity(sprite, 0);
    }
    if (slot->control) {
        if (Control* control = GetPoolControl(slot->control)) {
            // Unbinding the control's entity is what makes AllocControl see it as free again.
            UnbindControl(control->GetId());
            control->SetUserData(nullptr);
        }
        slot->control = 0;
    }
}

void MahjongTableScene::UnbindRecord(TileRecord* record) {
    if (record && record->nObject != 0) UnbindTile(record, record->nObject);
}

void MahjongTableScene::UnbindAllTiles() {
    for (int i = 1; i < kEntityPoolSize; ++i) {
        const EntitySlot& slot = m_entityPool[i];
        // The record may be null here; then only the slot is cleared.
        if (slot.kind) UnbindTile(GetTileRecord(slot.kind, slot.view, slot.index), i);
    }
}

void MahjongTableScene::CheckTileBindings() {
    for (int i = 1; i < kEntityPoolSize; ++i) {
        const EntitySlot& slot = m_entityPool[i];
        if (!slot.kind) continue;
        TileRecord* r = GetTileRecord(slot.kind, slot.view, slot.index);
        // The slot is stale when its record is gone or out of use, when its standing/laid class no
        // longer fits the record's MeldMark or Standing flag, or when any snapshot field differs.
        // For example, a standing slot whose record gained a MeldMark is stale.
        const bool stale = !r || r->InUse == 0 || (slot.kind == kRecordStanding && r->MeldMark != 0) ||
                           (slot.kind == kRecordLaid && r->MeldMark == 0 && r->Standing == 1) ||
                           (slot.kind == kRecordStanding && r->Standing == 0) || r->nFace != slot.face ||
                           r->Orientation != slot.sheet || r->Face != slot.tile || r->Locked != slot.locked ||
                           r->View != slot.view || r->Raised != slot.selected;
        if (stale) {
            UnbindTile(r, i);
        } else if (r->nObject != i) {
            char line[128];
            std::snprintf(line, sizeof line, "麻将实体绑定错误，一个重复的可用绑定:mj->nObject:%d,i:%d\r\n",
                          r->nObject, i);
            Log(line);
        }
    }
}

void MahjongTableScene::RebindTileControls() {
    AppServices* app = GetAppServices();
    // A looker-on's controls are left as they are.
    if (app && app->IsLookingOn()) return;
    for (int i = 1; i <= kControlPoolSize; ++i) {
        Control* control = GetPoolControl(i);
        if (control && control->GetEntity())
            BindTileControl(static_cast<EntitySlot*>(control->GetUserData()));
    }
}

void MahjongTableScene::CreateTileSprites() {
    // The pool is wiped and every slot, slot 0 included, gets a sprite showing the face-down cell
    // of the sheet.
    std::memset(m_entityPool, 0, sizeof m_entityPool);
    const FrameRect sheet = GetImageFrameByName(kBigTileSheet, 0);
    // Entries 0 and 1 of the tile layout are the big tile's width and height, the same values that
    // BigTileWidth and BigTileHeight give.
    const int w = m_tileLayout[0];
    const int h = m_tileLayout[1];
    for (EntitySlot& slot : m_entityPool) {
        Entity* sprite = CreateSprite(kTileLayer, kOffScreen, kOffScreen, sheet.pictureId,
                                      kFaceDownColumn * w, 0, w, h, "", kSceneNoColour);
        slot.spriteId = sprite ? static_cast<uint32_t>(sprite->GetId()) : 0;
        slot.tile = kNeverBoundTile;
    }
    // One more sprite, outside the pool, with its own event id.
    Entity* flight = CreateSprite(kTileLayer, kOffScreen, kOffScreen, sheet.pictureId, kFaceDownColumn * w, 0,
                                  w, h, "", kSceneNoColour);
    m_flightSpriteId = flight ? static_cast<uint32_t>(flight->GetId()) : 0;
    m_flightEventId = NextEventId();
}

void MahjongTableScene::CreateTileControls() {
    for (int i = 1; i <= kControlPoolSize; ++i) {
        Control* control = NewControl();
        // A failed creation stores 0, so GetPoolControl later gives null for that number.
        m_controlPool[i] = control ? control->GetId() : 0;
    }
}

// --- name plates and wind markers -------------------------------------------

void MahjongTableScene::SetPlateIcon(int view, int iconId) {
    if (view < 0 || view >= kSceneViews) return;
    if (iconId < 0 || iconId >= kPlateIconTableSize) return;
    // A new icon is written to the last place. DrawPlateIcons then packs it down behind the icons
    // already shown: {5,0,…,0} with 7 becomes {5,7,0,…}. When every place is full, the last icon
    // is replaced.
    m_plates[view].iconIds[kPlateIcons - 1] = iconId;
    DrawPlateIcons(view);
}

int MahjongTableScene::DrawPlateIcons(int view) {
    if (view < 0 || view >= kSceneViews) return 0;
    NamePlate& plate = m_plates[view];
    int packed[kPlateIcons] = {};
    int shown = 0;
    for (int id : plate.iconIds)
        if (id > 0) packed[shown++] = id;
    std::memcpy(plate.iconIds, packed, sizeof packed);
    for (int place = 0; place < kPlateIcons; ++place) {
        Entity* sprite = Sprite(plate.iconSpriteIds[place]);
        if (!sprite) continue;
        const int id = plate.iconIds[place];
        // Ids at or past the table size are kept in the list, but their sprites are hidden.
        if (id > 0 && id < kPlateIconTableSize) {
            const PlateIconEntry& icon = m_iconTable[id];
            BitSingle::SetPicture(sprite, icon.pictureId, icon.sourceX, icon.sourceY, icon.width, icon.height,
                                  0, kSceneNoColour);
            sprite->Show();
        } else {
            sprite->Hide();
        }
        sprite->Commit();
    }
    return shown;
}

void MahjongTableScene::PlacePlateIcon(int place, int x, int y, Entity* sprite) {
    if (!sprite) return;
    sprite->SetSize(kPlateIconSize, kPlateIconSize);
    // Place 0 sits at x+30; every other place sits at x+60, so they overlap.
    MoveEntity(sprite, place == 0 ? x + 30 : x + 60, y + 25);
}

POINT MahjongTableScene::GetMarkerPosition(int view) {
    RECT r;
    GetHandRect(view, &r);
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    switch (view) {
        // Views 0 to 3 put the marker to the right of, below, to the left of and above the hand
        // rectangle; any other view gives (0,0).
        case 0:
            return POINT{r.right + kMarkerGap, midY};
        case 1:
            return POINT{midX, r.bottom + kMarkerGap};
        case 2:
            return POINT{r.left - kMarkerGap, midY};
        case 3:
            return POINT{midX, r.top - kMarkerGap};
        default:
            return POINT{0, 0};
    }
}

void MahjongTableScene::PlaceWindMarkers() {
    CGameProfile* profile = GetGameProfile();
    // Without a profile v is -1, and the modulo below still stays in range for each i <
    // kSceneViews.
    const int v = profile ? ViewOfChair(profile->GetDealerChair()) : -1;
    for (int i = 0; i < kSceneViews; ++i) {
        Entity* marker = Sprite(m_windMarkerIds[i]);
        if (!marker) continue;
        // Marker i goes to view (v − i) modulo kSceneViews; with four views and the dealer at view
        // 1, marker 2 goes to view (1+4−2)%4 = 3.
        const POINT p = GetMarkerPosition((v + kSceneViews - i) % kSceneViews);
        MoveEntity(marker, p.x, p.y);
        ShowEntity(marker, 1);
    }
}
