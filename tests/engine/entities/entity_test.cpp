// Entity placement, publication through Commit, and child links.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/core_manager.h"
#include "engine/core/geometry.h"

namespace {

// Tests entity geometry, the dirty state that Commit turns into renderer calls, and how child
// links pass steps down to followers. Each link carries flags for move, show, alpha, z, commit,
// delete or clickability, and only flagged steps are passed on. A SceneRenderer subclass counts
// plain and placement updates and records clickable calls, passing each one through to the base.
// The fixture installs it in the core, so entities placed on a layer report to it. LinkTwoLevels
// builds a three-entity chain with one flag set, so each test can check whether a step reaches the
// grandchild.
class CountingRenderer : public SceneRenderer {
public:
    void UpdateItem(int layer, uint32_t item, int shown, double alpha) override {
        ++updates;
        lastAlpha = alpha;
        SceneRenderer::UpdateItem(layer, item, shown, alpha);
    }
    void UpdateItemPlacement(int layer, uint32_t item, int shown, double alpha,
                             EntityPlacement* placement) override {
        ++placementUpdates;
        lastAlpha = alpha;
        SceneRenderer::UpdateItemPlacement(layer, item, shown, alpha, placement);
    }
    int SetItemClickable(int layer, uint32_t item, int on) override {
        clickableCalls.push_back(on);
        return SceneRenderer::SetItemClickable(layer, item, on);
    }
    int updates = 0;
    int placementUpdates = 0;
    std::vector<int> clickableCalls;
    double lastAlpha = 0;
};

class EntityTest : public ::testing::Test {
protected:
    EntityTest() {
        // The core takes ownership of the renderer. The raw pointer kept for inspection stays
        // valid as long as the core lives.
        auto r = std::make_unique<CountingRenderer>();
        renderer = r.get();
        core.SetRenderer(std::move(r));
    }
    Entity* Make(int x, int y, int w, int h, int layer = 2) {
        Entity* e = core.CreateEntity(ENTITY_PLAIN, "", x, y, w, h, 0.0, 0, 1, 1.0);
        // Commit reaches the renderer only for entities on a layer (see CommitOffLayerKeepsDirty),
        // so entities made here are placed on one.
        e->AddToLayer(renderer, layer);
        return e;
    }
    CoreManager core;
    CountingRenderer* renderer;
};

TEST(EntityGeometry, BoundingRadius) {
    EXPECT_EQ(BoundingRadius(3, 4), 3);    // hw 2, hh 2: sqrt(8) = 2.83 -> 3
    EXPECT_EQ(BoundingRadius(10, 10), 7);  // sqrt(50) = 7.07
    // A zero or negative side gives radius 0, whatever the other side is.
    EXPECT_EQ(BoundingRadius(0, 50), 0);
    EXPECT_EQ(BoundingRadius(50, -1), 0);
}

TEST(EntityGeometry, RoundsHalfAwayFromZero) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(0.0), 0);
    EXPECT_EQ(RoundHalfAway(-0.4), 0);
}

TEST_F(EntityTest, HitTestBoundsAreExclusive) {
    Entity* e = Make(100, 100, 10, 10);
    struct {
        int x, y, hit;
    } cases[] = {{95, 100, 0}, {96, 100, 1}, {104, 100, 1}, {105, 100, 0}, {100, 95, 0}, {100, 96, 1}};
    for (auto& c : cases) EXPECT_EQ(e->HitTest(c.x, c.y, 0), c.hit) << c.x << "," << c.y;
}

TEST_F(EntityTest, RotatedHitTestTurnsThePoint) {
    // A 40 x 4 bar turned by 90 degrees stands upright.
    Entity* e = Make(100, 100, 40, 4);
    e->RotateTo(90);
    // Upright after the turn, the bar reaches 20 above its centre, so a point 15 up hits. A point
    // 15 to the right lies beyond the half width of 2 and misses.
    EXPECT_EQ(e->HitTest(100, 85, 0), 1);
    EXPECT_EQ(e->HitTest(115, 100, 0), 0);
}

TEST_F(EntityTest, EdgesFromCentre) {
    Entity* e = Make(50, 60, 11, 6);
    // Odd width 11 gives a half of (11 + 1) / 2 = 6, so left is 44 and right is 56. Height 6 gives
    // top 57 and bottom 63.
    EXPECT_EQ(e->GetLeft(), 44);
    EXPECT_EQ(e->GetRight(), 56);
    EXPECT_EQ(e->GetTop(), 57);
    EXPECT_EQ(e->GetBottom(), 63);
}

TEST_F(EntityTest, ScaleMarksDirtyUnlessBothFactorsAreOne) {
    Entity* e = Make(0, 0, 10, 9);
    e->Commit();
    e->Scale(1.0, 1.0);
    EXPECT_EQ(e->IsDirty(), 0);
    e->Scale(1.0, 0.5);
    EXPECT_EQ(e->IsDirty(), 1);
    // Height 9 times 0.5 is 4.5, which ends up as 4.
    EXPECT_EQ(e->GetHeight(), 4);
}

TEST_F(EntityTest, CommitSendsPlacementOnlyWhenDirty) {
    Entity* e = Make(0, 0, 10, 10);
    e->MoveBy(3, 0);
    e->Commit();
    EXPECT_EQ(renderer->placementUpdates, 1);
    // The move alone produced the placement update above. An alpha change sends only a plain
    // update carrying the new alpha.
    e->SetAlpha(0.25);
    e->Commit();
    EXPECT_EQ(renderer->updates, 1);
    EXPECT_DOUBLE_EQ(renderer->lastAlpha, 0.25);
    EXPECT_EQ(renderer->placementUpdates, 1);
}

TEST_F(EntityTest, CommitOffLayerKeepsDirty) {
    Entity* e = core.CreateEntity(ENTITY_PLAIN, "", 0, 0, 5, 5, 0.0, 0, 1, 1.0);
    e->MoveBy(1, 1);
    e->Commit();
    // Off a layer, Commit sends nothing and keeps the dirty flag, so the change is not lost.
    EXPECT_EQ(e->IsDirty(), 1);
    EXPECT_EQ(renderer->placementUpdates + renderer->updates, 0);
}

TEST_F(EntityTest, KindWithoutBlockCannotJoinALayer) {
    Entity* e = core.CreateEntity(BIT_SINGLE, "", 0, 0, 5, 5, 0.0, 0, 1, 1.0);
    // AddToLayer returns 0 for this kind, and the entity stays off every layer.
    EXPECT_EQ(e->AddToLayer(renderer, 2), 0u);
    EXPECT_EQ(e->IsOnLayer(), 0);
}

TEST_F(EntityTest, RotateAboutZeroMovesNothing) {
    Entity* e = Make(10, 20, 4, 4);
    e->RotateAbout(0, 0, 0.0);
    EXPECT_EQ(e->GetX(), 10);
    EXPECT_EQ(e->GetY(), 20);
}

TEST_F(EntityTest, RotateAboutTurnsCounterClockwiseOnScreen) {
    // (10, 0) about the origin by 90 degrees: y grows downwards, so the point
    // goes up to (0, -10).
    Entity* e = Make(10, 0, 2, 2);
    e->RotateAbout(0, 0, 90.0);
    EXPECT_EQ(e->GetX(), 0);
    EXPECT_EQ(e->GetY(), -10);
    EXPECT_DOUBLE_EQ(e->GetAngle(), 90.0);
}

// root -> mid -> leaf, every link with the flag under test.
class LinkTwoLevels : public EntityTest {
protected:
    void Build(uint32_t flags) {
        root = Make(100, 100, 10, 10);
        mid = Make(120, 100, 10, 10);
        leaf = Make(140, 100, 10, 10);
        // Both links are asserted so that a refused link fails the test here rather than in the
        // later propagation checks.
        ASSERT_EQ(root->LinkChild(mid, flags), 1);
        ASSERT_EQ(mid->LinkChild(leaf, flags), 1);
    }
    Entity* root = nullptr;
    Entity* mid = nullptr;
    Entity* leaf = nullptr;
};

TEST_F(LinkTwoLevels, MoveFollows) {
    Build(LINK_MOVE);
    root->MoveBy(5, -3);
    EXPECT_EQ(leaf->GetX(), 145);
    EXPECT_EQ(leaf->GetY(), 97);
    EXPECT_EQ(leaf->IsDirty(), 1);
}

TEST_F(LinkTwoLevels, ShowAndHideFollow) {
    Build(LINK_SHOW);
    root->Hide();
    EXPECT_EQ(leaf->IsVisible(), 0);
    root->Show();
    EXPECT_EQ(leaf->IsVisible(), 1);
}

TEST_F(LinkTwoLevels, AlphaFollows) {
    Build(LINK_ALPHA);
    root->SetAlpha(0.5);
    EXPECT_DOUBLE_EQ(leaf->GetAlpha(), 0.5);
}

TEST_F(LinkTwoLevels, ZFollowsByDifference) {
    Build(LINK_Z);
    leaf->SetZ(7);
    root->SetZ(3);
    EXPECT_EQ(mid->GetZ(), 3);
    // Root's change of 3 is added to mid, and through it to leaf's 7, giving 10.
    EXPECT_EQ(leaf->GetZ(), 10);
}

TEST_F(LinkTwoLevels, CommitFollows) {
    Build(LINK_COMMIT | LINK_MOVE);
    root->MoveBy(1, 0);
    root->Commit();
    // One placement update is made per entity, and the propagated Commit clears the leaf's dirty
    // flag.
    EXPECT_EQ(renderer->placementUpdates, 3);
    EXPECT_EQ(leaf->IsDirty(), 0);
}

TEST_F(LinkTwoLevels, UnflaggedStepsDoNotFollow) {
    Build(LINK_ALPHA);
    root->MoveBy(5, 5);
    root->Hide();
    EXPECT_EQ(leaf->GetX(), 140);
    EXPECT_EQ(leaf->IsVisible(), 1);
}

TEST_F(LinkTwoLevels, DeleteFollowsOnlyThroughLinkDelete) {
    Build(LINK_DELETE);
    Entity* plain = Make(0, 0, 1, 1);
    root->LinkChild(plain, LINK_MOVE);
    int leafId = leaf->GetId(), midId = mid->GetId(), plainId = plain->GetId();
    core.DeleteEntityById(static_cast<uint32_t>(root->GetId()));
    EXPECT_EQ(core.FindEntity(static_cast<uint32_t>(midId)), nullptr);
    EXPECT_EQ(core.FindEntity(static_cast<uint32_t>(leafId)), nullptr);
    ASSERT_EQ(core.FindEntity(static_cast<uint32_t>(plainId)), plain);
    // Plain was linked with LINK_MOVE only, so it survives root's deletion and loses its parent.
    EXPECT_EQ(plain->GetParent(), nullptr);
    // The two deleted followers leave the renderer too, so only plain remains on layer 2.
    EXPECT_EQ(renderer->GetItemCount(2), 1u);
}

TEST_F(LinkTwoLevels, CyclesAndSelfLinksAreRefused) {
    Build(LINK_MOVE);
    // Each of these links would close a loop or point at itself, so each returns 0 and leaves the
    // tree unchanged.
    EXPECT_EQ(leaf->LinkChild(root, LINK_MOVE), 0);
    EXPECT_EQ(mid->LinkChild(mid, LINK_MOVE), 0);
    EXPECT_EQ(core.LinkChildById(static_cast<uint32_t>(leaf->GetId()), static_cast<uint32_t>(mid->GetId()),
                                 LINK_MOVE),
              0);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(leaf->GetLinkCount(), 0u);
    // The refused links leave propagation finite and intact.
    root->MoveBy(1, 0);
    EXPECT_EQ(leaf->GetX(), 141);
}

TEST_F(EntityTest, HideVisibleRemembersWhoWasShown) {
    Entity* parent = Make(0, 0, 4, 4);
    Entity* shown = Make(0, 0, 4, 4);
    Entity* hidden = Make(0, 0, 4, 4);
    hidden->Hide();
    parent->LinkChild(shown, LINK_HIDE_VISIBLE);
    parent->LinkChild(hidden, LINK_HIDE_VISIBLE);
    parent->Hide();
    EXPECT_EQ(shown->IsVisible(), 0);
    // Link 0 is the shown child. Its LINK_PARENT_HID bit records that the parent's Hide hid it, so
    // Show restores only that child and clears the bit.
    EXPECT_NE(parent->GetLink(0)->flags & LINK_PARENT_HID, 0u);
    parent->Show();
    EXPECT_EQ(shown->IsVisible(), 1);
    EXPECT_EQ(hidden->IsVisible(), 0);
    EXPECT_EQ(parent->GetLink(0)->flags & LINK_PARENT_HID, 0u);
}

TEST_F(EntityTest, RelinkingMovesTheChild) {
    Entity* a = Make(0, 0, 4, 4);
    Entity* b = Make(0, 0, 4, 4);
    Entity* c = Make(0, 0, 4, 4);
    Entity* d = Make(0, 0, 4, 4);
    a->LinkChild(c, LINK_MOVE);
    a->LinkChild(d, LINK_MOVE);
    EXPECT_EQ(b->LinkChild(c, LINK_ALPHA), 1);
    // Linking c under b takes it away from a, so a keeps only d.
    EXPECT_EQ(a->GetLinkCount(), 1u);
    EXPECT_EQ(c->GetParent(), b);
    // Under the same parent the link moves to the end with the new flags.
    a->LinkChild(c, LINK_Z);
    a->LinkChild(d, LINK_SIZE);
    EXPECT_EQ(a->GetLink(0)->child, c);
    EXPECT_EQ(a->GetLink(1)->child, d);
    EXPECT_EQ(a->GetLink(1)->flags, LINK_SIZE);
}

TEST_F(EntityTest, SameItemGuardSkipsAReplacedChild) {
    Entity* parent = Make(0, 0, 4, 4);
    Entity* child = Make(10, 0, 4, 4);
    ASSERT_EQ(parent->LinkChild(child, LINK_MOVE | LINK_SAME_ITEM), 1);
    // The child leaves the layer and comes back under a new item handle.
    child->RemoveFromLayer();
    child->AddToLayer(renderer, 2);
    parent->MoveBy(5, 0);
    // The child came back under a new item handle, so the guarded link skips it and x stays 10.
    EXPECT_EQ(child->GetX(), 10);
}

TEST_F(EntityTest, ClickableIsWrittenThroughAtOnce) {
    Entity* e = Make(0, 0, 4, 4);
    Entity* child = Make(0, 0, 4, 4);
    e->LinkChild(child, LINK_CLICKABLE);
    e->SetClickable(1);
    // Written through for the entity and its follower, before any commit.
    EXPECT_EQ(renderer->clickableCalls, (std::vector<int>{1, 1}));
    EXPECT_EQ(child->IsClickable(), 1);
}

}  // namespace
