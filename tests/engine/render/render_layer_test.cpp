// Render layers: culling, draw order, dirty rectangles, hit testing and the
// modal stack, on placements made by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/render_layer.h"

namespace {

EntityKindBlock gKind = {ENTITY_PLAIN, 0, 0, 0, 0, nullptr, 0};

Viewport MakeView(int w, int h, int cx, int cy, int ww, int wh) {
    return {w / 2, h / 2, w, h, cx, cy, ww, wh};
}

EntityPlacement Place(int x, int y, int w, int h, int z = 1, double angle = 0) {
    EntityPlacement p = {};
    p.x = x;
    p.y = y;
    p.z = z;
    p.width = w;
    p.height = h;
    p.angle = angle;
    if (w > 0 && h > 0) {
        const double hw = (w + 1) / 2, hh = (h + 1) / 2;
        p.radius = static_cast<int>(std::sqrt(hw * hw + hh * hh) + 0.5);
    }
    return p;
}

class LayerTest : public ::testing::Test {
protected:
    // A 200 x 100 view over a world of the same size, centre (100, 50).
    void SetUp() override { layer.SetView(MakeView(200, 100, 100, 50, 200, 100)); }
    uint32_t Add(EntityPlacement* p, int id, int shown = 1, double alpha = 1.0,
                 EntityKindBlock* kind = &gKind) {
        return layer.AddItem("", id, p, alpha, shown, kind);
    }
    std::vector<RECT> Collect() {
        std::vector<RECT> list;
        layer.CollectDirtyRects(&list);
        return list;
    }
    RenderLayer layer;
};

TEST_F(LayerTest, CullsUnturnedItemsAtTheirExtent) {
    // 10 x 10: half extent 5. View x = -5 still reaches 0; -6 does not.
    struct Case {
        int x, y, inView;
    } cases[] = {
        {-5, 50, 1},   {-6, 50, 0},   {204, 50, 1},  {205, 50, 0}, {100, -5, 1},
        {100, -6, 0},  {100, 104, 1}, {100, 105, 0}, {-3, -3, 1},  // partly outside on two sides
        {500, 500, 0},                                             // wholly outside
    };
    for (const Case& c : cases) {
        EntityPlacement p = Place(c.x, c.y, 10, 10);
        uint32_t h = Add(&p, 1);
        EXPECT_EQ(layer.FindItem(h)->inView, c.inView) << c.x << "," << c.y;
        EXPECT_EQ((p.drawFlags & 0x10000010u) == 0x10000010u, c.inView == 1);
        EXPECT_EQ(layer.GetDrawList().size(), static_cast<size_t>(c.inView));
        layer.RemoveItem(h);
        Collect();
    }
}

TEST_F(LayerTest, CullsTurnedItemsByDistance) {
    // View radius: sqrt(100^2 + 50^2) + 0.5 -> 112. Item 10 x 10 turned: radius 7.
    // In view exactly when d^2 < (112 + 7)^2 = 14161.
    const int reach = 119;
    struct Case {
        int dx, dy, inView;
    } cases[] = {{reach - 1, 0, 1}, {reach, 0, 0}, {0, -(reach - 1), 1}, {84, 84, 1}, {85, 85, 0}};
    for (const Case& c : cases) {
        EntityPlacement p = Place(100 + c.dx, 50 + c.dy, 10, 10, 1, 45);
        uint32_t h = Add(&p, 1);
        const int d2 = c.dx * c.dx + c.dy * c.dy;
        EXPECT_EQ(d2 < reach * reach, c.inView == 1);
        EXPECT_EQ(layer.FindItem(h)->inView, c.inView) << c.dx << "," << c.dy;
        layer.RemoveItem(h);
    }
}

TEST_F(LayerTest, ClipRectangleCullsItemsOutsideIt) {
    EntityPlacement p = Place(100, 50, 10, 10);
    p.drawFlags = 0x2;
    p.clip = {0, 0, 20, 20};  // far from the item
    uint32_t h = Add(&p, 1);
    EXPECT_EQ(layer.FindItem(h)->inView, 0);
    EntityPlacement q = Place(100, 50, 10, 10);
    q.drawFlags = 0x2;
    q.clip = {104, 40, 150, 60};  // B reaches 106: they meet
    h = Add(&q, 2);
    EXPECT_EQ(layer.FindItem(h)->inView, 1);
}

TEST_F(LayerTest, DrawListOrderByZThenEntityId) {
    EntityPlacement a = Place(50, 50, 4, 4, 5), b = Place(60, 50, 4, 4, 2), c = Place(70, 50, 4, 4, 5),
                    d = Place(80, 50, 4, 4, -1), e = Place(90, 50, 4, 4, 5);
    Add(&a, 30);
    Add(&b, 40);
    Add(&c, 10);
    Add(&d, 50);
    Add(&e, 20);
    std::vector<int> order;
    for (const LayerItem& item : layer.GetDrawList()) order.push_back(item.entityId);
    EXPECT_EQ(order, (std::vector<int>{50, 40, 10, 20, 30}));
    // Re-publishing with a new z moves the entry; selection keeps draw order.
    b.z = 9;
    layer.UpdateItemPlacement(2, 1, 1.0, &b);
    order.clear();
    for (const LayerItem& item : layer.GetDrawList()) order.push_back(item.entityId);
    EXPECT_EQ(order, (std::vector<int>{50, 10, 20, 30, 40}));
    layer.SelectAllItems();
    order.clear();
    for (const LayerItem& item : layer.GetSelection()) order.push_back(item.entityId);
    EXPECT_EQ(order, (std::vector<int>{50, 10, 20, 30, 40}));
}

TEST_F(LayerTest, InvisibleItemsMarkDirtyButAreNotDrawn) {
    EntityPlacement a = Place(50, 50, 10, 10);
    uint32_t h = Add(&a, 1, 1, 0.0);  // alpha 0
    EntityPlacement b = Place(80, 50, 10, 10);
    Add(&b, 2, 1, 1.0, nullptr);  // no kind block
    EXPECT_TRUE(layer.GetDrawList().empty());
    Collect();
    a.x = 60;
    layer.UpdateItemPlacement(h, 1, 0.0, &a);
    std::vector<RECT> rects = Collect();
    ASSERT_EQ(rects.size(), 1u);  // old {45,45,55,55} and new {55,45,65,55}: same top/bottom
    EXPECT_EQ(rects[0].left, 45);
    EXPECT_EQ(rects[0].right, 65);
}

TEST_F(LayerTest, MergesDirtyRectanglesOnSharedEdges) {
    struct Case {
        RECT a, b;
        std::vector<RECT> out;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 20, 10, 30}, {{0, 0, 10, 30}}},  // same left and right
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {{0, 0, 30, 10}}},  // same top and bottom
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {{0, 0, 10, 10}, {5, 5, 20, 20}}},
        {{0, 0, 10, 10}, {2, 2, 8, 8}, {{0, 0, 10, 10}}},  // contained
        {{2, 2, 8, 8}, {0, 0, 10, 10}, {{0, 0, 10, 10}}},  // contains
    };
    for (const Case& c : cases) {
        for (const RECT& r : {c.a, c.b}) {
            EntityPlacement p = {};
            p.width = r.right - r.left;
            p.height = r.bottom - r.top;
            p.viewX = r.left + (p.width + 1) / 2;
            p.viewY = r.top + (p.height + 1) / 2;
            layer.PushDirty(p);
        }
        std::vector<RECT> got = Collect();
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(EqualRect(&got[i], &c.out[i])) << i;
        EXPECT_EQ(layer.HasDirty(), 0);
    }
}

TEST_F(LayerTest, ScrollReCullsAndMarksInViewItems) {
    EntityPlacement a = Place(150, 50, 10, 10), b = Place(260, 30, 10, 10);
    Add(&a, 1);
    Add(&b, 2);
    EXPECT_EQ(layer.GetDrawList().size(), 1u);
    Collect();
    layer.SetScroll(MakeView(200, 100, 200, 50, 400, 100));  // view now covers x 100..300
    EXPECT_EQ(layer.GetDrawList().size(), 2u);
    EXPECT_EQ(a.viewX, 50);
    EXPECT_EQ(b.viewX, 160);
    EXPECT_EQ(Collect().size(), 2u);
    layer.SetScroll(MakeView(200, 100, 400, 50, 600, 100));  // a and b both left behind
    EXPECT_TRUE(layer.GetDrawList().empty());
    EXPECT_EQ(layer.HasDirty(), 0);
}

TEST_F(LayerTest, HitTestBoundsAndZ) {
    EntityPlacement p = Place(100, 50, 10, 10, 1);
    uint32_t h = Add(&p, 7);
    layer.SetItemClickable(h, 1);
    for (int x = 94; x <= 106; ++x) EXPECT_EQ(layer.HitTest(x, 50), x >= 96 && x <= 104 ? 7 : 0) << x;
    p.z = 0;
    layer.UpdateItemPlacement(h, 1, 1.0, &p);
    EXPECT_EQ(layer.HitTest(100, 50), 0);  // z 0 never beats threshold 0
}

TEST_F(LayerTest, EqualZLowestHandleWinsHigherZBeatsIt) {
    EntityPlacement a = Place(100, 50, 20, 20, 3), b = Place(102, 50, 20, 20, 3),
                    c = Place(104, 50, 20, 20, 2);
    uint32_t ha = Add(&a, 11), hb = Add(&b, 12), hc = Add(&c, 13);
    for (uint32_t h : {ha, hb, hc}) layer.SetItemClickable(h, 1);
    EXPECT_EQ(layer.HitTest(103, 50), 11);
    b.z = 4;
    layer.UpdateItemPlacement(hb, 1, 1.0, &b);
    EXPECT_EQ(layer.HitTest(103, 50), 12);
    layer.UpdateItem(hb, 0, 1.0);  // hidden items are not hit
    EXPECT_EQ(layer.HitTest(103, 50), 11);
    layer.SetItemClickable(ha, 0);
    EXPECT_EQ(layer.HitTest(103, 50), 13);
}

// Where the corners of a w x h item at (cx, cy) turned by `deg` lie on the
// screen, worked out with the exact turn (counter-clockwise for a positive
// angle, y downward).
void TurnedCorner(double cx, double cy, double lx, double ly, double deg, double* x, double* y) {
    const double a = deg * 3.14159265358979 / 180;
    *x = cx + lx * std::cos(a) + ly * std::sin(a);
    *y = cy - lx * std::sin(a) + ly * std::cos(a);
}

TEST_F(LayerTest, HitTestOfTurnedSpriteAtItsCorners) {
    const int cx = 100, cy = 50, w = 40, h = 20;
    const double deg = 30;
    EntityPlacement p = Place(cx, cy, w, h, 1, deg);
    uint32_t handle = Add(&p, 5);
    layer.SetItemClickable(handle, 1);
    const double hw = w / 2.0, hh = h / 2.0;
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& s : signs) {
        double x, y;
        // Three pixels in from the corner along both edges: inside.
        TurnedCorner(cx, cy, s[0] * (hw - 3), s[1] * (hh - 3), deg, &x, &y);
        EXPECT_EQ(layer.HitTest(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), 5)
            << "inside corner " << s[0] << "," << s[1];
        // Three pixels beyond it: outside.
        TurnedCorner(cx, cy, s[0] * (hw + 3), s[1] * (hh + 3), deg, &x, &y);
        EXPECT_EQ(layer.HitTest(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), 0)
            << "outside corner " << s[0] << "," << s[1];
    }
    // Corners of the unturned box are outside the turned one.
    EXPECT_EQ(layer.HitTest(cx + 18, cy + 8), 0);
    EXPECT_EQ(layer.HitTest(cx - 18, cy - 8), 0);
    EXPECT_EQ(layer.HitTest(cx, cy), 5);
}

TEST_F(LayerTest, ModalStackSetsAndRestoresThreshold) {
    EntityPlacement low = Place(100, 50, 30, 30, 49), same = Place(100, 50, 30, 30, 50),
                    first = Place(20, 20, 10, 10, 30), dialog = Place(150, 50, 10, 10, 50);
    uint32_t hLow = Add(&low, 1), hSame = Add(&same, 2), hFirst = Add(&first, 3), hDialog = Add(&dialog, 4);
    for (uint32_t h : {hLow, hSame, hFirst, hDialog}) layer.SetItemClickable(h, 1);
    layer.PushModal(hFirst);
    EXPECT_EQ(layer.GetHitThreshold(), 29);
    layer.PushModal(hDialog);
    EXPECT_EQ(layer.GetModalTop(), 4);
    EXPECT_EQ(layer.GetHitThreshold(), 49);
    // z 49 is blocked, z 50 is not.
    layer.SetItemClickable(hSame, 0);
    EXPECT_EQ(layer.HitTest(100, 50), 0);
    layer.SetItemClickable(hSame, 1);
    EXPECT_EQ(layer.HitTest(100, 50), 2);
    // Committing the modal item again keeps the threshold.
    layer.UpdateItemPlacement(hDialog, 1, 1.0, &dialog);
    EXPECT_EQ(layer.GetHitThreshold(), 49);
    // Hiding pops it and restores the previous modal item's threshold.
    layer.UpdateItem(hDialog, 0, 1.0);
    EXPECT_EQ(layer.GetModalTop(), 3);
    EXPECT_EQ(layer.GetHitThreshold(), 29);
    layer.RemoveItem(hFirst);
    EXPECT_EQ(layer.GetModalTop(), 0);
    EXPECT_EQ(layer.GetHitThreshold(), 0);
}

TEST_F(LayerTest, ClipRectToView) {
    layer.SetScroll(MakeView(200, 100, 150, 50, 400, 100));  // view covers x 50..250
    RECT left = {0, 10, 40, 20};
    EXPECT_EQ(layer.ClipRectToView(&left), 0);
    EXPECT_EQ(left.right, 40);
    RECT part = {30, -10, 80, 30};
    EXPECT_EQ(layer.ClipRectToView(&part), 1);
    EXPECT_EQ(part.left, 0);
    EXPECT_EQ(part.top, 0);
    EXPECT_EQ(part.right, 30);
    EXPECT_EQ(part.bottom, 30);
    RECT wide = {0, 0, 1000, 1000};
    EXPECT_EQ(layer.ClipRectToView(&wide), 1);
    EXPECT_EQ(wide.right, 200);
    EXPECT_EQ(wide.bottom, 100);
}

TEST_F(LayerTest, RemovedItemMarksWhatWasDrawn) {
    EntityPlacement p = Place(50, 50, 10, 10);
    uint32_t h = Add(&p, 1);
    Collect();
    p.x = 150;  // moved but never published
    p.viewX = 150;
    layer.RemoveItem(h);
    std::vector<RECT> rects = Collect();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 45);  // where it was drawn
    EXPECT_TRUE(layer.GetDrawList().empty());
}

TEST_F(LayerTest, ForceRedrawSelectsOutsideDirtyRects) {
    EntityPlacement a = Place(20, 20, 10, 10), b = Place(150, 50, 10, 10);
    Add(&a, 1);
    uint32_t hb = Add(&b, 2);
    Collect();
    layer.ForceRedraw(hb);
    std::vector<RECT> rects = {{0, 0, 30, 30}};
    layer.SelectDirtyItems(rects);
    ASSERT_EQ(layer.GetSelection().size(), 2u);
    layer.ClearSelection();
    layer.SelectDirtyItems(rects);  // the force was used up
    EXPECT_EQ(layer.GetSelection().size(), 1u);
}

TEST(ItemMeetsRect, TurnedItemAgainstRectangles) {
    EntityPlacement p = Place(0, 0, 40, 4, 1, 45);
    p.viewX = 50;
    p.viewY = 50;
    // The bar turned 45 degrees runs from lower left to upper right.
    EXPECT_EQ(RenderLayer::ItemMeetsRect(p, {60, 30, 70, 40}), 1);  // on the upper-right arm
    EXPECT_EQ(RenderLayer::ItemMeetsRect(p, {60, 60, 70, 70}), 0);  // off the bar's other diagonal
    EXPECT_EQ(RenderLayer::ItemMeetsRect(p, {48, 48, 52, 52}), 1);  // holds the centre
    EXPECT_EQ(RenderLayer::ItemMeetsRect(p, {0, 0, 100, 100}), 1);  // holds the whole item
}

}  // namespace

namespace {

TEST(LayerPixelHit, PictureAlphaDecidesAndNeverReadsPastTheRow) {
    // A 5 x 3 picture, alpha 0 in its middle column.
    std::vector<uint32_t> px(15, 0xFF0000FFu);
    for (int y = 0; y < 3; ++y) px[y * 5 + 2] = 0x000000FFu;
    EngineImage pic = {};
    pic.width = 5;
    pic.height = 3;
    pic.frame_count = 1;
    pic.pixels = reinterpret_cast<uint8_t*>(px.data());
    pic.data_size = 15 * 4;
    struct Ctx {
        static const EngineImage* Find(int id, void* c) {
            return id == 3 ? static_cast<EngineImage*>(c) : nullptr;
        }
    };
    SinglePictureData data = {};
    data.pictureId = 3;
    data.width = 5;
    data.height = 3;
    EntityKindBlock kind = {BIT_SINGLE, 3, static_cast<int>(sizeof data), 5, 3, &data, 0};

    RenderLayer layer;
    layer.SetView({50, 50, 100, 100, 50, 50, 100, 100});
    layer.SetImageLookup({&Ctx::Find, &pic});
    EntityPlacement p = {};
    p.x = 50;
    p.y = 50;
    p.z = 1;
    p.width = 5;
    p.height = 3;
    p.drawFlags = kDrawPixelHit;
    uint32_t h = layer.AddItem("", 9, &p, 1.0, 1, &kind);
    layer.SetItemClickable(h, 1);
    // Hit area: 47 < x < 53, 48 < y < 52; local x = x + 3 - 50.
    EXPECT_EQ(layer.HitTest(48, 50), 9);  // local x 1
    EXPECT_EQ(layer.HitTest(49, 50), 0);  // local x 2: clear
    EXPECT_EQ(layer.HitTest(51, 50), 9);  // local x 4
    EXPECT_EQ(layer.HitTest(52, 50), 0);  // local x 5: past the row, refused
    EXPECT_EQ(layer.HitTest(50, 51), 0);  // local y 3 of a 3-row picture, refused
}

}  // namespace
