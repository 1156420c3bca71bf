// The renderer draws the kinds beyond plain sprites and planes: a frame-list
// animation advanced by the renderer's frame time, a point list, and the
// particles of an emitter. Expected pixels come from the frame tables and
// the blending rules written out here.
#include <gtest/gtest.h>

#include <vector>

#include "engine/entities/particle_emitter.h"
#include "engine/pictures/picture_animation.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/point_list.h"
#include "tests/engine/render_test_util.h"

namespace {

using render_test::DibTarget;
using render_test::PictureStore;

constexpr int kW = 40, kH = 32;
constexpr COLORREF kFill = RGB(10, 20, 30);
constexpr uint32_t kFillPixel = 0xFF0A141E;
constexpr int kCell = 8;

// Strip picture: three 8 x 8 cells side by side, each pixel naming its cell and place.
uint32_t StripPixel(int x, int y) {
    const uint32_t cell = static_cast<uint32_t>(x / kCell);
    return 0xFF000000u | (0x40u + 0x50u * cell) << 16 | static_cast<uint32_t>(x % kCell) * 16 << 8 |
           static_cast<uint32_t>(y) * 16;
}

class KindsTest : public ::testing::Test {
protected:
    KindsTest() : target(kW, kH) {}
    void SetUp() override {
        r = core.GetRenderer();
        r->SetImageLookup(store.Lookup());
        SetPictureLookup(store.Lookup().fn, store.Lookup().context);
        r->AttachScreen(target.dc, kW, kH);
        r->SetFillColor(kFill);
    }
    void TearDown() override { SetPictureLookup(nullptr, nullptr); }
    uint32_t Work(int x, int y) const { return r->GetWorkBuffer().Pixels32()[y * kW + x]; }
    // Draws everything again at `time`.
    void Frame(uint32_t time) {
        r->InvalidateAll();
        ASSERT_EQ(r->RenderFrame(time, target.dc), 0);
    }

    CoreManager core;
    SceneRenderer* r = nullptr;
    PictureStore store;
    DibTarget target;
};

TEST_F(KindsTest, AnimationEntityShowsTheFrameDueAtEachFrameTime) {
    store.Add(1, 3 * kCell, kCell, 0, StripPixel);
    AnimationFrame frames[3] = {{1, 0, 0, 100}, {1, kCell, 0, 50}, {1, 2 * kCell, 0, 150}};
    AnimationFrameList list = {kCell, kCell, frames, 3, 0, 0, nullptr};
    Entity* e = core.CreateEntity(ENTITY_ANIMATION, "anim", 20, 16, kCell, kCell, 0, 1, 1, 1.0);
    ASSERT_EQ(
        AnimationEntity::Create(e, &list, 1.0, ANIM_PLAYING | ANIM_RENDERER_ADVANCES | ANIM_REPLAY_LAST),
        kAnimationDone);
    ASSERT_NE(e->AddToLayer(r, 2), 0u);

    // The pass starts at the first frame drawn (1000); durations 100, 50, 150
    // repeat every 300 ms.
    const struct {
        uint32_t time;
        int frame;
    } cases[] = {{1000, 0}, {1099, 0}, {1100, 1}, {1149, 1}, {1150, 2},
                 {1299, 2}, {1300, 0}, {1450, 2}, {2015, 1}};
    const int left = 20 - kCell / 2, top = 16 - kCell / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        Frame(c.time);
        int bad = 0;
        for (int v = 0; v < kCell; ++v)
            for (int u = 0; u < kCell; ++u)
                if (Work(left + u, top + v) != StripPixel(c.frame * kCell + u, v)) ++bad;
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(target.Pixel(left + 3, top + 5), StripPixel(c.frame * kCell + 3, 5) & 0xFFFFFF);
        EXPECT_EQ(Work(left - 1, top), kFillPixel);
        EXPECT_EQ(Work(left + kCell, top + kCell - 1), kFillPixel);
    }
}

TEST_F(KindsTest, AnimationWithoutRendererFlagKeepsItsFrame) {
    store.Add(1, 3 * kCell, kCell, 0, StripPixel);
    AnimationFrame frames[2] = {{1, 0, 0, 100}, {1, kCell, 0, 100}};
    AnimationFrameList list = {kCell, kCell, frames, 2, 0, 0, nullptr};
    Entity* e = core.CreateEntity(ENTITY_ANIMATION, "anim", 20, 16, kCell, kCell, 0, 1, 1, 1.0);
    AnimationEntity::Create(e, &list, 1.0, ANIM_PLAYING);
    ASSERT_NE(e->AddToLayer(r, 2), 0u);
    Frame(1000);  // no frame selected yet: nothing drawn
    EXPECT_EQ(Work(20, 16), kFillPixel);
    ASSERT_EQ(AnimationEntity::Advance(e, 1000), 1);
    ASSERT_EQ(AnimationEntity::Advance(e, 1150), 1);  // the request's clock picks frame 1
    Frame(5000);
    EXPECT_EQ(Work(20, 16), StripPixel(kCell + 4, 4));
}

// Mix of the blitters: (s x a + d x (255 - a)) >> 8 per channel, alpha 255.
uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8)
        out |= ((((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) >> 8) << sh;
    return out;
}

TEST_F(KindsTest, PointListDrawsEachPointBlendedByItsAlphaAndTheItems) {
    // One list over the whole view (more points than one pool block holds),
    // and one list at half alpha.
    Entity* e = core.CreateEntity(ENTITY_POINTS, "points", kW / 2, kH / 2, kW, kH, 0, 1, 1, 1.0);
    ASSERT_EQ(PointListEntity::Create(e), 1);
    std::vector<uint32_t> row;
    for (int x = 0; x < kW; ++x) {
        const COLORREF c = RGB(200, x * 6, 40);
        ASSERT_EQ(PointListEntity::AddPoint(e, x, 3, c, 255), 1);
        row.push_back(0xFF000000u | 200u << 16 | static_cast<uint32_t>(x * 6) << 8 | 40u);
    }
    ASSERT_EQ(PointListEntity::AddPoint(e, 5, 10, RGB(255, 255, 255), 128), 1);
    ASSERT_EQ(PointListEntity::AddPoint(e, -1, 10, RGB(255, 0, 0), 255), 1);  // left of the view
    ASSERT_EQ(PointListEntity::AddPoint(e, 10, kH, RGB(255, 0, 0), 255), 1);  // below it
    EXPECT_EQ(PointListEntity::Data(e)->count, kW + 3);
    ASSERT_NE(e->AddToLayer(r, 2), 0u);

    Entity* half = core.CreateEntity(ENTITY_POINTS, "half", kW / 2, kH / 2, kW, kH, 0, 2, 1, 0.5);
    ASSERT_EQ(PointListEntity::Create(half), 1);
    PointListEntity::AddPoint(half, 7, 20, RGB(0, 0, 255), 255);
    PointListEntity::AddPoint(half, 8, 20, RGB(0, 0, 255), 200);
    ASSERT_NE(half->AddToLayer(r, 3), 0u);

    Frame(1000);
    for (int x = 0; x < kW; ++x) EXPECT_EQ(Work(x, 3), row[x]) << x;
    EXPECT_EQ(Work(5, 10), Mix(0xFFFFFFFFu, kFillPixel, 128));
    EXPECT_EQ(Work(0, 10), kFillPixel);
    EXPECT_EQ(Work(10, kH - 1), kFillPixel);
    const uint32_t a8 = static_cast<uint32_t>(0.5 * 255);
    EXPECT_EQ(Work(7, 20), Mix(0xFF0000FFu, kFillPixel, (255 * a8) >> 8));
    EXPECT_EQ(Work(8, 20), Mix(0xFF0000FFu, kFillPixel, (200 * a8) >> 8));
    EXPECT_EQ(target.Pixel(12, 3), row[12] & 0xFFFFFF);
}

// A particle that moves by its velocity at full alpha.
Particle* StraightParticle(void*) {
    Particle* p = NewParticle();
    p->alpha = 1.0;
    p->life = 50;
    p->velocityX = 3;
    p->velocityY = -2;
    return p;
}

int StraightStep(Particle* p, void*) {
    p->offsetX += p->velocityX;
    p->offsetY += p->velocityY;
    return --p->life > 0 ? 1 : 0;
}

TEST_F(KindsTest, ParticlesAreDrawnWithTheEmittersBitmapAtTheirPlaces) {
    // The bitmap is the 6 x 4 rectangle at (2, 1) of a 10 x 8 picture.
    auto pixel = [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 30) << 8 | 0x33u;
    };
    store.Add(5, 10, 8, 0, pixel);
    Entity* e = core.CreateEntity(ENTITY_PARTICLES, "emitter", 20, 16, 6, 4, 0, 1, 1, 1.0);
    ASSERT_EQ(ParticleEmitter::Setup(e, 5, 2, 1, 6, 4, 1000), 1);
    ASSERT_NE(e->AddToLayer(r, 2), 0u);
    ParticleEmitter::SetCallbacks(e, StraightParticle, StraightStep, 1000);
    ParticleEmitter::SetEmission(e, 2, 100, nullptr);
    Frame(1000);
    ParticleEmitter::Start(e, 1, 0);   // on a layer: the renderer's frame time, 1000
    ParticleEmitter::Update(e, 1150);  // one release, one step: (23, 14)
    ParticleEmitter::Update(e, 1150);  // a second step: (26, 12)
    ASSERT_EQ(ParticleEmitter::Data(e)->live, 1);
    ASSERT_EQ(r->RenderFrame(1150, target.dc), 0);

    const int left = 26 - 3, top = 12 - 2;
    int bad = 0;
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 6; ++u)
            if (Work(left + u, top + v) != pixel(2 + u, 1 + v)) ++bad;
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(Work(left - 1, top), kFillPixel);
    EXPECT_EQ(Work(left, top + 4), kFillPixel);
    EXPECT_EQ(target.Pixel(left + 2, top + 1), pixel(4, 2) & 0xFFFFFF);
}

}  // namespace
