// Particle emitters on the manual clock: releases by interval, the default
// particle's life, the driving request's end, and an emitter deleted while
// its request runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "engine/entities/particle_emitter.h"
#include "engine/entities/picture_entity.h"
#include "tests/engine/render_test_util.h"

namespace {

using render_test::PictureStore;

constexpr uint32_t kStart = 1000;
constexpr uint32_t kTick = 50;
constexpr int kEndCode = 700;

class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.Add(1, 8, 8, 0, [](int x, int y) { return 0xFF000000u | (x * 30u) << 8 | y * 30u; });
        SetPictureLookup(store.Lookup().fn, store.Lookup().context);
        core = scene.GetCoreManager();
        core->SetClock(&clock);
        core->SetAnimInterval(kTick);
        core->NowMs();
        // The renderer's frame time is the emitters' release clock.
        core->GetRenderer()->RenderFrame(kStart, nullptr);
        particlesBefore = ParticleLiveCount();
        blocksBefore = CommandDataLiveCount();
    }
    void TearDown() override {
        core->Clear();
        core->SetClock(nullptr);
        SetPictureLookup(nullptr, nullptr);
        EXPECT_EQ(ParticleLiveCount(), particlesBefore);
        EXPECT_EQ(CommandDataLiveCount(), blocksBefore);
    }
    Entity* MakeEmitter() {
        Entity* e = scene.CreateParticles(2, 100, 80, 1, 0, 0, 8, 8, 0, nullptr, nullptr, "fx");
        if (e) scene.ShowEntity(e, 1);
        return e;
    }
    void Tick() {
        clock.Advance(kTick);
        core->UpdateRequests();
    }

    ManualClock clock{kStart};
    EngineSystem scene;
    CoreManager* core = nullptr;
    PictureStore store;
    long particlesBefore = 0;
    long blocksBefore = 0;
};

TEST_F(EmitterTest, ReleasesOnePerWholeIntervalAndDefaultParticlesLiveAHundredSteps) {
    std::srand(1234);
    Entity* e = MakeEmitter();
    ASSERT_NE(e, nullptr);
    EmitterData* d = ParticleEmitter::Data(e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->interval, kEmitterSetupInterval);
    EXPECT_EQ(d->bitmapWidth, 8);
    ParticleEmitter::SetEmission(e, 5, 0, nullptr);
    EXPECT_EQ(d->interval, kEmitterNoInterval);
    ParticleEmitter::SetEmission(e, 5, 100, nullptr);
    ParticleEmitter::Start(e, 1, 0);
    EXPECT_EQ(d->lastRelease, kStart);

    ParticleEmitter::Update(e, kStart + 350);  // three whole intervals
    EXPECT_EQ(d->live, 3);
    EXPECT_EQ(d->toEmit, 2);
    for (const Particle* p = d->head; p; p = p->next) {
        EXPECT_EQ(p->originX, 100);
        EXPECT_EQ(p->originY, 80);
        EXPECT_GE(p->velocityX, -5);
        EXPECT_LE(p->velocityX, 4);
        EXPECT_EQ(p->offsetX, p->velocityX);  // stepped once
        EXPECT_EQ(p->life, 99);
        EXPECT_DOUBLE_EQ(p->alpha, 1.0);
    }
    // Step k shows alpha (101 - k) / 100; the 100th step removes the particle.
    for (int step = 2; step <= 99; ++step) ParticleEmitter::Update(e, kStart + 350);
    EXPECT_EQ(d->live, 3);
    EXPECT_DOUBLE_EQ(d->head->alpha, 0.02);
    ParticleEmitter::Update(e, kStart + 350);
    EXPECT_EQ(d->live, 0);
    EXPECT_EQ(d->head, nullptr);
    EXPECT_EQ(d->tail, nullptr);
    EXPECT_EQ(d->toEmit, 2);

    // The same seed gives the same particles.
    std::vector<int> first, second;
    for (int round = 0; round < 2; ++round) {
        std::srand(99);
        ParticleEmitter::SetEmission(e, 4, 100, nullptr);
        ParticleEmitter::Start(e, 1, 0);
        ParticleEmitter::Update(e, kStart + 450);
        std::vector<int>& out = round == 0 ? first : second;
        for (const Particle* p = d->head; p; p = p->next) {
            out.push_back(p->velocityX);
            out.push_back(p->velocityY);
            out.push_back(p->random);
        }
    }
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(first, second);
}

TEST_F(EmitterTest, TheDrivingRequestEndsTheTickAfterTheLastParticleDies) {
    std::srand(5);
    Entity* e = MakeEmitter();
    ASSERT_NE(e, nullptr);
    EmitterData* d = ParticleEmitter::Data(e);
    ParticleEmitter::SetEmission(e, 5, 100, nullptr);
    const uint32_t id = scene.StartParticles(e, 0, kEndCode, nullptr, 0);
    ASSERT_NE(id, 0u);

    // Ticks every 50 ms: a release once 150 ms have passed since the last
    // (ticks 3, 6, 9, 12, 15); each particle dies at its 100th step, so the
    // last one at tick 15 + 99 = 114; the request ends at tick 115.
    int releasedBy15 = 0;
    for (int tick = 1; tick <= 114; ++tick) {
        Tick();
        if (tick == 15) releasedBy15 = d->live;
        ASSERT_EQ(core->GetRequestCount(), 1) << tick;
    }
    EXPECT_EQ(releasedBy15, 5);
    EXPECT_EQ(d->live, 0);
    EXPECT_EQ(d->finished, 1);
    EXPECT_EQ(core->GetQueuedCommandCount(), 0);
    Tick();
    EXPECT_EQ(core->GetRequestCount(), 0);
    EXPECT_EQ(d->emitting, 0);
    EXPECT_EQ(d->finished, 0);
    ASSERT_EQ(core->GetQueuedCommandCount(), 1);
    EXPECT_EQ(core->PopCommand().code, kEndCode);
}

// Deletes the emitter by id, or through a delete request queued behind its own.
enum class Deletion { ById, ByAnimateDelete };

class EmitterDeletionTest : public EmitterTest, public ::testing::WithParamInterface<Deletion> {};

TEST_P(EmitterDeletionTest, DeletingTheEmitterMidRunEndsItsRequestAndFreesItsParticles) {
    std::srand(11);
    Entity* e = MakeEmitter();
    ASSERT_NE(e, nullptr);
    const uint32_t entityId = static_cast<uint32_t>(e->GetId());
    // A parameter block the emitter owns (a rising block whose life range divides).
    auto* params = static_cast<RisingParticleParams*>(AllocCommandData(sizeof(RisingParticleParams)));
    *params = {6, 6, 0, 3, 1};
    ParticleEmitter::SetCallbacks(e, RisingParticleNew, RisingParticleStep, core->GetLastNowMs());
    ParticleEmitter::SetEmission(e, 50, 60, params);
    const uint32_t id = scene.StartParticles(e, 0, kEndCode, nullptr, 0);
    ASSERT_NE(id, 0u);
    for (int i = 0; i < 20; ++i) Tick();
    ASSERT_GT(ParticleEmitter::Data(e)->live, 0);
    ASSERT_GT(ParticleLiveCount(), particlesBefore);

    if (GetParam() == Deletion::ById) {
        core->DeleteEntityById(entityId);
        EXPECT_EQ(core->FindEntity(entityId), nullptr);
    } else {
        ASSERT_NE(scene.AnimateDelete(e, 0, EngineCommand{}), 0u);
        Tick();  // the emitter ticks, then the delete request deletes it
        EXPECT_EQ(core->FindEntity(entityId), nullptr);
    }
    EXPECT_EQ(ParticleLiveCount(), particlesBefore);
    EXPECT_EQ(CommandDataLiveCount(), blocksBefore);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(core->GetRequestCount(), 0);
    // A stopped request keeps its end command.
    ASSERT_EQ(core->GetQueuedCommandCount(), 1);
    EXPECT_EQ(core->PopCommand().code, kEndCode);
}

INSTANTIATE_TEST_SUITE_P(DeletionRoutes, EmitterDeletionTest,
                         ::testing::Values(Deletion::ById, Deletion::ByAnimateDelete));

}  // namespace
