/*
 * Entities keep their placement, alpha, visibility and kind data locally and mirror them into one
 * renderer item once AddToLayer succeeds. Setters change the local state and mark geometry dirty,
 * and Commit then sends it, so callers set first and commit after. Parent links carry each change
 * to followers whose link has the matching flag. Destroy cuts the links both ways, frees the kind
 * data and leaves the layer.
 */
#include "engine/entities/entity.h"
#include "engine/core/geometry.h"

#include <cmath>

#include "engine/render/scene_renderer.h"

// Size 0 means nothing was allocated, so nothing is freed.
void DefaultFreeKindData(void* data, int size) {
    // Kind data without its own callback is a byte array made with new[].
    if (size != 0) delete[] static_cast<uint8_t*>(data);
}

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) { return v > 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5); }

double EngineRadians(double degrees) { return degrees * 3.14159 / 180; }

Entity::Entity(int kind, KindFreeFn freeFn) : kind_(kind), freeFn_(freeFn) {}

void Entity::InitCommon(const char* name, int x, int y, int width, int height, double angle, int z,
                        int visible, double alpha) {
    (void)name;
    placement_ = {};
    placement_.x = x;
    placement_.y = y;
    placement_.z = z;
    placement_.angle = angle;
    placement_.width = width;
    placement_.height = height;
    placement_.radius = BoundingRadius(width, height);
    alpha_ = alpha;
    visible_ = visible;
    kindBlock_ = nullptr;
}

uint32_t Entity::AddToLayer(SceneRenderer* renderer, int layer) {
    // Returns 0 for a non-plain entity without its kind block, a layer outside 0 to kLayerCount -
    // 1, or an entity already on a layer. After a failed AddItem the layer stays -1.
    if (kind_ != ENTITY_PLAIN && !kindBlock_) return 0;
    if (!renderer || layer < 0 || layer >= kLayerCount || layer_ != -1) return 0;
    renderer_ = renderer;
    uint32_t item = renderer->AddItem(layer, "", id_, &placement_, alpha_, visible_, kindBlock_);
    if (item != 0) {
        item_ = item;
        layer_ = layer;
    }
    return item;
}

void Entity::RemoveFromLayer() {
    if (layer_ != -1 && renderer_) renderer_->RemoveItem(layer_, item_);
    layer_ = -1;
    item_ = 0;
}

void Entity::Destroy() {
    // Children are released only where they still point here. The kind data goes through freeFn_
    // with its size before the block is deleted.
    for (ChildLink& link : links_)
        if (link.child && link.child->parent_ == this) link.child->parent_ = nullptr;
    links_.clear();
    links_.shrink_to_fit();
    if (parent_) parent_->UnlinkChild(id_);
    parent_ = nullptr;
    if (kindBlock_) {
        if (freeFn_) freeFn_(kindBlock_->data, kindBlock_->dataSize);
        delete kindBlock_;
        kindBlock_ = nullptr;
        kindReady_ = 0;
    }
    RemoveFromLayer();
}

void Entity::SetKindBlock(EntityKindBlock* block) {
    kindBlock_ = block;
    kindReady_ = block ? 1 : 0;
}

bool Entity::GuardPasses(const ChildLink& link) const {
    // With LINK_SAME_ITEM, the renderer item recorded at link time must still hold the child's id,
    // and an entity on no layer fails the check.
    if (!(link.flags & LINK_SAME_ITEM)) return true;
    if (!renderer_ || layer_ == -1) return false;
    return renderer_->GetItemEntityId(layer_, link.childItem) == link.childId;
}

void Entity::MoveBy(int dx, int dy) {
    placement_.x += dx;
    placement_.y += dy;
    if (dx != 0 || dy != 0) dirty_ = 1;
    ForEachFollower(LINK_MOVE, [&](Entity* child) { child->MoveBy(dx, dy); });
}

// The move is passed as a delta, so each LINK_MOVE follower shifts by the same amount rather than
// jumping to the parent's spot.
void Entity::MoveTo(int x, int y) { MoveBy(x - placement_.x, y - placement_.y); }

void Entity::RotateBy(double d) {
    placement_.angle += d;
    if (d != 0) dirty_ = 1;
    int cx = placement_.x, cy = placement_.y;
    ForEachFollower(LINK_ROTATE, [&](Entity* child) { child->RotateAbout(cx, cy, d); });
}

void Entity::RotateTo(double a) {
    double d = a - placement_.angle;
    placement_.angle = a;
    if (d != 0) dirty_ = 1;
    int cx = placement_.x, cy = placement_.y;
    ForEachFollower(LINK_ROTATE, [&](Entity* child) { child->RotateAbout(cx, cy, d); });
}

void Entity::RotateAbout(int cx, int cy, double d) {
    if (d != 0) {
        double r = EngineRadians(d);
        double dx = placement_.x - cx;
        // Screen y grows downward, hence the flipped y. Turning (10, 0) by 90 degrees about (0, 0)
        // gives nx = 0 and ny = -10, which is up on screen. The entity then turns by d, carrying
        // its own followers.
        double ey = cy - placement_.y;
        int nx = cx + RoundHalfAway(dx * std::cos(r) - ey * std::sin(r));
        int ny = cy - RoundHalfAway(ey * std::cos(r) + dx * std::sin(r));
        MoveTo(nx, ny);
    }
    RotateBy(d);
}

void Entity::ShiftZ(int dz) {
    placement_.z += dz;
    if (dz != 0) dirty_ = 1;
    ForEachFollower(LINK_Z, [&](Entity* child) { child->ShiftZ(dz); });
}

void Entity::SetZ(int z) {
    int dz = z - placement_.z;
    placement_.z = z;
    if (dz != 0) dirty_ = 1;
    ForEachFollower(LINK_Z, [&](Entity* child) { child->ShiftZ(dz); });
}

void Entity::SizeBy(int dw, int dh) {
    placement_.width += dw;
    placement_.height += dh;
    if (dw != 0 || dh != 0) dirty_ = 1;
    ForEachFollower(LINK_SIZE, [&](Entity* child) { child->SizeBy(dw, dh); });
}

void Entity::SetSize(int w, int h) {
    // Followers get the change, not the size: a child 20 wide under a parent going from 10 to 15
    // becomes 25.
    int dw = w - placement_.width;
    int dh = h - placement_.height;
    placement_.width = w;
    placement_.height = h;
    if (dw != 0 || dh != 0) dirty_ = 1;
    ForEachFollower(LINK_SIZE, [&](Entity* child) { child->SizeBy(dw, dh); });
}

void Entity::Scale(double fx, double fy) {
    // Sizes are truncated: width 10 scaled by 1.25 becomes 12.
    placement_.width = static_cast<int>(placement_.width * fx);
    placement_.height = static_cast<int>(placement_.height * fy);
    if (!(fx == 1.0 && fy == 1.0)) dirty_ = 1;
    ForEachFollower(LINK_SIZE, [&](Entity* child) { child->Scale(fx, fy); });
}

void Entity::Show() {
    visible_ = 1;
    std::vector<ChildLink> followers = links_;
    for (ChildLink& link : followers) {
        if (!link.child || !GuardPasses(link)) continue;
        // LINK_SHOW children always follow. Others come back only if this entity hid them, and
        // that mark is cleared on the live links before showing.
        if (link.flags & LINK_SHOW) {
            link.child->Show();
        } else if (link.flags & LINK_PARENT_HID) {
            for (ChildLink& live : links_)
                if (live.childId == link.childId) live.flags &= ~LINK_PARENT_HID;
            link.child->Show();
        }
    }
}

void Entity::Hide() {
    visible_ = 0;
    std::vector<ChildLink> followers = links_;
    for (ChildLink& link : followers) {
        if (!link.child || !GuardPasses(link)) continue;
        if (link.flags & LINK_SHOW) {
            link.child->Hide();
        } else if ((link.flags & LINK_HIDE_VISIBLE) && link.child->visible_) {
            for (ChildLink& live : links_)
                if (live.childId == link.childId) live.flags |= LINK_PARENT_HID;
            link.child->Hide();
        }
    }
}

void Entity::SetAlpha(double a) {
    // No dirty_ is set here, since Commit sends alpha on both of its paths.
    alpha_ = a;
    ForEachFollower(LINK_ALPHA, [&](Entity* child) { child->SetAlpha(a); });
}

void Entity::SetDrawFlags(uint32_t flags) {
    placement_.drawFlags = flags;
    dirty_ = 1;
}

void Entity::SetClipRect(const RECT& rect) {
    placement_.clip = rect;
    placement_.drawFlags |= kDrawClipRect;
    dirty_ = 1;
    ForEachFollower(LINK_CLIP, [&](Entity* child) { child->SetClipRect(rect); });
}

int Entity::SetClickable(int clickable) {
    clickable_ = clickable;
    int result = 0;
    // The result is this entity's renderer answer only, and 0 while it is on no layer.
    if (renderer_ && layer_ != -1) result = renderer_->SetItemClickable(layer_, item_, clickable);
    ForEachFollower(LINK_CLICKABLE, [&](Entity* child) { child->SetClickable(clickable); });
    return result;
}

void Entity::Commit() {
    // Off every layer this returns before dirty_ is cleared, so the first Commit after placement
    // still takes the full-placement path.
    if (item_ == 0 || !renderer_) return;
    if (dirty_) {
        placement_.radius = BoundingRadius(placement_.width, placement_.height);
        renderer_->UpdateItemPlacement(layer_, item_, visible_, alpha_, &placement_);
    } else {
        renderer_->UpdateItem(layer_, item_, visible_, alpha_);
    }
    dirty_ = 0;
    ForEachFollower(LINK_COMMIT, [&](Entity* child) { child->Commit(); });
}

int Entity::HitTest(int px, int py, int children) const {
    // A turned entity is tested by rotating the point back into its unturned frame. Half sizes
    // round up and the bounds are strict: width 5 at x = 100 hits 98 to 102. Linked children are
    // tested with the original point, whatever their flags.
    int tx = px, ty = py;
    if (placement_.angle != 0) {
        double r = EngineRadians(placement_.angle);
        double dx = px - placement_.x;
        double ey = placement_.y - py;
        tx = placement_.x + RoundHalfAway(dx * std::cos(r) + ey * std::sin(r));
        ty = placement_.y - RoundHalfAway(ey * std::cos(r) - dx * std::sin(r));
    }
    int hw = (placement_.width + 1) / 2;
    int hh = (placement_.height + 1) / 2;
    if (placement_.x - hw < tx && tx < placement_.x + hw && placement_.y - hh < ty && ty < placement_.y + hh)
        return 1;
    if (children != 0) {
        for (const ChildLink& link : links_)
            if (link.child && link.child->HitTest(px, py, children)) return 1;
    }
    return 0;
}

bool Entity::IsAncestorOrSelf(const Entity* other) const {
    // Is `other` this entity or one of its parents?
    for (const Entity* e = this; e; e = e->parent_)
        if (e == other) return true;
    return false;
}

int Entity::LinkChild(Entity* child, uint32_t flags) {
    if (!child) return 0;
    // A self-link or a link under one's own descendant would make a cycle.
    if (IsAncestorOrSelf(child)) return 0;
    // The child's current item on this layer must hold the child's id. A child with another parent
    // is moved here, and the new link count is returned, or 0 on failure.
    if (flags & LINK_SAME_ITEM) {
        if (!renderer_ || layer_ == -1 || renderer_->GetItemEntityId(layer_, child->item_) != child->id_)
            return 0;
    }
    if (child->parent_) child->parent_->UnlinkChild(child->id_);
    child->parent_ = this;
    if (links_.size() == links_.capacity()) links_.reserve(links_.capacity() + kLinkGrowStep);
    links_.push_back({child->id_, child->item_, flags, child});
    return static_cast<int>(links_.size());
}

int Entity::UnlinkChild(int childId) {
    // Returns the links left, so the result is 0 both when the last link goes and when the id is
    // absent.
    for (size_t i = 0; i < links_.size(); ++i) {
        if (links_[i].childId != childId) continue;
        if (links_[i].child && links_[i].child->parent_ == this) links_[i].child->parent_ = nullptr;
        links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<int>(links_.size());
    }
    return 0;
}

void Entity::GetTopLeft(int* left, int* top) const {
    if (left) *left = GetLeft();
    if (top) *top = GetTop();
}

Entity* Entity::GetChild(uint32_t i) const { return i < links_.size() ? links_[i].child : nullptr; }

void Entity::ToLayerPoint(POINT* out, int x, int y) const {
    if (!out) return;
    if (renderer_ && layer_ != -1) {
        renderer_->ToLayerPoint(out, layer_, x, y);
    } else {
        out->x = x;
        out->y = y;
    }
}
