/*
 * Keeps a layer's items in a handle-keyed map, each pointing at its entity's live placement and
 * holding a snapshot of what was last culled or drawn. View changes re-cull every item; culling
 * and updates keep a depth-sorted draw list of copies and push placements onto a dirty list. Per
 * frame the owner turns the dirty list into merged rectangles, selects the draw-list entries they
 * touch, draws the selection and clears it. Hit tests walk the clickable set, with the modal stack
 * raising the minimum depth that can be hit.
 */
#include "engine/render/render_layer.h"

#include <cmath>

#include "engine/core/geometry.h"

namespace {

// Half a size rounded up: 5 gives 3, 4 gives 2; every box here is offset from its centre by it.
int HalfUp(int v) { return (v + 1) / 2; }

bool Intersects(const RECT& a, const RECT& b) {
    RECT out;
    return IntersectRect(&out, &a, &b) != 0;
}

bool PointIn(const RECT& r, int x, int y) {
    POINT p = {x, y};
    return PtInRect(&r, p) != 0;
}

}  // namespace

// --- view -------------------------------------------------------------------

void RenderLayer::SetView(const Viewport& v) {
    // The view itself is a placement: viewX and viewY are the view point of its centre, x and y
    // the layer point shown there, radius the rounded half-diagonal, e.g. halves 400 and 300 give
    // 500.
    view_ = {};
    view_.viewX = v.halfWidth;
    view_.viewY = v.halfHeight;
    view_.x = v.centreX;
    view_.y = v.centreY;
    view_.width = v.viewWidth;
    view_.height = v.viewHeight;
    view_.radius = 0;
    if (v.halfWidth > 0 && v.halfHeight > 0) {
        const double hw = v.halfWidth, hh = v.halfHeight;
        view_.radius = static_cast<int>(std::sqrt(hw * hw + hh * hh) + 0.5);
    }
    Cull();
}

void RenderLayer::SetScroll(const Viewport& v) {
    view_.x = v.centreX;
    view_.y = v.centreY;
    Cull();
}

void RenderLayer::MarkInView(EntityPlacement* p, int inView) const {
    if (inView)
        p->drawFlags |= kDrawCulledVisible;
    else
        p->drawFlags &= ~kDrawCulledVisible;
}

int RenderLayer::IsVisible(EntityPlacement* p) const {
    const int dx = p->x - view_.x, dy = p->y - view_.y;
    p->viewX = view_.viewX + dx;
    p->viewY = view_.viewY + dy;
    if (p->angle == 0) {
        const int e = HalfUp(p->width), g = HalfUp(p->height);
        // An unturned item is culled only when its rounded-up half box lies wholly off the view:
        // width 10 at viewX -5 gives -5 + 5 = 0, not below 0, so it stays.
        if (p->viewX + e < 0 || p->viewX - e >= view_.width || p->viewY + g < 0 ||
            p->viewY - g >= view_.height)
            return 0;
    } else {
        // Widened so that far-off items cannot overflow the squares.
        const int64_t reach = static_cast<int64_t>(view_.radius) + p->radius;
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        // A turned item is in view only while the circles around the view and the item overlap:
        // squared centre distance below the squared sum of radii.
        if (reach * reach <= d2) return 0;
    }
    if (!(p->drawFlags & kDrawClipRect)) return 1;
    return ItemMeetsRect(*p, p->clip);
}

int RenderLayer::ItemMeetsRect(const EntityPlacement& p, const RECT& r) {
    const int hw = HalfUp(p.width), hh = HalfUp(p.height);
    RECT box;
    box.left = p.viewX - hw;
    box.top = p.viewY - hh;
    // This box is one pixel wider and taller than the one DirtyRectOf uses.
    box.right = box.left + p.width + 1;
    box.bottom = box.top + p.height + 1;
    if (p.angle == 0) return Intersects(box, r) ? 1 : 0;

    const int cx = p.viewX, cy = p.viewY;
    const PointI corners[4] = {
        RotatePoint(cx - hw, cy - hh, cx, cy, p.angle, 1),
        RotatePoint(cx + hw, cy - hh, cx, cy, p.angle, 1),
        RotatePoint(cx + hw, cy + hh, cx, cy, p.angle, 1),
        RotatePoint(cx - hw, cy + hh, cx, cy, p.angle, 1),
    };
    const PointI edges[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int i = 0; i < 4; ++i) {
        const PointI& a = corners[i];
        const PointI& b = corners[(i + 1) % 4];
        for (int j = 0; j < 4; ++j) {
            const PointI& c = edges[j];
            const PointI& d = edges[(j + 1) % 4];
            if (SegmentsCross(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y) != kSegmentsApart) return 1;
        }
    }
    // With no edges crossing, the shapes are apart or one holds the other; the item's centre
    // inside r covers the item lying inside r.
    if (PointIn(r, cx, cy)) return 1;
    // r's centre, turned about the item's centre by RotatePoint with final argument 0, is tested
    // against the unturned box, which covers r lying inside the item.
    const PointI centre =
        RotatePoint((r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2, cx, cy, p.angle, 0);
    return PointIn(box, centre.x, centre.y) ? 1 : 0;
}

void RenderLayer::Cull() {
    // Culling rebuilds the draw list and discards pending dirty marks; each in-view item then
    // marks its current placement dirty, shown or not.
    drawList_.clear();
    dirty_.clear();
    for (auto& entry : items_) {
        LayerItem& item = entry.second;
        if (item.placement && IsVisible(item.placement)) {
            item.inView = 1;
            MarkInView(item.placement, 1);
            item.snapshot = *item.placement;
            if (item.shown == 1) InsertDrawEntry(item);
            PushDirty(*item.placement);
        } else {
            item.inView = 0;
            if (item.placement) MarkInView(item.placement, 0);
        }
    }
}

// --- items ------------------------------------------------------------------

uint32_t RenderLayer::AddItem(const char* name, int entityId, EntityPlacement* placement, double alpha,
                              int shown, EntityKindBlock* kind) {
    (void)name;
    if (!placement) return 0;
    LayerItem item;
    item.handle = nextHandle_++;
    item.entityId = entityId;
    item.inView = IsVisible(placement);
    MarkInView(placement, item.inView);
    item.snapshot = *placement;
    item.placement = placement;
    item.alpha = alpha;
    item.shown = shown;
    item.kind = kind;
    // The draw list holds its own copy, which later map changes do not reach; updates therefore
    // remove and reinsert entries.
    const LayerItem& stored = items_[item.handle] = item;
    if (stored.inView && stored.shown) {
        InsertDrawEntry(stored);
        PushDirty(stored.snapshot);
    }
    return item.handle;
}

void RenderLayer::UpdateItemPlacement(uint32_t handle, int shownArg, double alpha,
                                      EntityPlacement* placement) {
    auto it = items_.find(handle);
    if (it == items_.end()) return;
    LayerItem& item = it->second;
    if (!placement) placement = item.placement;
    const int newInView = IsVisible(placement);
    const int newShown = shownArg == 1 ? 1 : shownArg == 0 ? 0 : item.shown;
    const bool wasDrawn = item.shown && item.inView;
    // Both the old snapshot and the new placement are marked, so the frame erases the old picture
    // and draws the new one.
    if (wasDrawn) PushDirty(item.snapshot);
    if (newInView && newShown) PushDirty(*placement);
    if (wasDrawn) RemoveDrawEntry(handle);
    item.shown = newShown;
    item.inView = newInView;
    item.placement = placement;
    MarkInView(placement, newInView);
    item.snapshot = *placement;
    item.alpha = alpha;
    if (newInView && newShown) InsertDrawEntry(item);
    // While this item is the modal top the threshold follows its new depth, and explicitly hiding
    // it (shown 0) pops it off the modal stack.
    if (handle == modalTop_) {
        hitThreshold_ = item.placement->z - 1;
        if (shownArg == 0) RemoveModal(handle);
    }
}

void RenderLayer::UpdateItem(uint32_t handle, int shownArg, double alpha) {
    auto it = items_.find(handle);
    if (it == items_.end()) return;
    LayerItem& item = it->second;
    const int newShown = shownArg == 1 ? 1 : shownArg == 0 ? 0 : item.shown;
    // The last drawn area is repainted whenever the item is in view and shown before or after the
    // call, so showing, hiding and alpha changes all redraw it.
    if (item.inView && (newShown || item.shown == 1)) PushDirty(item.snapshot);
    if (item.shown && item.inView) RemoveDrawEntry(handle);
    item.shown = newShown;
    item.alpha = alpha;
    if (item.inView && newShown) InsertDrawEntry(item);
    if (handle == modalTop_) {
        hitThreshold_ = item.placement->z - 1;
        if (shownArg == 0) RemoveModal(handle);
    }
}

void RenderLayer::RemoveItem(uint32_t handle) {
    auto it = items_.find(handle);
    if (it == items_.end()) return;
    LayerItem& item = it->second;
    if (item.shown && item.inView) {
        // What was drawn is the snapshot; a move not yet published must not
        // leave its old picture behind.
        PushDirty(item.snapshot);
        RemoveDrawEntry(handle);
    }
    items_.erase(it);
    clickable_.erase(handle);
    RemoveModal(handle);
}

LayerItem* RenderLayer::FindItem(uint32_t handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

const LayerItem* RenderLayer::FindItem(uint32_t handle) const {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

int RenderLayer::GetItemEntityId(uint32_t handle) const {
    const LayerItem* item = FindItem(handle);
    return item ? item->entityId : 0;
}

void RenderLayer::InsertDrawEntry(const LayerItem& item) {
    // Items lacking kind data or placement, or with alpha not above 0 (NaN included), never enter
    // the draw list, so they are never selected.
    if (!item.kind || !(item.alpha > 0.0) || !item.placement) return;
    const int z = item.placement->z;
    const uint32_t id = static_cast<uint32_t>(item.entityId);
    auto pos = drawList_.begin();
    // Sorted by ascending z, ties by entity id as unsigned, new entries after equal ones: into z
    // 1, 3, 3 a z 3 with an id below both goes between 1 and 3.
    for (; pos != drawList_.end(); ++pos) {
        const int ez = pos->placement->z;
        if (ez > z || (ez == z && static_cast<uint32_t>(pos->entityId) > id)) break;
    }
    drawList_.insert(pos, item);
}

void RenderLayer::RemoveDrawEntry(uint32_t handle) {
    for (auto it = drawList_.begin(); it != drawList_.end(); ++it) {
        if (it->handle == handle) {
            drawList_.erase(it);
            return;
        }
    }
}

// --- dirty rectangles and selection ----------------------------------------

RECT RenderLayer::DirtyRectOf(EntityPlacement* s) const {
    RECT r;
    // A turned snapshot marks the square around its radius, filling the radius in when unset,
    // which is why the snapshot is passed by pointer.
    if (s->angle != 0) {
        if (s->radius <= 0) s->radius = BoundingRadius(s->width, s->height);
        r = {s->viewX - s->radius, s->viewY - s->radius, s->viewX + s->radius, s->viewY + s->radius};
    } else {
        r.left = s->viewX - HalfUp(s->width);
        r.top = s->viewY - HalfUp(s->height);
        r.right = r.left + s->width;
        r.bottom = r.top + s->height;
    }
    if (s->drawFlags & kDrawClipRect) {
        RECT clip = s->clip;
        // The clip is shifted by minus the bounds' top-left; an item wholly outside it marks an
        // empty rectangle.
        OffsetRect(&clip, -bounds_.left, -bounds_.top);
        RECT cut;
        if (!IntersectRect(&cut, &r, &clip)) cut = {0, 0, 0, 0};
        r = cut;
    }
    return r;
}

void MergeDirtyRect(std::vector<RECT>* list, const RECT& r) {
    for (RECT& e : *list) {
        RECT u;
        // UnionRect fails only when both are empty, so such pairs are skipped. Example: r
        // {0,0,10,10} and e {0,5,10,20} share left and right, so e grows to {0,0,10,20}.
        if (!UnionRect(&u, &r, &e)) continue;
        if (EqualRect(&u, &r)) {
            e = r;
            return;
        }
        if (EqualRect(&u, &e)) return;
        if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
            e = u;
            return;
        }
    }
    list->push_back(r);
}

void RenderLayer::CollectDirtyRects(std::vector<RECT>* list) {
    for (EntityPlacement& snapshot : dirty_) MergeDirtyRect(list, DirtyRectOf(&snapshot));
    dirty_.clear();
}

void RenderLayer::SelectDirtyItems(const std::vector<RECT>& list) {
    // The selection is appended to, not cleared; DrawLayer clears it. A forced entry is taken
    // untested with its flag reset; others once, on their first meeting rectangle.
    for (LayerItem& entry : drawList_) {
        if (entry.forceRedraw) {
            entry.forceRedraw = 0;
            selection_.push_back(entry);
            continue;
        }
        for (const RECT& r : list) {
            if (ItemMeetsRect(*entry.placement, r)) {
                selection_.push_back(entry);
                break;
            }
        }
    }
}

void RenderLayer::SelectAllItems() {
    selection_.clear();
    for (LayerItem& entry : drawList_) {
        entry.forceRedraw = 0;
        selection_.push_back(entry);
    }
}

void RenderLayer::ForceRedraw(uint32_t handle) {
    if (!items_.count(handle)) return;
    for (LayerItem& entry : drawList_) {
        if (entry.handle == handle) {
            entry.forceRedraw = 1;
            return;
        }
    }
}

// --- coordinates ------------------------------------------------------------

void RenderLayer::ToLayerPoint(POINT* out, int x, int y) const {
    if (!out) return;
    // Inverse of ToViewPoint: a view 800 wide centred on layer x 1000 maps view x 0 to layer x
    // 600.
    out->x = x + view_.x - view_.viewX;
    out->y = y + view_.y - view_.viewY;
}

void RenderLayer::ToViewPoint(POINT* out, int x, int y) const {
    if (!out) return;
    out->x = x + view_.viewX - view_.x;
    out->y = y + view_.viewY - view_.y;
}

int RenderLayer::ClipRectToView(RECT* r) const {
    if (!r) return 0;
    const int hw = view_.viewX, hh = view_.viewY;
    // The outside test uses the half sizes around the centre with strict comparisons, so a
    // rectangle only touching the view's edge is still accepted and clamped.
    if (r->right < view_.x - hw || r->left > view_.x + hw || r->top > view_.y + hh ||
        r->bottom < view_.y - hh)
        return 0;
    const int mx = hw - view_.x, my = hh - view_.y;
    OffsetRect(r, mx, my);
    if (r->right > view_.width) r->right = view_.width;
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    if (r->bottom > view_.height) r->bottom = view_.height;
    return 1;
}

// --- hit testing ------------------------------------------------------------

int RenderLayer::HitTest(int x, int y) const {
    POINT w;
    ToLayerPoint(&w, x, y);
    int best = 0;
    uint32_t threshold = static_cast<uint32_t>(hitThreshold_);
    for (const auto& entry : clickable_) {
        auto it = items_.find(entry.first);
        if (it == items_.end()) continue;
        const LayerItem& item = it->second;
        if (!item.shown || !item.inView || !item.placement) continue;
        const EntityPlacement& p = *item.placement;
        PointD pt = {static_cast<double>(w.x), static_cast<double>(w.y)};
        // A turned item has the point turned about its centre before the inside test, which is
        // strict, so edge pixels miss.
        if (p.angle != 0) pt = RotatePointF(w.x, w.y, p.x, p.y, p.angle, 0);
        const int hw = HalfUp(p.width), hh = HalfUp(p.height);
        if (!(p.x - hw < pt.x && pt.x < p.x + hw && p.y - hh < pt.y && pt.y < p.y + hh)) continue;
        const uint32_t z = static_cast<uint32_t>(p.z);
        // Depths compare as unsigned and must exceed the running threshold, which each hit raises
        // to its own z: the highest z wins, equal depths go to the lowest handle, and at threshold
        // 0 a z-0 item is never hit.
        if (!(z > threshold)) continue;
        if ((p.drawFlags & kDrawPixelHit) && !PixelHit(w.x, w.y, item)) continue;
        best = item.entityId;
        threshold = z;
    }
    return best;
}

int RenderLayer::PixelHit(int wx, int wy, const LayerItem& item) const {
    if (!item.kind || !item.kind->data) return 0;
    const EntityPlacement& p = *item.placement;
    const PointI pt = RotatePoint(wx, wy, p.x, p.y, p.angle, 0);
    const int lx = pt.x + HalfUp(p.width) - p.x;
    const int ly = pt.y + HalfUp(p.height) - p.y;
    if (lx < 0 || ly < 0) return 0;

    if (item.kind->kind == BIT_SINGLE) {
        const auto* data = static_cast<const SinglePictureData*>(item.kind->data);
        const EngineImage* pic = images_.Find(data->pictureId);
        if (!pic || !pic->pixels) return 0;
        const uint32_t frames = pic->frame_count > 1 ? pic->frame_count : 1;
        // Frames are stacked vertically, so the row skips whole frames: height 32, frame 2, ly 5
        // reads row 69.
        const int64_t row = static_cast<int64_t>(ly) + static_cast<int64_t>(data->frame) * pic->height;
        if (lx >= pic->width || row >= static_cast<int64_t>(pic->height) * frames) return 0;
        const uint64_t index = static_cast<uint64_t>(row) * pic->width + lx;
        // Unpaletted pictures test the fourth byte of 4-byte pixels; paletted ones compare a
        // 1-byte index with the colour key, plus a non-zero second byte when IMAGE_ALPHA is set;
        // every read is checked against data_size.
        const bool indexed = (pic->flags & (IMAGE_GLOBAL_PALETTE | IMAGE_LOCAL_PALETTE)) != 0;
        if (!indexed) {
            if ((index + 1) * 4 > pic->data_size) return 0;
            return pic->pixels[index * 4 + 3] != 0 ? 1 : 0;
        }
        if (!(pic->flags & IMAGE_ALPHA)) {
            if (index + 1 > pic->data_size) return 0;
            return pic->pixels[index] != pic->color_key ? 1 : 0;
        }
        if ((index + 1) * 2 > pic->data_size) return 0;
        return pic->pixels[index * 2] != pic->color_key && pic->pixels[index * 2 + 1] != 0 ? 1 : 0;
    }
    if (item.kind->kind == ENTITY_PLANE) {
        const auto* s = static_cast<const PlaneSurfaceHead*>(item.kind->data);
        if (!s->pixels || lx >= s->width || ly >= s->height) return 0;
        const uint32_t px = s->pixels[static_cast<size_t>(ly) * s->width + lx];
        return (px >> 24) != 0 ? 1 : 0;
    }
    return 0;
}

int RenderLayer::SetItemClickable(uint32_t handle, int on) {
    // Turning off succeeds even for an unknown handle, and clears the modal top and threshold if
    // it was this item, leaving the modal stack as it is.
    if (!on) {
        clickable_.erase(handle);
        if (LayerItem* item = FindItem(handle)) item->clickable = 0;
        if (handle == modalTop_) {
            modalTop_ = 0;
            hitThreshold_ = 0;
        }
        return 1;
    }
    LayerItem* item = FindItem(handle);
    if (!item) return 0;
    clickable_.emplace(handle, item->entityId);
    item->clickable = 1;
    return 1;
}

// --- modal stack ------------------------------------------------------------

void RenderLayer::PushModal(uint32_t handle) {
    if (handle == 0) {
        modalTop_ = 0;
        hitThreshold_ = 0;
        modalStack_.clear();
        return;
    }
    if (handle == modalTop_) return;
    const LayerItem* item = FindItem(handle);
    if (!item) return;
    // A handle already lower in the stack moves to the top; threshold z - 1 keeps the modal item
    // and anything at or above its depth hittable.
    RemoveModal(handle);
    modalStack_.push_back(handle);
    modalTop_ = handle;
    hitThreshold_ = item->placement->z - 1;
}

void RenderLayer::RemoveModal(uint32_t handle) {
    for (size_t i = 0; i < modalStack_.size(); ++i) {
        if (modalStack_[i] != handle) continue;
        const bool wasLast = i + 1 == modalStack_.size();
        modalStack_.erase(modalStack_.begin() + static_cast<std::ptrdiff_t>(i));
        // Removing below the top leaves the top and threshold alone; removing the top promotes the
        // next one, or clears the modal state if none is left or it is gone.
        if (!wasLast) return;
        if (modalStack_.empty()) {
            modalTop_ = 0;
            hitThreshold_ = 0;
            return;
        }
        const LayerItem* top = FindItem(modalStack_.back());
        if (top) {
            modalTop_ = top->handle;
            hitThreshold_ = top->placement->z - 1;
        } else {
            modalTop_ = 0;
            hitThreshold_ = 0;
        }
        return;
    }
}

int RenderLayer::GetModalTop() const {
    if (modalTop_ == 0) return 0;
    return GetItemEntityId(modalTop_);
}
