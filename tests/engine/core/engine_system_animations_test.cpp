// A demo scene in a real host: a sprite moving, one fading, one stepping
// through its frames, a clickable one that slides away when clicked, a
// frame-list animation the renderer advances and a rising particle fountain.
// The last frame is written as a PNG when MRLK_DEMO_PNG names a path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/entities/particle_emitter.h"
#include "engine/pictures/picture_animation.h"
#include "engine/entities/picture_entity.h"
#include "engine/media/resource_manager.h"
#include "tests/engine/engine_test_util.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

// Picture resource ids served by Store and used by the sprites and frame lists.
constexpr int kBlue = 1, kRed = 2, kStrip = 3, kWhite = 4, kWheel = 5, kSpark = 6;
constexpr int kSide = 40;
// The renderer's fill colour as a COLORREF, and the same colour in the 0xRRGGBB order that
// back-buffer pixels are compared in. A pixel equal to kFillRgb means nothing was drawn there.
constexpr COLORREF kFill = RGB(0x20, 0x30, 0x40);
constexpr uint32_t kFillRgb = 0x203040;
// ARGB colour of each of the strip's four frames, in frame order.
const uint32_t kStripColours[4] = {0xFFFFD000u, 0xFF00C040u, 0xFF00C0E0u, 0xFFA040FFu};
const uint32_t kWheelColours[3] = {0xFFFF8000u, 0xFF40E0FFu, 0xFFE040A0u};
// Each wheel frame is shown for 90 ms.
constexpr int kWheelFrameMs = 90;
constexpr int kSparkSide = 6;
constexpr int kClickCode = 500;

// In-memory picture source. Each id maps to an EngineImage whose pixels and durations point into
// that Pic's own vectors. Find is the callback given to both the renderer and the picture lookup,
// with the Store passed as its context.
struct Store {
    struct Pic {
        EngineImage image;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> durations;
    };
    std::map<int, Pic> pics;
    void Add(int id, const std::vector<uint32_t>& frameColours, std::vector<uint32_t> durations,
             int side = kSide) {
        // std::map keeps element addresses stable across later inserts, so pointers taken from
        // earlier entries stay valid.
        Pic& p = pics[id];
        const int frames = static_cast<int>(frameColours.size());
        // Frames are stacked one below the other, with frame f starting at f * side * side. For
        // example, the four-frame strip holds 4 * 40 * 40 = 6400 pixels.
        p.pixels.resize(static_cast<size_t>(side) * side * frames);
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < side * side; ++i)
                p.pixels[static_cast<size_t>(f) * side * side + i] = frameColours[f];
        p.durations = std::move(durations);
        p.image = {};
        p.image.resource_id = static_cast<uint32_t>(id);
        p.image.width = static_cast<uint16_t>(side);
        p.image.height = static_cast<uint16_t>(side);
        p.image.pixels = reinterpret_cast<uint8_t*>(p.pixels.data());
        // Size in bytes, 4 per 32-bit pixel.
        p.image.data_size = static_cast<uint32_t>(p.pixels.size() * 4);
        p.image.color_key = kDefaultColorKey;
        p.image.frame_count = static_cast<uint16_t>(frames);
        // Only pictures given durations are flagged with IMAGE_DURATIONS; the strip uses 120 ms
        // per frame.
        if (!p.durations.empty()) {
            p.image.flags |= IMAGE_DURATIONS;
            p.image.durations = p.durations.data();
        }
    }
    static const EngineImage* Find(int id, void* self) {
        auto& pics = static_cast<Store*>(self)->pics;
        auto it = pics.find(id);
        return it == pics.end() ? nullptr : &it->second.image;
    }
};

// Globals because the handler is a plain function with no context; both are reset to null at the
// end of the test.
EngineSystem* g_scene = nullptr;
Entity* g_button = nullptr;

// Reacts only to the click code; the expectations later check that the button ends at y 60.
void SlideButtonAway(RecordingOwner*, EngineCommand* command) {
    if (command->code == kClickCode) g_scene->AnimateMove(g_button, 0, 260, 60, 6, 0, EngineCommand{});
}

// Drops the alpha byte so ARGB constants compare with back-buffer pixels.
uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

// Keeps the animation's item dirty so the renderer draws (and advances) it each frame.
int KeepRedrawing(Entity* entity, AnimParams*, CoreManager*, unsigned) {
    if (!entity) return 1;
    entity->Commit();
    return 0;
}

// A three-frame list in resource-manager blocks, the frames one below the other.
AnimationFrameList* NewWheelList(EngineSystem* scene) {
    // Both blocks come from NewMemRes, matching the ANIM_MEMRES flag set on the wheel's frames
    // below.
    void* listBytes = scene->NewMemRes(sizeof(AnimationFrameList), nullptr, 0);
    void* frameBytes = scene->NewMemRes(3 * sizeof(AnimationFrame), nullptr, 0);
    auto* frames = new (frameBytes) AnimationFrame[3];
    // Frame i reads picture kWheel at source y i * 40, that is 0, 40 and 80, each for 90 ms.
    for (int i = 0; i < 3; ++i) frames[i] = {kWheel, 0, i * kSide, kWheelFrameMs};
    return new (listBytes) AnimationFrameList{kSide, kSide, frames, 3, 0, 0, nullptr};
}

TEST(AnimationDemo, SpritesMoveFadeAnimateAndAnswerAClick) {
    FakeAppServices services;
    EngineTestHost host(320, 240);
    ASSERT_TRUE(host.ok());
    services.tableView = &host;
    // The clock starts at 1000 and moves only when run advances it, so each animation step is
    // deterministic.
    ManualClock clock(1000);
    EngineSystem scene;
    scene.GetCoreManager()->SetClock(&clock);
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();
    host.EnterGame();
    CoreManager* core = scene.GetCoreManager();

    Store store;
    store.Add(kBlue, {0xFF2060FFu}, {});
    store.Add(kRed, {0xFFFF3020u}, {});
    store.Add(kStrip, {kStripColours[0], kStripColours[1], kStripColours[2], kStripColours[3]},
              {120, 120, 120, 120});
    store.Add(kWhite, {0xFFFFFFFFu}, {});
    store.Add(kWheel, {kWheelColours[0], kWheelColours[1], kWheelColours[2]}, {});
    store.Add(kSpark, {0xFFFFF060u}, {}, kSparkSide);
    scene.GetRenderer()->SetImageLookup({&Store::Find, &store});
    SetPictureLookup(&Store::Find, &store);
    scene.GetRenderer()->SetFillColor(kFill);
    scene.GetRenderer()->InvalidateAll();

    Entity* mover = scene.CreateSprite(2, 40, 60, kBlue, 0, 0, 0, 0, "mover", kNoBackColor);
    Entity* fader = scene.CreateSprite(2, 160, 140, kRed, 0, 0, 0, 0, "fader", kNoBackColor);
    Entity* strip = scene.CreateSprite(2, 60, 190, kStrip, 0, 0, 0, 0, "strip", kNoBackColor);
    g_button = scene.CreateSprite(3, 260, 190, kWhite, 0, 0, 0, 0, "button", kNoBackColor);
    g_scene = &scene;
    Entity* wheel = scene.CreateAnimation(2, 215, 140, NewWheelList(&scene), "wheel");
    ASSERT_NE(wheel, nullptr);
    AnimationData* wheelData = AnimationEntity::Data(wheel);
    AnimationEntity::SetFrames(wheel, wheelData->list, 1.0,
                               ANIM_PLAYING | ANIM_RENDERER_ADVANCES | ANIM_REPLAY_LAST | ANIM_MEMRES);
    Entity* fountain = scene.CreateParticles(2, 110, 215, kSpark, 0, 0, kSparkSide, kSparkSide, 0,
                                             RisingParticleNew, RisingParticleStep, "fountain");
    ASSERT_NE(fountain, nullptr);
    auto* rising = static_cast<RisingParticleParams*>(AllocCommandData(sizeof(RisingParticleParams)));
    *rising = {40, 6, 24, 4, 0};
    ParticleEmitter::SetEmission(fountain, 400, 10, rising);
    // New sprites start hidden, so each must be shown before anything is drawn.
    for (Entity* e : {mover, fader, strip, g_button, wheel, fountain}) scene.ShowEntity(e, 1);

    // A control with no entity serves as the command sink. The button's click event sends
    // kClickCode to it, the owner records the code, and SlideButtonAway handles it.
    auto* owner = new RecordingOwner(1);
    core->RegisterObject(owner);
    Control* sink = core->NewControl();
    sink->SetOwner(owner);
    owner->SetOwnControlId(sink->GetId());
    owner->onCommand = SlideButtonAway;
    Control* click = scene.CreateControl(g_button->GetId(), 0);
    click->SetEvent(MOUSE_EVENT_CLICK, kClickCode, sink->GetId(), nullptr);
    scene.BindControl(click, g_button, 0);

    // The mover slides to (200, 60), the fader steps by -0.05 down to alpha 0.3, and the strip
    // cycles through its frames.
    scene.AnimateMove(mover, 0, 200, 60, 4, 0, EngineCommand{});
    scene.AnimateFade(fader, -0.05, 0.3, 0, 0, EngineCommand{}, 0);
    scene.AnimateFrames(strip, 0, -1, 0, 0, EngineCommand{});
    AnimParams keep;
    InitAnimParams(&keep, core, kEngineAnimInterval, 0, nullptr, 0);
    // A request that runs KeepRedrawing each interval, so the renderer keeps drawing and advancing
    // the wheel.
    ASSERT_NE(scene.ApplyRequest(static_cast<uint32_t>(wheel->GetId()), keep, KeepRedrawing, 0, 0, 0,
                                 kBuilderLevel),
              0u);
    ASSERT_NE(scene.StartParticles(fountain, 0, 0, nullptr, 0), 0u);

    // Each frame advances the manual clock by one animation interval before ticking, so run(1) is
    // one animation step.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(kEngineAnimInterval);
            host.Tick();
        }
    };
    std::vector<uint32_t> wheelSeen;
    // Samples the wheel's top-left pixel and records only changes, giving the order in which its
    // colours appeared.
    auto watchWheel = [&] {
        const uint32_t c = host.BackBufferPixel(215, 140);
        if (wheelSeen.empty() || wheelSeen.back() != c) wheelSeen.push_back(c);
    };
    for (int i = 0; i < 10; ++i) {
        run(1);
        watchWheel();
    }
    // The move sets the hover first; then down and up at the same point make a click.
    host.Send(WM_MOUSEMOVE, 0, MAKELPARAM(260, 190));
    host.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(260, 190));
    host.Send(WM_LBUTTONUP, 0, MAKELPARAM(260, 190));
    // The code must already be recorded here, before any further frame runs.
    EXPECT_EQ(owner->codes, (std::vector<int>{kClickCode}));
    for (int i = 0; i < 50; ++i) {
        run(1);
        watchWheel();
    }

    // The mover reached its target; the fader rests at alpha 0.3.
    EXPECT_EQ(mover->GetX(), 200);
    EXPECT_EQ(host.BackBufferPixel(200, 60), Rgb(0xFF2060FFu));
    EXPECT_EQ(host.BackBufferPixel(40, 60), kFillRgb);
    EXPECT_DOUBLE_EQ(fader->GetAlpha(), 0.3);
    const uint32_t blended = host.BackBufferPixel(160, 140);
    // 0.3 of the red sprite's 0xFF plus 0.7 of the fill's 0x20: 76.5 + 22.4 = 98.9, cut to 98,
    // with a tolerance of 2.
    const int expectR = static_cast<int>(0xFF * 0.3 + 0x20 * 0.7);
    EXPECT_NEAR(static_cast<int>(blended >> 16), expectR, 2);
    // The strip shows its current frame's colour; the button slid up.
    EXPECT_EQ(host.BackBufferPixel(60, 190), Rgb(kStripColours[BitSingle::GetFrame(strip)]));
    EXPECT_EQ(g_button->GetY(), 60);
    EXPECT_EQ(host.BackBufferPixel(260, 60), 0xFFFFFFu);
    // The button's old spot now shows only the fill.
    EXPECT_EQ(host.BackBufferPixel(260, 200), kFillRgb);

    // The wheel went round its three colours (90 ms each) and shows its current frame.
    ASSERT_GE(wheelSeen.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(wheelSeen[i], Rgb(kWheelColours[i % 3])) << i;
    EXPECT_EQ(host.BackBufferPixel(215, 140), Rgb(kWheelColours[wheelData->index]));
    // The fountain is alive and has drawn sparks above itself.
    ASSERT_GT(ParticleEmitter::Data(fountain)->live, 0);
    // Counts non-fill pixels in a 50 x 105 box above the emitter at (110, 215).
    int sparks = 0;
    for (int y = 100; y < 205; ++y)
        for (int x = 85; x < 135; ++x)
            if (host.BackBufferPixel(x, y) != kFillRgb) ++sparks;
    EXPECT_GT(sparks, 20);

    if (const char* path = std::getenv("MRLK_DEMO_PNG")) {
        EXPECT_TRUE(host.SaveBackBufferPng(path));
    }
    // Unhooks the lookups, the clock and the globals, all of which point at objects on this test's
    // stack.
    SetPictureLookup(nullptr, nullptr);
    scene.GetCoreManager()->SetClock(nullptr);
    g_scene = nullptr;
    g_button = nullptr;
}

}  // namespace
