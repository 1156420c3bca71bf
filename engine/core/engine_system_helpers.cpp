// The engine system's everyday helpers: sprites, animations and particle
// emitters on a layer, show and move keeping the mouse's hover right,
// pictures and their frames, resources, the background and the view, and
// the deferred deletions.
#include <cstring>
#include <string>

#include "engine/core/control.h"
#include "engine/core/engine_system.h"
#include "engine/core/geometry.h"
#include "engine/core/file_utils.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/particle_emitter.h"
#include "engine/pictures/quad_palette.h"
#include "engine/pictures/picture_animation.h"
#include "engine/entities/picture_entity.h"
#include "engine/media/resource_manager.h"

namespace {

// Every entity made by these helpers gets this z value.
constexpr int kHelperZ = 1;

// The entity goes when it could not be placed.
Entity* PlaceOrDrop(CoreManager* core, Entity* entity, int layer) {
    // An AddToLayer result of 0 counts as failure. The entity is deleted and null is returned, so
    // callers must use the return value, not the pointer they passed in. A null entity passes
    // through as null.
    if (entity && entity->AddToLayer(core->GetRenderer(), layer) == 0) {
        core->DeleteEntity(entity);
        return nullptr;
    }
    return entity;
}

}  // namespace

Entity* EngineSystem::CreateSprite(int layer, int x, int y, int pictureId, int sourceX, int sourceY,
                                   int width, int height, const char* name, COLORREF backColor) {
    // Only a width or height of 0 or less is filled from the picture; e.g. width 0 and height 32
    // with a 64x48 picture give 64x32. An unknown picture leaves the sizes as given.
    if (pictureId != 0 && (width <= 0 || height <= 0)) {
        if (const EngineImage* image = LookupPicture(pictureId)) {
            if (width <= 0) width = image->width;
            if (height <= 0) height = image->height;
        }
    }
    Entity* e =
        coreManager_.CreateEntity(BIT_SINGLE, name ? name : "", x, y, width, height, 0.0, kHelperZ, 0, 1.0);
    if (!e) return nullptr;
    BitSingle::SetImage(e, pictureId, sourceX, sourceY, width, height, backColor);
    return PlaceOrDrop(&coreManager_, e, layer);
}

Entity* EngineSystem::CreateSpriteEx(int layer, int x, int y, int pictureId, int sourceX, int sourceY,
                                     int width, int height, int ignored, const char* name,
                                     COLORREF backColor) {
    (void)ignored;
    // The extra argument is dropped, and the call is the same as CreateSprite.
    return CreateSprite(layer, x, y, pictureId, sourceX, sourceY, width, height, name, backColor);
}

Entity* EngineSystem::CreateAnimation(int layer, int x, int y, AnimationFrameList* list, const char* name) {
    // A null list gives a 0x0 entity. The list is still handed to AnimationEntity::Create.
    const int w = list ? list->frameWidth : 0;
    const int h = list ? list->frameHeight : 0;
    Entity* e =
        coreManager_.CreateEntity(ENTITY_ANIMATION, name ? name : "", x, y, w, h, 0.0, kHelperZ, 0, 1.0);
    if (!e) return nullptr;
    AnimationEntity::Create(e, list, 1.0, 20);
    return PlaceOrDrop(&coreManager_, e, layer);
}

int EngineSystem::SetControlEvent(Control* control, int slot, int code) {
    // Returns 0 for a null control; otherwise it returns the control's own result.
    return control ? control->SetEvent(slot, code, 0, nullptr) : 0;
}

int EngineSystem::SetControlEventOffset(Control* control, int slot, int base) {
    return control ? control->SetEventOffset(slot, base, 0, nullptr) : 0;
}

void EngineSystem::SetMouseEvent(int slot, int code, void* data) {
    // The caller hands ownership of data over. It is freed here for a bad slot or a missing mouse
    // control and otherwise passed to SetEvent, so the caller must not free it afterwards.
    if (slot < 0 || slot >= kControlSlotCount) {
        Log("鼠标控件设置错误，不合理的状态值");
        FreeCommandData(data);  // the slot would have owned it
        return;
    }
    if (Control* control = coreManager_.GetControl(coreManager_.GetMouseControlId()))
        control->SetEvent(slot, code, 0, data);
    else
        FreeCommandData(data);
}

void EngineSystem::SetHoverTime(int ms) {
    // Does nothing when there is no mouse controller.
    if (MouseController* mouse = GetMouseController()) mouse->SetHoverTime(ms);
}

const MouseState* EngineSystem::GetMouseState() {
    MouseController* mouse = GetMouseController();
    return mouse ? &mouse->GetState() : nullptr;
}

POINT EngineSystem::GetMousePos() {
    const MouseState* state = GetMouseState();
    // With no mouse state this returns (0, 0), which looks the same as a pointer at the origin.
    return state ? POINT{state->x, state->y} : POINT{0, 0};
}

void EngineSystem::BT_SetBackColor(Control* control, COLORREF color) {
    if (!control) {
        Log("BT_SetBackColor::error，控件不存在");
        return;
    }
    // The colour is set only when the control is bound to an entity that is a BIT_SINGLE with
    // data. Every other case is logged and ignored.
    Entity* e = control->GetEntityId() != 0
                    ? coreManager_.FindEntity(static_cast<uint32_t>(control->GetEntityId()))
                    : nullptr;
    if (!e || e->GetKind() != BIT_SINGLE || !BitSingle::Data(e)) {
        Log("BT_SetBackColor::error,Object is not a BIT_SINGLE");
        return;
    }
    BitSingle::SetBackColor(e, color);
    e->Commit();
}

EngineSystem::FrameRect EngineSystem::GetImageFrame(int pictureId, int frameIndex) {
    FrameRect r = {};
    const EngineImage* image = LookupPicture(pictureId);
    if (!image) return r;
    r.pictureId = pictureId;
    r.sourceX = 0;
    // Frames are stacked vertically, so sourceY = (frameIndex mod frame_count) * height; e.g.
    // frame_count 4, height 32, index 6 gives 64. A negative index is converted to unsigned first:
    // -1 becomes 4294967295, mod 4 gives 3, so sourceY is 96.
    r.sourceY =
        image->frame_count > 0
            ? (static_cast<int>(static_cast<unsigned>(frameIndex) % image->frame_count)) * image->height
            : 0;
    r.width = image->width;
    r.height = image->height;
    // pixels points at the start of the whole picture, not at the frame, so callers must apply
    // sourceY themselves.
    r.pixels = image->pixels;
    return r;
}

EngineSystem::FrameRect EngineSystem::GetImageFrameByName(const char* name, int frameIndex) {
    if (!name) return FrameRect{};
    std::string key(name);
    // The name is looked up with ".imge" appended. If the resulting id matches no picture,
    // GetImageFrame returns an all-zero FrameRect.
    key += ".imge";
    return GetImageFrame(GetResourceManager()->FindIdByName(key.c_str()), frameIndex);
}

int EngineSystem::IsMouseOver(Entity* entity) {
    const MouseState* state = GetMouseState();
    if (!entity || !state) return 0;
    // The test uses the entity's angle, so a rotated entity is hit-tested against its turned
    // rectangle.
    return PointInTurnedRect(state->x, state->y, entity->GetX(), entity->GetY(), entity->GetWidth(),
                             entity->GetHeight(), entity->GetAngle())
               ? 1
               : 0;
}

void EngineSystem::ShowEntity(Entity* entity, int show) {
    if (!entity) {
        Log("物体隐藏错误，一个不存在的物体");
        return;
    }
    MouseController* mouse = GetMouseController();
    if (show) {
        entity->Show();
        entity->Commit();
        // After a show, the hover is refreshed only if a clickable entity now lies under the
        // pointer. After a hide, it is refreshed only if the hidden entity was the hovered one. In
        // both cases the change is committed first.
        if (mouse && entity->IsClickable() && IsMouseOver(entity)) mouse->Refresh();
    } else {
        entity->Hide();
        entity->Commit();
        if (mouse && entity->IsClickable() && mouse->GetState().hoveredId == entity->GetId())
            mouse->Refresh();
    }
}

int EngineSystem::MoveEntity(Entity* entity, int x, int y) {
    if (!entity) {
        Log("物体移动错误，一个不存在的物体");
        return 0;
    }
    entity->MoveTo(x, y);
    entity->Commit();
    MouseController* mouse = GetMouseController();
    if (!mouse) return 0;
    // A refresh happens only when a clickable entity ends up away from the pointer. Moving an
    // entity under the pointer does not refresh here.
    if (entity->IsClickable() && !IsMouseOver(entity)) mouse->Refresh();
    // Returns 1 only if, after the move, this entity is the hovered one. With no mouse controller
    // it returns 0 earlier.
    return mouse->GetState().hoveredId == entity->GetId() ? 1 : 0;
}

int EngineSystem::MoveEntityById(uint32_t id, int x, int y) {
    return MoveEntity(coreManager_.FindEntity(id), x, y);
}

int EngineSystem::MoveEntityBy(Entity* entity, int dx, int dy) {
    if (!entity) {
        Log("物体移动错误，一个不存在的物体");
        return 0;
    }
    // The offsets are added to the current position; e.g. an entity at (10, 20) moved by (5, -3)
    // goes to (15, 17).
    return MoveEntity(entity, entity->GetX() + dx, entity->GetY() + dy);
}

void EngineSystem::ShowControl(Control* control, int show) {
    if (!control) {
        Log("控件操作（显示）错误，控件不存在");
        return;
    }
    Entity* e = control->GetEntityId() != 0
                    ? coreManager_.FindEntity(static_cast<uint32_t>(control->GetEntityId()))
                    : nullptr;
    if (!e) {
        Log("控件操作（显示）错误，控件未与实体绑定");
        return;
    }
    ShowEntity(e, show);
}

int EngineSystem::MoveControl(Control* control, int x, int y) {
    if (!control) {
        Log("控件移动错误，控件不存在");
        return 0;
    }
    Entity* e = control->GetEntityId() != 0
                    ? coreManager_.FindEntity(static_cast<uint32_t>(control->GetEntityId()))
                    : nullptr;
    // An unbound control passes null, so MoveEntity logs the error and returns 0.
    return MoveEntity(e, x, y);
}

void EngineSystem::FlushDeletes() {
    // The list is copied and cleared before the loop, so ids queued while it runs stay in
    // pendingDeletes_ for the next flush.
    const std::vector<uint32_t> ids = pendingDeletes_;
    pendingDeletes_.clear();
    for (uint32_t id : ids) {
        StopEntityAnimations(id, kMoveExStopLevel, 1);
        // The stop message is posted even for ids that no longer resolve. A delete request is
        // queued only for entities that still exist.
        if (Entity* e = coreManager_.FindEntity(id)) AnimateDelete(e, 0, EngineCommand{});
    }
}

// --- particles ----------------------------------------------------------------

Entity* EngineSystem::CreateParticles(int layer, int x, int y, int pictureId, int sourceX, int sourceY,
                                      int width, int height, int ignored,
                                      Particle* (*factory)(void* parameters),
                                      int (*step)(Particle* particle, void* parameters), const char* name) {
    (void)ignored;
    Entity* e = coreManager_.CreateEntity(ENTITY_PARTICLES, name ? name : "", x, y, width, height, 0.0,
                                          kHelperZ, 0, 1.0);
    if (!e) return nullptr;
    // The emitter is set up before placing. Callbacks are attached only after a successful
    // placement, and only when both factory and step are given.
    ParticleEmitter::Setup(e, pictureId, sourceX, sourceY, width, height, coreManager_.GetLastNowMs());
    e = PlaceOrDrop(&coreManager_, e, layer);
    if (e && factory && step) ParticleEmitter::SetCallbacks(e, factory, step, coreManager_.GetLastNowMs());
    return e;
}

// --- pictures and resources ---------------------------------------------------

namespace {

// Either palette flag marks the picture as indexed.
constexpr uint32_t kPaletteFlags = IMAGE_GLOBAL_PALETTE | IMAGE_LOCAL_PALETTE;

// Pixels the picture's bytes hold at `bytesPerPixel` (all frames).
size_t PixelCount(const EngineImage& image, size_t bytesPerPixel) {
    // The count is capped by what data_size really holds, and frame_count 0 counts as one frame;
    // e.g. 10x10, 3 frames, 4 bytes, data_size 1000 gives min(300, 250) = 250.
    const size_t frames = image.frame_count > 0 ? image.frame_count : 1;
    const size_t shaped = static_cast<size_t>(image.width) * image.height * frames;
    const size_t stored = image.data_size / bytesPerPixel;
    return shaped < stored ? shaped : stored;
}

void KeyIndexedPicture(EngineImage* image, COLORREF key) {
    if (!image->palette || image->palette_entries == 0) return;
    GlobalPalette palette;
    palette.Set(image->palette, image->palette_entries, "");
    // The key becomes the nearest palette index. Without a palette nothing changes, not even
    // color_key.
    const uint32_t index = static_cast<uint32_t>(palette.FindNearestColorRef(key));
    image->color_key = index;
    if (!(image->flags & IMAGE_ALPHA) || !image->pixels) return;
    // (index, alpha) pairs.
    const size_t count = PixelCount(*image, 2);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pair = image->pixels + 2 * i;
        // Pixels with the key index become fully transparent, and other pixels whose alpha is 0
        // become opaque (255). Other alpha values are kept.
        if (pair[0] == index)
            pair[1] = 0;
        else if (pair[1] == 0)
            pair[1] = 255;
    }
}

void KeyTrueColourPicture(EngineImage* image, COLORREF key) {
    image->flags |= IMAGE_COLOR_KEY | IMAGE_ALPHA;
    image->color_key = key;
    if (!image->pixels) return;
    const size_t count = PixelCount(*image, 4);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* px = image->pixels + 4 * i;  // B, G, R, A
        // The bytes are combined as B<<16 | G<<8 | R, which is the COLORREF layout; e.g. B 0x10, G
        // 0x20, R 0x30 give 0x102030.
        const uint32_t colour =
            static_cast<uint32_t>(px[0]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[2];
        if (colour == key)
            px[3] = 0;
        else if (px[3] == 0)
            px[3] = 255;
    }
}

}  // namespace

void EngineSystem::LoadImageFile(const char* path, const char* name, int ignored, int relative) {
    (void)ignored;
    if (!path) return;
    // With no name given, the path's title is used. A title that already has an image id is not
    // loaded again.
    const std::string title = name ? std::string(name) : GetPathTitle(path);
    ResourceManager* resources = GetResourceManager();
    if (resources->FindImageId(title.c_str()) != 0) return;
    resources->AddResource(path, title.c_str(), kTypeImage, 1, relative);
}

int EngineSystem::LoadKeyedImage(const char* path, int loadNow, const char* name, COLORREF key,
                                 int relative) {
    ResourceManager* resources = GetResourceManager();
    const int id = resources->AddResource(path, name, kTypeImage, loadNow, relative);
    // kDefaultColorKey means no keying. The id is returned whether or not keying took place, and 0
    // is returned straight away on failure.
    if (id == 0 || key == kDefaultColorKey) return id;
    EngineImage* image = resources->GetImageData(id);
    if (!image) return id;
    image->flags |= IMAGE_COLOR_KEY;
    if (image->flags & kPaletteFlags)
        KeyIndexedPicture(image, key);
    else
        KeyTrueColourPicture(image, key);
    return id;
}

int EngineSystem::GetImageInfo(EngineImage* buffer, int pictureId) {
    const EngineImage* image = LookupPicture(pictureId);
    if (!buffer || !image) return 0;
    *buffer = *image;
    return 1;
}

void* EngineSystem::NewMemRes(int size, void (*release)(void* block), int flag) {
    (void)flag;
    // flag is ignored and only size and release reach the resource manager.
    return GetResourceManager()->NewMemRes(size, release);
}

void EngineSystem::SetResourceDir(const char* folder) {
    std::string dir = GetProgramDir();
    dir += folder ? folder : "";
    // The root becomes the program folder plus the folder plus a backslash. A null folder leaves
    // just the program folder and a backslash.
    dir += "\\";
    GetResourceManager()->SetRootDir(dir.c_str());
}

void EngineSystem::ReleaseResources(const int* ids, int start, int end) {
    if (!ids) return;
    ResourceManager* resources = GetResourceManager();
    // The range is start up to end, with end excluded. A negative start is clamped to 0, and zero
    // ids are skipped.
    for (int i = start < 0 ? 0 : start; i < end; ++i)
        if (ids[i] != 0) resources->RemoveResource(ids[i]);
}

// --- background and view ------------------------------------------------------

int EngineSystem::SetBackgroundImage(const BackgroundSpec& spec) {
    // Every background set this way is marked as predrawn.
    return GetRenderer()->SetBackgroundImage(spec.pictureId, spec.sourceX, spec.sourceY, spec.width,
                                             spec.height, kBackgroundPredrawn);
}

void EngineSystem::RefreshBackground() { GetRenderer()->RedrawBackground(); }

void EngineSystem::InvalidateAll() { GetRenderer()->InvalidateAll(); }

void EngineSystem::SetFullRedraw(int on) { GetRenderer()->SetFullRedraw(on ? 1 : 0); }

// The renderer's third argument is always 1 here.
void EngineSystem::ScrollTo(int x, int y) { GetRenderer()->ScrollTo(x, y, 1); }

void EngineSystem::GetViewport(Viewport* out) {
    if (out) GetRenderer()->GetViewport(out);
}

int EngineSystem::GetViewWidth() {
    // Each size getter reads the whole viewport into a zeroed struct and returns one field of it.
    Viewport v = {};
    GetRenderer()->GetViewport(&v);
    return v.viewWidth;
}

int EngineSystem::GetViewHeight() {
    Viewport v = {};
    GetRenderer()->GetViewport(&v);
    return v.viewHeight;
}

int EngineSystem::GetWorldWidth() {
    Viewport v = {};
    GetRenderer()->GetViewport(&v);
    return v.worldWidth;
}

int EngineSystem::GetWorldHeight() {
    Viewport v = {};
    GetRenderer()->GetViewport(&v);
    return v.worldHeight;
}
