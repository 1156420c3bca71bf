// The table's data initialisation: the background and every sprite, plane,
// control and animation list the table keeps while its window is open.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/entities/animation_request.h"
#include "engine/pictures/engine_image.h"
#include "engine/core/core_manager.h"
#include "engine/entities/particle_emitter.h"
#include "engine/pictures/picture_animation.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "engine/render/scene_renderer.h"
#include "engine/media/sound_manager.h"
#include "game/scene/mj_table_scene.h"
#include "game/scene/scene_event_ids.h"

namespace {

// Layer 2 carries every sprite, plane and emitter made in this file except the note board, which
// goes on layer 4.
const int kTileLayer = 2;
const int kBoardLayer = 4;
// Start position for the markers, dice, note board, sweep and particles; later steps move them
// into place.
const int kOffScreen = -100;
const char kBackgroundName[] = "桌面";
const int kBackgroundWidth = 744;
const int kBackgroundHeight = 710;
const char kDealerIconPicture[] = "BUFF";
const int kDealerIcon = 1;
const char kDicePictureFormat[] = "骰子%d";
const int kDiceFrames = 9;
const int kDiceFrameWidth = 106;
const int kDiceFrameHeight = 99;
const int kDiceFrameMs = 60;
const int kDiceZ = 5000;
const int kMarkerWidth = 59;
const int kMarkerHeight = 61;
const int kMarkerZ = 30;
const double kMarkerAlpha = 0.7;
const int kHoverHoldMs = 500;
const int kInfoPlaneZ = 100;
const char kOverlayPicture[] = "托管";
const int kOverlayZ = 5010;
const uint32_t kOverlayTickMs = 100;
const int32_t kOverlayPauseCode = 1;
const int32_t kOverlayLevel = 2;
const char kNotePicture[] = "说明板";
const int kNoteAboveBar = 50;
const char kSweepPicture[] = "手";
const int kSweepZ = 3000;
const char kParticlePicture[] = "粒子";
const int kParticleSourceX = 80;
const int kParticleSize = 20;
const uint32_t kParticleLinkFlags = 0x18022;
const int kParticleZ = 2990;
const int kSweepParticleLife = 30;
const int kSweepParticleSpeed = 4;
const int kClockGroupPos = -500;
const int kClockGroupSize = 80;
const int kClockHandSize = 76;
const int kClockDigitW = 13;
const int kClockDigitH = 20;
const int kClockTensX = -504;
const int kClockUnitsX = -492;
const int kClockGroupZ = 4997;
const uint32_t kClockLinkFlags = 0x1802E;
const int kSceneFontSize = 16;
const int kSceneFontWeight = 400;
const char kSceneFontFace[] = "宋体";

// Resolves a picture id from its resource name; callers pass the result on without checking it.
int PictureId(EngineSystem* engine, const char* name) {
    return engine->GetResourceManager()->FindImageId(name);
}

// Entity id as stored in the scene's id fields; a failed creation gives 0, which
// CreateClockSprites tests before linking.
uint32_t IdOf(Entity* entity) { return entity ? static_cast<uint32_t>(entity->GetId()) : 0; }

// One tick of the overlay's colour cycle: a random colour other than the key
// and white replaces the current one. Never finishes.
int CycleOverlayColour(Entity* entity, AnimParams* params, CoreManager*, unsigned) {
    // Three random bytes form a COLORREF, with a as red, b as green and c as blue; for example,
    // a=10, b=20, c=30 gives 10 + 5120 + 1966080 = 1971210.
    const int a = std::rand() & 0xff;
    const int b = std::rand() & 0xff;
    const int c = std::rand() & 0xff;
    const COLORREF colour = static_cast<COLORREF>(a + 256 * b + 65536 * c);
    // A pick equal to the magenta key or to white, or a missing entity, skips this tick and leaves
    // the stored colour unchanged, so the next tick tries again.
    if (colour == 0xFF00FF || colour == 0xFFFFFF || !entity) return 0;
    // The colour replaced is the one held in slots 7 to 9; writing the pick back there lets the
    // next tick replace it in turn.
    const COLORREF current = static_cast<COLORREF>(params->v(7) + 256 * params->v(8) + 65536 * params->v(9));
    PlaneEntity::ReplaceColour(entity, current, colour);
    params->v(7) = a;
    params->v(8) = b;
    params->v(9) = c;
    entity->Commit();
    return 0;
}

}  // namespace

// Builds the table in a fixed order: background, buttons, tiles, clock, info plane, markers,
// plates, dice, mouse events and effects. The round state and the display are reset only after
// every sprite exists. The buttons are laid out last, after the variant layer's sprites.
void MahjongTableScene::InitGameData() {
    SetFullRedraw(0);
    Log("游戏数据初始化开始");
    // The background picture is set at 0,0 with the table size of 744 by 710.
    GetRenderer()->SetBackgroundImage(PictureId(this, kBackgroundName), 0, 0, kBackgroundWidth,
                                      kBackgroundHeight, 1);
    CreateButtons();
    CreateTileSprites();
    CreateTileControls();
    CreateClockSprites();
    CreateInfoPlane();
    CreateMarkerSprites();
    CreateNamePlates();
    CreateDiceSprites();
    SetScreenMouseEvents();
    CreateEffectSprites();
    LoadAiWeights();
    SetFont(kSceneFontSize, kSceneFontWeight, kSceneFontFace);
    ClearRoundRunning();
    ResetTableDisplay();
    CreateVariantSprites();
    LayoutButtons();
    GetCoreManager()->GetSoundManager()->EnableBass();
    Log("游戏数据初始化完毕");
}

void MahjongTableScene::CreateInfoPlane() {
    RECT info;
    // The info plane takes only its width and height from the info rectangle; it is created at
    // 0,0.
    GetInfoRect(&info);
    Entity* plane =
        CreatePlane(kTileLayer, 0, 0, info.right - info.left, info.bottom - info.top, kSceneNoColour, "");
    if (plane) plane->SetZ(kInfoPlaneZ);
    m_infoPlaneId = IdOf(plane);
}

void MahjongTableScene::CreateMarkerSprites() {
    // The icon table is cleared before the dealer entry is filled, so every other icon entry stays
    // all zero.
    std::memset(m_iconTable, 0, sizeof m_iconTable);
    m_iconTable[kDealerIcon] = {PictureId(this, kDealerIconPicture), 0, 0, kPlateIconSize, kPlateIconSize};
    // This game registers no markers picture: the markers show nothing.
    for (int i = 0; i < kSceneViews; ++i) {
        // There is one marker per view, each cut from a 59-wide column of the same empty picture;
        // for example, view 2 uses source x 118. Markers start hidden and 70% opaque.
        Entity* marker = CreateSprite(kTileLayer, kOffScreen, kOffScreen, 0, i * kMarkerWidth, 0,
                                      kMarkerWidth, kMarkerHeight, "", kSceneNoColour);
        if (marker) {
            marker->SetZ(kMarkerZ);
            marker->SetAlpha(kMarkerAlpha);
            ShowEntity(marker, 0);
        }
        // A failed creation stores 0 for that view.
        m_windMarkerIds[i] = IdOf(marker);
    }
}

void MahjongTableScene::CreateDiceSprites() {
    for (int i = 0; i < kDiceFrameLists; ++i) {
        char name[32];
        // Dice picture names are numbered from 1, so list i uses the name built with i + 1.
        std::snprintf(name, sizeof name, kDicePictureFormat, i + 1);
        const int picture = PictureId(this, name);
        AnimationFrameList& list = m_diceFrames[i];
        // Rebuilding frees the previous frame array first, which requires frames to be null or
        // allocated with new[] whenever this runs.
        delete[] list.frames;
        list = AnimationFrameList{};
        list.frameWidth = kDiceFrameWidth;
        list.frameHeight = kDiceFrameHeight;
        list.frames = new AnimationFrame[kDiceFrames];
        list.count = kDiceFrames;
        for (int f = 0; f < kDiceFrames; ++f)
            list.frames[f] = AnimationFrame{picture, f * kDiceFrameWidth, 0, kDiceFrameMs};
    }
    for (uint32_t& id : m_diceSpriteIds) {
        // The dice animations are created with no frame list; the lists built above are kept in
        // m_diceFrames and are not attached here.
        Entity* dice = CreateAnimation(kTileLayer, kOffScreen, kOffScreen, nullptr, "");
        if (dice) {
            dice->SetZ(kDiceZ);
            dice->SetSize(kDiceFrameWidth, kDiceFrameHeight);
        }
        id = IdOf(dice);
    }
    m_diceEventIds[0] = NextEventId();
    m_diceEventIds[1] = NextEventId();
}

void MahjongTableScene::SetScreenMouseEvents() {
    // Leaving any entity on the screen raises kEventMouseLeftEntity, which OnMiscEvent answers by
    // restoring the arrow cursor.
    SetMouseEvent(kMouseSlotLeave, kEventMouseLeftEntity, nullptr);
    SetHoverTime(kHoverHoldMs);
}

void MahjongTableScene::CreateEffectSprites() {
    // Auto-play overlay, with its colour cycle paused until auto-play starts.
    const int overlayPicture = PictureId(this, kOverlayPicture);
    EngineImage image = {};
    int w = 0, h = 0;
    // When the overlay picture's info is not found, the overlay plane is made 0 by 0.
    if (GetImageInfo(&image, overlayPicture)) {
        w = image.width;
        h = image.height;
    }
    RECT centre;
    GetCentreRect(&centre);
    // The overlay is centred on the centre rectangle's midpoint; for example, left 100, right 300,
    // top 50, bottom 250 gives 200,150.
    Entity* overlay = CreatePlane(kTileLayer, (centre.left + centre.right) / 2,
                                  (centre.top + centre.bottom) / 2, w, h, kSceneNoColour, "");
    m_overlayId = IdOf(overlay);
    if (overlay) {
        overlay->SetZ(kOverlayZ);
        overlay->Commit();
        // The picture is drawn at the plane's own centre, w/2,h/2, at its full size.
        DrawPlane(m_overlayId, w / 2, h / 2, w, h, overlayPicture, 0, 0, w, h, 0, 0.0, 1.0, kSceneNoColour,
                  0);
        AnimParams params = {};
        params.interval = kOverlayTickMs;
        // Slots 7 to 9 seed the colour that CycleOverlayColour reads as the current one on its
        // first tick.
        params.v(7) = 255;
        params.v(8) = 0;
        params.v(9) = 0;
        // The request ticks every kOverlayTickMs, and its id is kept in m_overlayRequestId.
        m_overlayRequestId =
            ApplyRequest(m_overlayId, params, &CycleOverlayColour, 0, 0, kOverlayPauseCode, kOverlayLevel);
    }

    // The note board of the system buttons' tips.
    EngineImage note = {};
    // The result is not checked; the zero-initialised image leaves the board at 0 by 0 if the
    // picture is missing.
    GetImageInfo(&note, PictureId(this, kNotePicture));
    Entity* board =
        CreatePlane(kBoardLayer, kOffScreen, kOffScreen, note.width, note.height, kSceneNoColour, "");
    // The board sits 50 above the system bar's Z, so the tips draw over the bar.
    if (board) board->SetZ(GetSystemBarZ() + kNoteAboveBar);
    m_noteBoardId = IdOf(board);

    // The sort sweep and its particles.
    const FrameRect hand = GetImageFrameByName(kSweepPicture, 0);
    Entity* sweep = CreateSpriteEx(kTileLayer, kOffScreen, kOffScreen, hand.pictureId, 0, 0, hand.width,
                                   hand.height, 0, "", kSceneNoColour);
    if (sweep) {
        sweep->SetZ(kSweepZ);
        sweep->Commit();
    }
    m_sweepSpriteId = IdOf(sweep);
    m_sweepEventId = NextEventId();
    const int particles = PictureId(this, kParticlePicture);
    // Every emitter is created even without a sweep sprite, but it is linked to the sweep only
    // when the sweep exists. A failed emitter keeps id 0 and gets no further setup.
    for (uint32_t& id : m_sweepParticleIds) {
        Entity* emitter =
            CreateParticles(kTileLayer, kOffScreen, kOffScreen, particles, kParticleSourceX, 0, kParticleSize,
                            kParticleSize, 0, &RisingParticleNew, &RisingParticleStep, "");
        id = IdOf(emitter);
        if (!emitter) continue;
        if (sweep) LinkEntity(sweep, emitter, kParticleLinkFlags);
        emitter->SetZ(kParticleZ);
        emitter->Show();
        emitter->Commit();
        // The block spreads particles over one big tile's width and height; if the allocation
        // fails, SetEmission still runs with a null block.
        RisingParticleParams* block =
            static_cast<RisingParticleParams*>(AllocCommandData(sizeof(RisingParticleParams)));
        if (block) {
            block->spreadX = BigTileWidth();
            block->spreadY = BigTileHeight();
            block->lifeRange = kSweepParticleLife;
            block->speedRange = kSweepParticleSpeed;
            block->accelRange = 0;
        }
        ParticleEmitter::SetEmission(emitter, 0, 0, block);
    }
}

void MahjongTableScene::CreateClockSprites() {
    // The clock face has no picture in this game: the group only carries its children.
    Entity* group = CreateSprite(kTileLayer, kClockGroupPos, kClockGroupPos, 0, 0, 0, kClockGroupSize,
                                 kClockGroupSize, "", kSceneNoColour);
    const FrameRect hand = GetImageFrameByName("钟指针", 0);
    Entity* pointer = CreateSprite(kTileLayer, kClockGroupPos, kClockGroupPos, hand.pictureId, 0, 0,
                                   kClockHandSize, kClockHandSize, "", kSceneNoColour);
    const int digits = PictureId(this, "数字");
    Entity* tens = CreateSprite(kTileLayer, kClockTensX, kClockGroupPos, digits, 0, 0, kClockDigitW,
                                kClockDigitH, "", kSceneNoColour);
    Entity* units = CreateSprite(kTileLayer, kClockUnitsX, kClockGroupPos, digits, 0, 0, kClockDigitW,
                                 kClockDigitH, "", kSceneNoColour);
    Entity* sprites[kClockSprites] = {group, pointer, tens, units};
    for (int i = 0; i < kClockSprites; ++i) {
        m_clockSpriteIds[i] = IdOf(sprites[i]);
        // Z climbs from 4997 for the group to 4998 for the pointer and 4999 for the tens digit;
        // the units digit shares 4999 with the tens.
        if (sprites[i]) sprites[i]->SetZ(kClockGroupZ + (i < 3 ? i : 2));
    }
    // Each child is linked to the group only when both were created, so a missing group leaves
    // every child unlinked.
    for (int i = 1; i < kClockSprites; ++i)
        if (m_clockSpriteIds[0] && m_clockSpriteIds[i])
            LinkEntityById(m_clockSpriteIds[0], m_clockSpriteIds[i], kClockLinkFlags);
    m_clockEventId = NextEventId();
}
