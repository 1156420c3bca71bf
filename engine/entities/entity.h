// Entity: the engine's unit of display, with placement, deferred publication
// through Commit and child links that make children follow their parent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class SceneRenderer;

enum EntityKind : int {
    ENTITY_PLAIN = 0,
    BIT_SINGLE = 1,
    ENTITY_ANIMATION = 16,
    ENTITY_POINTS = 256,
    ENTITY_RECTS = 512,
    ENTITY_MIRROR = 1024,
    ENTITY_PLANE = 4096,
    ENTITY_PARTICLES = 0x10000,
};

// Link flags: what a child does when its parent does something.
enum : uint32_t {
    LINK_DELETE = 0x1,
    LINK_ROTATE = 0x2,
    LINK_SHOW = 0x4,
    LINK_ALPHA = 0x8,
    LINK_CLICKABLE = 0x10,
    LINK_COMMIT = 0x20,
    LINK_SIZE = 0x40,
    LINK_SAME_ITEM = 0x100,
    LINK_HIDE_VISIBLE = 0x1000,
    LINK_PARENT_HID = 0x2000,
    LINK_CLIP = 0x4000,
    LINK_Z = 0x8000,
    LINK_MOVE = 0x10000,
};

// Draw-flag bits the entity itself knows.
constexpr uint32_t kDrawClipRect = 0x2;
constexpr uint32_t kDrawCulledVisible = 0x10000010;

// Renderer layers; layer 4 is the top one with the modal stack.
constexpr int kLayerCount = 5;
constexpr int kModalLayer = 4;

// Links are allocated in steps of this many.
constexpr uint32_t kLinkGrowStep = 10;

struct EntityPlacement {
    double angle;
    int viewX, viewY;
    int x, y;
    int z;
    int width, height;
    int radius;
    uint32_t drawFlags;
    RECT clip;
};

struct EntityKindBlock {
    int kind;
    uintptr_t resource;
    int dataSize;  // 0: the free callback does not free data
    int width;
    int height;
    void* data;
    int extra;
};

class Entity;

struct ChildLink {
    int childId;
    uint32_t childItem;
    uint32_t flags;
    Entity* child;
};

using KindFreeFn = void (*)(void* data, int size);
void DefaultFreeKindData(void* data, int size);

// Half away from zero: 2.5 -> 3, -2.5 -> -3.
int RoundHalfAway(double v);
// Degrees to radians with the engine's constant 3.14159.
double EngineRadians(double degrees);

class Entity {
public:
    explicit Entity(int kind = ENTITY_PLAIN, KindFreeFn freeFn = DefaultFreeKindData);

    void InitCommon(const char* name, int x, int y, int width, int height, double angle, int z, int visible,
                    double alpha);

    // Life (called by the core manager).
    uint32_t AddToLayer(SceneRenderer* renderer, int layer);
    void RemoveFromLayer();
    int IsOnLayer() const { return layer_ != -1; }
    void Destroy();

    // Setters (deferred until Commit where the placement changes).
    void MoveBy(int dx, int dy);
    void MoveTo(int x, int y);
    void RotateBy(double d);
    void RotateTo(double a);
    void RotateAbout(int cx, int cy, double d);
    void ShiftZ(int dz);
    void SetZ(int z);
    void SizeBy(int dw, int dh);
    void SetSize(int w, int h);
    void Scale(double fx, double fy);
    void Show();
    void Hide();
    void SetAlpha(double a);
    void SetDrawFlags(uint32_t flags);
    void SetClipRect(const RECT& rect);
    int SetClickable(int clickable);

    void Commit();
    int HitTest(int px, int py, int children) const;

    // New link count, 0 when refused (null child, self, a cycle, failed guard).
    int LinkChild(Entity* child, uint32_t flags);
    // Remaining link count, 0 when no link has that id.
    int UnlinkChild(int childId);

    // Getters.
    int GetId() const { return id_; }
    int GetX() const { return placement_.x; }
    int GetY() const { return placement_.y; }
    int GetZ() const { return placement_.z; }
    int GetWidth() const { return placement_.width; }
    int GetHeight() const { return placement_.height; }
    double GetAngle() const { return placement_.angle; }
    double GetAlpha() const { return alpha_; }
    int IsVisible() const { return visible_; }
    int IsClickable() const { return clickable_; }
    int IsDirty() const { return dirty_; }
    int GetLeft() const { return placement_.x - (placement_.width + 1) / 2; }
    int GetRight() const { return placement_.x + (placement_.width + 1) / 2; }
    int GetTop() const { return placement_.y - (placement_.height + 1) / 2; }
    int GetBottom() const { return placement_.y + (placement_.height + 1) / 2; }
    void GetTopLeft(int* left, int* top) const;
    EntityPlacement GetPlacement() const { return placement_; }
    EntityPlacement* PlacementBlock() { return &placement_; }
    Entity* GetChild(uint32_t i) const;
    uint32_t GetLinkCount() const { return static_cast<uint32_t>(links_.size()); }
    const ChildLink* GetLink(uint32_t i) const { return i < links_.size() ? &links_[i] : nullptr; }
    Entity* GetParent() const { return parent_; }
    int IsCulledVisible() const { return (placement_.drawFlags & kDrawCulledVisible) == kDrawCulledVisible; }
    void ToLayerPoint(POINT* out, int x, int y) const;

    int GetKind() const { return kind_; }
    int GetLayer() const { return layer_; }
    uint32_t GetItem() const { return item_; }
    int GetControlId() const { return controlId_; }
    void SetControlId(int id) { controlId_ = id; }
    EntityKindBlock* GetKindBlock() const { return kindBlock_; }
    // Installs the kind block (owned from now on) and marks the kind ready.
    void SetKindBlock(EntityKindBlock* block);
    SceneRenderer* GetRenderer() const { return renderer_; }

    // The kind's own way of freeing its data (null: the default).
    void SetFreeFn(KindFreeFn fn) { freeFn_ = fn ? fn : DefaultFreeKindData; }
    KindFreeFn GetFreeFn() const { return freeFn_; }

    // Set by the core manager when it stores the record.
    void SetId(int id) { id_ = id; }

private:
    bool GuardPasses(const ChildLink& link) const;
    // Runs `step` on each child whose link has `flag` (and passes its guard),
    // in link order. Walks a copy, so a step cannot invalidate the walk.
    template <typename Step>
    void ForEachFollower(uint32_t flag, Step step) {
        const std::vector<ChildLink> followers = links_;
        for (const ChildLink& link : followers)
            if ((link.flags & flag) && link.child && GuardPasses(link)) step(link.child);
    }
    bool IsAncestorOrSelf(const Entity* other) const;

    int id_ = 0;
    uint32_t item_ = 0;
    int layer_ = -1;
    int controlId_ = 0;
    EntityKindBlock* kindBlock_ = nullptr;
    Entity* parent_ = nullptr;
    std::vector<ChildLink> links_;
    SceneRenderer* renderer_ = nullptr;
    int kindReady_ = 0;
    int kind_ = ENTITY_PLAIN;
    EntityPlacement placement_ = {};
    int visible_ = 0;
    double alpha_ = 1.0;
    int dirty_ = 0;
    int clickable_ = 0;
    KindFreeFn freeFn_ = DefaultFreeKindData;
};
