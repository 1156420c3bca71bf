// RenderLayer: the drawable items of one of the scene renderer's five layers.
// It culls items against its view, keeps the drawn ones in depth order,
// records the areas that changed, turns them into dirty rectangles, selects
// what a frame draws and answers which clickable item lies under a point,
// honouring a stack of modal items.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "engine/entities/entity.h"
#include "engine/render/render_layer_kind_data.h"

// The renderer's view: copied out whole by SceneRenderer::GetViewport.
struct Viewport {
    int halfWidth, halfHeight;  // view size / 2, truncated
    int viewWidth, viewHeight;
    int centreX, centreY;  // layer point shown at the middle of the view
    int worldWidth, worldHeight;
};

// Adds r to a list of dirty rectangles: the first rectangle that holds r
// takes it, or r takes the place of the first one it holds, or the first with
// r's left and right (or top and bottom) grows to their union; otherwise r is
// appended.
void MergeDirtyRect(std::vector<RECT>* list, const RECT& r);

// Draw-flag bits the layer reads.
constexpr uint32_t kDrawPixelHit = 0x4;  // hit only where the picture is not transparent

struct LayerItem {
    uint32_t handle = 0;
    int entityId = 0;
    EntityPlacement snapshot = {};         // what was last culled in view or published
    EntityPlacement* placement = nullptr;  // the entity's live placement
    int shown = 0;
    int inView = 0;
    int forceRedraw = 0;  // draw-list entries: draw next frame regardless
    double alpha = 1.0;
    EntityKindBlock* kind = nullptr;
    int clickable = 0;  // mirrors membership of the clickable set
};

class RenderLayer {
public:
    RenderLayer() = default;
    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    // View and bounds; SetView and SetScroll re-cull every item.
    void SetView(const Viewport& viewport);
    void SetScroll(const Viewport& viewport);
    void SetBounds(const RECT& bounds) { bounds_ = bounds; }
    const RECT& GetBounds() const { return bounds_; }
    const EntityPlacement& GetView() const { return view_; }

    // Items (the name is not used). Handles start at 1 and are never 0.
    uint32_t AddItem(const char* name, int entityId, EntityPlacement* placement, double alpha, int shown,
                     EntityKindBlock* kind);
    // shown: 1 or 0 sets it, any other value keeps the current one.
    void UpdateItem(uint32_t handle, int shown, double alpha);
    void UpdateItemPlacement(uint32_t handle, int shown, double alpha, EntityPlacement* placement);
    void RemoveItem(uint32_t handle);
    LayerItem* FindItem(uint32_t handle);
    const LayerItem* FindItem(uint32_t handle) const;
    int GetItemEntityId(uint32_t handle) const;
    size_t GetItemCount() const { return items_.size(); }

    // Hit testing and the modal stack.
    int SetItemClickable(uint32_t handle, int on);
    void PushModal(uint32_t handle);
    void RemoveModal(uint32_t handle);
    int GetModalTop() const;
    int GetHitThreshold() const { return hitThreshold_; }
    // View point -> entity id of the topmost clickable item, 0 for none.
    int HitTest(int x, int y) const;

    // Coordinates.
    void ToLayerPoint(POINT* out, int x, int y) const;
    void ToViewPoint(POINT* out, int x, int y) const;
    // Layer rectangle -> view rectangle cut to the view; 0 (r untouched)
    // when it lies wholly outside.
    int ClipRectToView(RECT* r) const;

    // Visibility test; writes the placement's view x and view y.
    int IsVisible(EntityPlacement* placement) const;
    // Whether an item of this placement (view coordinates) meets r.
    static int ItemMeetsRect(const EntityPlacement& placement, const RECT& r);
    // The screen area a snapshot covers (its radius is filled in when unset).
    RECT DirtyRectOf(EntityPlacement* snapshot) const;

    // Dirty marks and frame steps.
    void PushDirty(const EntityPlacement& placement) { dirty_.push_back(placement); }
    int HasDirty() const { return dirty_.empty() ? 0 : 1; }
    void ForceRedraw(uint32_t handle);
    // Adds the dirty placements' rectangles to `list`, merging, and empties
    // the dirty list.
    void CollectDirtyRects(std::vector<RECT>* list);
    void SelectDirtyItems(const std::vector<RECT>& list);
    void SelectAllItems();
    void ClearSelection() { selection_.clear(); }
    const std::vector<LayerItem>& GetSelection() const { return selection_; }
    const std::list<LayerItem>& GetDrawList() const { return drawList_; }

    // Pictures for pixel-exact hits (resolved by id, never cached).
    void SetImageLookup(const ImageLookup& lookup) { images_ = lookup; }

private:
    void Cull();
    void InsertDrawEntry(const LayerItem& item);
    void RemoveDrawEntry(uint32_t handle);
    void MarkInView(EntityPlacement* placement, int inView) const;
    int PixelHit(int wx, int wy, const LayerItem& item) const;

    std::vector<LayerItem> selection_;
    EntityPlacement view_ = {};
    RECT bounds_ = {0, 0, 0, 0};
    uint32_t nextHandle_ = 1;
    uint32_t modalTop_ = 0;
    int hitThreshold_ = 0;
    std::map<uint32_t, LayerItem> items_;
    std::list<LayerItem> drawList_;
    std::vector<EntityPlacement> dirty_;
    std::map<uint32_t, int> clickable_;
    std::vector<uint32_t> modalStack_;
    ImageLookup images_;
};
