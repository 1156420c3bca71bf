// The engine system's everyday helpers: sprites and animations on a layer,
// show and move keeping the mouse's hover right, frames of pictures and the
// deferred deletions.
#include <string>

#include "engine/control.h"
#include "engine/engine_system.h"
#include "engine/geometry.h"
#include "engine/mouse_controller.h"
#include "engine/picture_animation.h"
#include "engine/picture_entity.h"
#include "engine/resource_manager.h"

namespace {

// Z order of every sprite and animation these helpers create.
constexpr int kHelperZ = 1;

// The entity goes when it could not be placed.
Entity* PlaceOrDrop(CoreManager* core, Entity* entity, int layer) {
    // A null entity passes through as null. One that AddToLayer rejects with item 0 is deleted
    // through the core manager, so callers get null rather than an entity on no layer.
    if (entity && entity->AddToLayer(core->GetRenderer(), layer) == 0) {
        core->DeleteEntity(entity);
        return nullptr;
    }
    return entity;
}

}  // namespace

Entity* EngineSystem::CreateSprite(int layer, int x, int y, int pictureId, int sourceX,
                                   int sourceY, int width, int height, const char* name,
                                   COLORREF backColor) {
    // A width or height of 0 or less is taken from the picture, each axis on its own. With picture
    // id 0 or a picture the lookup cannot find, the sizes stay as given.
    if (pictureId != 0 && (width <= 0 || height <= 0)) {
        if (const EngineImage* image = LookupPicture(pictureId)) {
            if (width <= 0) width = image->width;
            if (height <= 0) height = image->height;
        }
    }
    Entity* e = coreManager_.CreateEntity(BIT_SINGLE, name ? name : "", x, y, width, height, 0.0,
                                          kHelperZ, 0, 1.0);
    if (!e) return nullptr;
    BitSingle::SetImage(e, pictureId, sourceX, sourceY, width, height, backColor);
    return PlaceOrDrop(&coreManager_, e, layer);
}

Entity* EngineSystem::CreateSpriteEx(int layer, int x, int y, int pictureId, int sourceX,
                                     int sourceY, int width, int height, int ignored,
                                     const char* name, COLORREF backColor) {
    (void)ignored;
    return CreateSprite(layer, x, y, pictureId, sourceX, sourceY, width, height, name, backColor);
}

Entity* EngineSystem::CreateAnimation(int layer, int x, int y, AnimationFrameList* list,
                                      const char* name) {
    // With no frame list the entity is created 0 by 0.
    const int w = list ? list->frameWidth : 0;
    const int h = list ? list->frameHeight : 0;
    Entity* e = coreManager_.CreateEntity(ENTITY_ANIMATION, name ? name : "", x, y, w, h, 0.0,
                                          kHelperZ, 0, 1.0);
    if (!e) return nullptr;
    AnimationEntity::Create(e, list, 1.0, 20);
    return PlaceOrDrop(&coreManager_, e, layer);
}

int EngineSystem::SetControlEvent(Control* control, int slot, int code) {
    // Both event setters return 0 for a null control and otherwise return the control's own
    // result.
    return control ? control->SetEvent(slot, code, 0, nullptr) : 0;
}

int EngineSystem::SetControlEventOffset(Control* control, int slot, int base) {
    return control ? control->SetEventOffset(slot, base, 0, nullptr) : 0;
}

void EngineSystem::SetMouseEvent(int slot, int code, void* data) {
    if (slot < 0 || slot >= kControlSlotCount) {
        Log("鼠标控件设置错误，不合理的状态值");
        FreeCommandData(data);  // the slot would have owned it
        return;
    }
    // When no mouse control exists the data is freed as well, so it is not left without an owner.
    if (Control* control = coreManager_.GetControl(coreManager_.GetMouseControlId()))
        control->SetEvent(slot, code, 0, data);
    else
        FreeCommandData(data);
}

void EngineSystem::SetHoverTime(int ms) {
    if (MouseController* mouse = GetMouseController()) mouse->SetHoverTime(ms);
}

const MouseState* EngineSystem::GetMouseState() {
    MouseController* mouse = GetMouseController();
    // The pointer goes into the controller's own state rather than a copy, so it follows later
    // changes. It is null while there is no controller.
    return mouse ? &mouse->GetState() : nullptr;
}

POINT EngineSystem::GetMousePos() {
    const MouseState* state = GetMouseState();
    return state ? POINT{state->x, state->y} : POINT{0, 0};
}

void EngineSystem::BT_SetBackColor(Control* control, COLORREF color) {
    if (!control) {
        Log("BT_SetBackColor::error，控件不存在");
        return;
    }
    // Entity id 0 means the control is bound to no entity. Only a BIT_SINGLE entity whose data
    // exists takes a back color, and Commit pushes the change to the renderer.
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
    // Frames are stacked top to bottom, each image->height tall, and the index wraps after a cast
    // to unsigned. With 4 frames 32 high, index 5 gives sourceY 32 and index -1 gives 3 * 32 = 96.
    // A frame count of 0 gives row 0.
    r.sourceY = image->frame_count > 0
                    ? (static_cast<int>(static_cast<unsigned>(frameIndex) % image->frame_count)) *
                          image->height
                    : 0;
    r.width = image->width;
    r.height = image->height;
    r.pixels = image->pixels;
    return r;
}

EngineSystem::FrameRect EngineSystem::GetImageFrameByName(const char* name, int frameIndex) {
    if (!name) return FrameRect{};
    std::string key(name);
    // The resource key is the name with ".imge" appended, and the id found goes straight to
    // GetImageFrame.
    key += ".imge";
    return GetImageFrame(GetResourceManager()->FindIdByName(key.c_str()), frameIndex);
}

int EngineSystem::IsMouseOver(Entity* entity) {
    const MouseState* state = GetMouseState();
    if (!entity || !state) return 0;
    // The mouse is tested against the entity's rectangle turned by its angle. Unlike
    // Entity::HitTest, children are ignored.
    return PointInTurnedRect(state->x, state->y, entity->GetX(), entity->GetY(),
                             entity->GetWidth(), entity->GetHeight(), entity->GetAngle())
               ? 1
               : 0;
}

void EngineSystem::ShowEntity(Entity* entity, int show) {
    if (!entity) {
        Log("物体隐藏错误，一个不存在的物体");
        return;
    }
    MouseController* mouse = GetMouseController();
    // Hover is refreshed only where it may have changed: a clickable entity shown under the mouse,
    // or a clickable entity hidden while it was the hovered one.
    if (show) {
        entity->Show();
        entity->Commit();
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
    // Committing first means the renderer holds the new position before the hover check. The
    // result is 1 only when the controller still reports this entity as hovered, and 0 without a
    // controller.
    entity->Commit();
    MouseController* mouse = GetMouseController();
    if (!mouse) return 0;
    if (entity->IsClickable() && !IsMouseOver(entity)) mouse->Refresh();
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
    // The target comes from the current position: dx = 5 at x = 100 moves the entity to 105.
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
    // An unbound control hands MoveEntity a null entity, which logs and returns 0.
    return MoveEntity(e, x, y);
}

void EngineSystem::FlushDeletes() {
    // The queue is copied and emptied first, so ids that the calls below add to pendingDeletes_
    // leave this loop intact and wait for the next flush. Each id's animations are stopped at
    // kMoveExStopLevel before its deletion starts, and the deletion is skipped for ids no longer
    // found.
    const std::vector<uint32_t> ids = pendingDeletes_;
    pendingDeletes_.clear();
    for (uint32_t id : ids) {
        StopEntityAnimations(id, kMoveExStopLevel, 1);
        if (Entity* e = coreManager_.FindEntity(id)) AnimateDelete(e, 0, EngineCommand{});
    }
}
