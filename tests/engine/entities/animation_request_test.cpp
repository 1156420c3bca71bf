// Animation requests: inbox and active lists, sequences, stop, pause,
// restart, finishing, and deletions from inside callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Drives the core's animation requests with a manual clock that starts at kT0, and checks the end
// commands each scenario queues. Each test builds requests, either through InitAnimParams and
// AddRequest or through the engine's Animate calls. It then steps time with Update, which advances
// the clock and runs UpdateRequests once, and collects queued commands with Drain, which frees
// their data. TearDown clears every request, frees the data of commands still queued, and compares
// the live count of command data with its value at SetUp. A payload that a path leaks or frees
// twice therefore fails the test there.
constexpr uint32_t kT0 = 10000;
// Set as the core's frame interval in SetUp and used as the clock step by most tests, so requests
// created with this interval come due on each Update.
constexpr uint32_t kStep = 30;

class AnimationRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        core = engine.GetCoreManager();
        core->SetClock(&clock);
        // The clock is set and then read, so the core's last reading is kT0. New requests are
        // stamped with that last reading, not with the clock's current value.
        clock.Set(kT0);
        core->NowMs();
        core->SetAnimInterval(kStep);
        // This is the baseline for the leak check in TearDown. It is taken after setup, so only
        // allocations made by the test body count.
        liveAtStart = CommandDataLiveCount();
    }
    void TearDown() override {
        // Requests are cleared before draining so none is left holding data. Queued commands' data
        // is freed here so the count check that follows sees only real leaks.
        core->ClearRequests();
        while (core->GetQueuedCommandCount() > 0) FreeCommandData(core->PopCommand().data);
        EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
        // The clock is declared after the engine, so it is destroyed first. Detaching it leaves
        // the core no pointer to a dead clock while the engine is torn down.
        core->SetClock(nullptr);
    }
    Entity* Make(int x = 0, int y = 0) {
        // Requests are refused for an entity on no layer (see RefusedAdditions), so every entity
        // made here is put on layer 2.
        Entity* e = core->CreateEntity(ENTITY_PLAIN, "", x, y, 10, 10, 0.0, 0, 1, 1.0);
        e->AddToLayer(core->GetRenderer(), 2);
        return e;
    }
    // Advances the clock and updates once.
    void Update(uint32_t ms) {
        clock.Advance(ms);
        core->UpdateRequests();
    }
    // Pops commands in queue order, keeps each code and frees each data block, which belongs to
    // the test once popped.
    std::vector<int> Drain() {
        std::vector<int> codes;
        while (core->GetQueuedCommandCount() > 0) {
            EngineCommand c = core->PopCommand();
            codes.push_back(c.code);
            FreeCommandData(c.data);
        }
        return codes;
    }
    // Data passed here goes with the request. It is either queued with the command or freed when
    // the request ends unsent, and TearDown's count checks both outcomes.
    static EngineCommand End(int code, void* data = nullptr) {
        EngineCommand c;
        c.code = code;
        c.data = data;
        return c;
    }

    EngineSystem engine;
    CoreManager* core = nullptr;
    ManualClock clock;
    long liveAtStart = 0;
};

struct CallLog {
    static std::vector<uint32_t>& Times() {
        static std::vector<uint32_t> times;
        return times;
    }
    // Returns 0, which leaves the request running, as the repeated calls in these tests show. The
    // log is static, so each test clears it first.
    static int Count(Entity*, AnimParams*, CoreManager*, unsigned now) {
        Times().push_back(now);
        return 0;
    }
};

TEST_F(AnimationRequestTest, StampedWithLastReadingAndFirstRunAfterOneInterval) {
    CallLog::Times().clear();
    clock.Set(kT0 + 7);  // not read yet: the stamp stays kT0
    AnimParams p;
    InitAnimParams(&p, core, 50, 0, nullptr, 0);
    EXPECT_EQ(p.lastTick, kT0);
    EXPECT_EQ(p.start, kT0);
    EXPECT_EQ(p.targetX, kNoTarget);
    EXPECT_EQ(p.targetY, kNoTarget);
    // AddRequest returns 0 on refusal, so a nonzero value is the new request's id.
    ASSERT_NE(core->AddRequest(0, p, CallLog::Count, 0, 0, 0, 2), 0u);
    EXPECT_EQ(core->GetRequestCount(), 1);
    EXPECT_EQ(core->HasWork(), 1);
    // With interval 50 from stamp kT0, nothing runs at +49, the first call comes at +50, none at
    // +99 and the second at +100. The next due time counts from the previous due tick.
    clock.Set(kT0 + 49);
    core->UpdateRequests();
    EXPECT_TRUE(CallLog::Times().empty());
    clock.Set(kT0 + 50);
    core->UpdateRequests();
    clock.Set(kT0 + 99);
    core->UpdateRequests();
    clock.Set(kT0 + 100);
    core->UpdateRequests();
    EXPECT_EQ(CallLog::Times(), (std::vector<uint32_t>{kT0 + 50, kT0 + 100}));
}

TEST_F(AnimationRequestTest, DueTestSurvivesClockWrap) {
    CallLog::Times().clear();
    clock.Set(0xFFFFFF00u);
    core->NowMs();
    AnimParams p;
    InitAnimParams(&p, core, 0x20, 0, nullptr, 0);
    core->AddRequest(0, p, CallLog::Count, 0, 0, 0, 2);
    // Here 0x10 ms have passed since the stamp, less than the interval of 0x20. After the wrap the
    // unsigned difference 0x110 spans several intervals, yet only one call is made.
    clock.Set(0xFFFFFF10u);
    core->UpdateRequests();
    EXPECT_TRUE(CallLog::Times().empty());
    clock.Set(0x10u);  // wrapped: 0x110 ms later
    core->UpdateRequests();
    EXPECT_EQ(CallLog::Times(), (std::vector<uint32_t>{0x10u}));
}

TEST_F(AnimationRequestTest, RefusedAdditions) {
    AnimParams p;
    InitAnimParams(&p, core, kStep, 0, nullptr, 0);
    Entity* off = core->CreateEntity(ENTITY_PLAIN, "", 0, 0, 1, 1, 0.0, 0, 1, 1.0);
    // 9999 names no entity.
    EXPECT_EQ(core->AddRequest(9999, p, ActionDone, 0, 0, 0, 2), 0u);
    // An entity that exists but sits on no layer is refused.
    EXPECT_EQ(core->AddRequest(off->GetId(), p, ActionDone, 0, 0, 0, 2), 0u);
    uint32_t seq = core->NextEventId();
    // A sequence id beyond the last one issued is refused, while the issued id itself is accepted
    // at the end of the test.
    EXPECT_EQ(core->AddRequestInSequence(0, &p, ActionDone, seq + 1, 0, 0, 2), 0u);
    EXPECT_EQ(engine.AnimateMove(nullptr, 0, 1, 1, 1, 0, End(0)), 0u);
    EXPECT_EQ(engine.AnimateMoveEx(nullptr, 0, 1, 1, 1, 0, 0, 0, 0, End(0), 0), 0u);
    EXPECT_EQ(engine.AnimateDelete(nullptr, 0, End(0)), 0u);
    EXPECT_EQ(engine.AnimateFrames(Make(), 4, 1, 0, 0, End(0)), 0u);
    // None of the refused calls left a request behind.
    EXPECT_EQ(core->GetRequestCount(), 0);
    EXPECT_NE(core->AddRequestInSequence(0, &p, ActionDone, seq, 0, 0, 2), 0u);
}

TEST_F(AnimationRequestTest, SequenceOfThreeRunsInOrderWithFreshTiming) {
    uint32_t seq = engine.NextEventId();
    engine.AnimateDelay(100, End(201), seq);
    engine.AnimateDelay(100, End(202), seq);
    engine.AnimateDelay(100, End(203), seq);
    std::vector<std::pair<uint32_t, int>> seen;
    // Twenty 30 ms updates cover 600 ms. Each drained code is tagged with the time elapsed since
    // kT0.
    for (uint32_t t = 0; t < 600; t += kStep) {
        Update(kStep);
        for (int code : Drain()) seen.push_back({clock.NowMs() - kT0, code});
    }
    // Each delay starts at the tick its predecessor ends and lasts 100 ms
    // counted from its first due tick (one interval later).
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, 201);
    EXPECT_EQ(seen[1].second, 202);
    EXPECT_EQ(seen[2].second, 203);
    EXPECT_EQ(seen[0].first, 150u);  // first call at 30, done at 30 + 120
    EXPECT_EQ(seen[1].first, 300u);  // restarted at 150, first call 180
    EXPECT_EQ(seen[2].first, 450u);
    // Once its last member has ended, the sequence reports idle.
    EXPECT_EQ(engine.IsSequenceBusy(seq), 0);
}

TEST_F(AnimationRequestTest, StoppingTheSequenceMidwaySendsNoLaterEndCommand) {
    Entity* e = Make(0, 0);
    uint32_t seq = engine.NextEventId();
    engine.AnimateMove(e, seq, 60, 0, 30, 0, End(301));
    engine.AnimateMove(e, seq, 60, 60, 30, 0, End(302, AllocCommandData(8)));
    engine.AnimateMove(e, seq, 0, 60, 30, 0, End(303, AllocCommandData(8)));
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i) {
        Update(kStep);
        for (int c : Drain()) codes.push_back(c);
    }
    EXPECT_EQ(codes, (std::vector<int>{301}));
    EXPECT_EQ(engine.IsSequenceBusy(seq), 1);
    // With last argument 1, unlike the 0 in the next test, the remaining moves end without sending
    // 302 or 303. Their allocated data is still freed, as TearDown's count confirms.
    engine.StopEntityAnimations(e->GetId(), 3, 1);
    for (int i = 0; i < 10; ++i) {
        Update(kStep);
        for (int c : Drain()) codes.push_back(c);
    }
    EXPECT_EQ(codes, (std::vector<int>{301}));
    EXPECT_EQ(engine.IsSequenceBusy(seq), 0);
    EXPECT_EQ(core->GetRequestCount(), 0);
    // Stopping leaves the entity where the moves had taken it rather than putting it back.
    EXPECT_NE(e->GetX(), 0);
}

TEST_F(AnimationRequestTest, StoppingTheRunningRequestStartsItsSuccessorNextUpdate) {
    Entity* a = Make();
    uint32_t seq = engine.NextEventId();
    engine.AnimateMove(a, seq, 1000, 0, 1, 0, End(401));  // long move
    engine.AnimateDelay(0, End(402), seq);
    Update(kStep);
    EXPECT_TRUE(Drain().empty());
    engine.StopEntityAnimations(a->GetId(), 3, 0);  // keeps the end command
    Update(kStep);
    // The stopped move ends at the next update, and its successor starts only then, so 402 arrives
    // one update later still.
    EXPECT_EQ(Drain(), (std::vector<int>{401}));
    Update(kStep);
    EXPECT_EQ(Drain(), (std::vector<int>{402}));
}

TEST_F(AnimationRequestTest, MoveExCancelsEarlierRequestsMoveDoesNot) {
    Entity* e = Make();
    engine.AnimateMove(e, 0, 500, 0, 1, 0, End(501, AllocCommandData(16)));
    // The earlier move on the same entity is removed without sending 501, and its 16 bytes are
    // freed. Only this request remains, moving y while x stays 0.
    engine.AnimateMoveEx(e, 0, 0, 500, 1, 0, 0, 0.0, 0, End(502), 0);
    Update(kStep);
    Update(kStep);
    EXPECT_TRUE(Drain().empty());  // 501 neither sent nor leaked
    EXPECT_EQ(core->GetRequestCount(), 1);
    EXPECT_EQ(e->GetX(), 0);
    EXPECT_GT(e->GetY(), 0);
    // A plain AnimateMove added afterwards leaves the MoveEx in place, so two requests run.
    engine.AnimateMove(e, 0, 0, 0, 1, 0, End(503));
    Update(kStep);
    EXPECT_EQ(core->GetRequestCount(), 2);
}

TEST_F(AnimationRequestTest, PauseAndRestart) {
    CallLog::Times().clear();
    AnimParams p;
    InitAnimParams(&p, core, kStep, 0, nullptr, 0);
    uint32_t id = core->AddRequest(0, p, CallLog::Count, 0, 0, 0, 2);
    EXPECT_EQ(core->PauseRequest(id, 0), 0);  // still in the inbox
    Update(kStep);
    EXPECT_EQ(CallLog::Times().size(), 1u);
    // Once active, the engine's pause reports kPauseRequestPosted, and the request makes no
    // further calls.
    EXPECT_EQ(engine.PauseRequest(id, 0), kPauseRequestPosted);
    Update(kStep);
    Update(kStep);
    EXPECT_EQ(CallLog::Times().size(), 1u);
    // The clock jumps 1000 ms and is read, so the restart stamps the request with that reading.
    // Restarting an unknown id returns 0.
    clock.Advance(1000);
    core->NowMs();
    EXPECT_EQ(core->RestartRequest(id), 1);
    EXPECT_EQ(core->RestartRequest(id + 100), 0);
    core->UpdateRequests();  // restarted at the last reading: not due yet
    EXPECT_EQ(CallLog::Times().size(), 1u);
    Update(kStep);
    EXPECT_EQ(CallLog::Times().size(), 2u);
    // Pausing with a nonzero code returns that code.
    EXPECT_EQ(core->PauseRequest(id, 77), 77);
}

TEST_F(AnimationRequestTest, PauseCodeStartsPaused) {
    CallLog::Times().clear();
    AnimParams p;
    InitAnimParams(&p, core, kStep, 0, nullptr, 0);
    // The 5 here starts the request paused, and no call is made until RestartRequest.
    uint32_t id = core->AddRequest(0, p, CallLog::Count, 0, 0, 5, 2);
    Update(kStep);
    Update(kStep);
    EXPECT_TRUE(CallLog::Times().empty());
    core->RestartRequest(id);
    Update(kStep);
    EXPECT_EQ(CallLog::Times().size(), 1u);
}

TEST_F(AnimationRequestTest, RepeatMessageSendsThreeTimesAndFreesItsDataOnce) {
    AnimParams p;
    int payload[2] = {7, 9};
    InitAnimParams(&p, core, kStep, 601, CopyCommandData(payload, sizeof payload), 0);
    p.action = 3;
    p.v(6) = sizeof payload;
    core->AddRequest(0, p, ActionRepeatMessage, 0, 0, 0, 2);
    std::vector<int> perTick;
    for (int i = 0; i < 5; ++i) {
        Update(kStep);
        int n = 0;
        while (core->GetQueuedCommandCount() > 0) {
            EngineCommand c = core->PopCommand();
            ASSERT_NE(c.data, nullptr);
            EXPECT_EQ(static_cast<int*>(c.data)[1], 9);
            FreeCommandData(c.data);  // each receiver owns its copy
            ++n;
        }
        perTick.push_back(n);
    }
    // One copy is sent per tick for three ticks, and the request is gone by the fourth. TearDown's
    // count shows the original block was freed once.
    EXPECT_EQ(perTick, (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(core->GetRequestCount(), 0);  // finished at the fourth tick
}

TEST_F(AnimationRequestTest, OwnedDataIsFreedWhenTheRequestEnds) {
    AnimParams p;
    InitAnimParams(&p, core, kStep, 0, nullptr, 0);
    p.ownedData = AllocCommandData(32);
    p.ownsData = 1;
    core->AddRequest(0, p, ActionDone, 0, 0, 0, 2);
    // The owned block is live while the request exists. ActionDone ends the request at its first
    // due tick, which frees the block.
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart + 1);
    Update(kStep);
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(AnimationRequestTest, ClearRequestsSendsNothingAndFreesEverything) {
    Entity* e = Make();
    engine.AnimateMove(e, 0, 100, 0, 1, 0, End(701, AllocCommandData(4)));
    Update(kStep);
    engine.AnimateDelete(e, 0, End(702, AllocCommandData(4)));
    // Both the running move and the delete still in the inbox are removed. No end command is
    // queued, their data is freed, and the pending delete never runs, so the entity survives.
    core->ClearRequests();
    EXPECT_EQ(core->GetRequestCount(), 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_NE(core->FindEntity(e->GetId()), nullptr);
}

TEST_F(AnimationRequestTest, AnimateDeleteDeletesAtFirstTickAndEndsTheOtherRequests) {
    Entity* e = Make();
    uint32_t id = e->GetId();
    engine.AnimateMove(e, 0, 1000, 0, 1, 0, End(801));
    // Although it is added after the move, the delete removes the entity at the first update and
    // sends 802 at once.
    engine.AnimateDelete(e, 0, End(802));
    Update(kStep);
    EXPECT_EQ(core->FindEntity(id), nullptr);
    EXPECT_EQ(Drain(), (std::vector<int>{802}));
    Update(kStep);  // the move, stopped by the deletion, ends now
    EXPECT_EQ(Drain(), (std::vector<int>{801}));
    EXPECT_EQ(core->GetRequestCount(), 0);
}

// Callbacks that delete entities while the list is walked.
struct Deleter {
    // Holds the id that DeleteOther removes. It is kept in a static because the callback gets no
    // argument naming it.
    static uint32_t& Other() {
        static uint32_t id = 0;
        return id;
    }
    static int DeleteSelf(Entity* e, AnimParams*, CoreManager* core, unsigned) {
        core->DeleteEntityById(static_cast<uint32_t>(e->GetId()));
        return 0;
    }
    static int DeleteOther(Entity*, AnimParams*, CoreManager* core, unsigned) {
        core->DeleteEntityById(Other());
        return 0;
    }
};

TEST_F(AnimationRequestTest, CallbackDeletingItsOwnEntityEndsItsRequests) {
    Entity* e = Make();
    uint32_t id = e->GetId();
    AnimParams p;
    InitAnimParams(&p, core, kStep, 901, AllocCommandData(4), 0);
    // Delete-when-done too: the entity is not deleted twice.
    core->AddRequest(id, p, Deleter::DeleteSelf, 0, kRequestDeleteEntity, 0, 2);
    engine.AnimateMove(e, 0, 1000, 0, 1, 0, End(902));
    engine.AnimateFade(e, 0.1, 0.0, 0, 0, End(903), 1);
    Update(kStep);
    EXPECT_EQ(core->FindEntity(id), nullptr);
    // All three requests on the entity end in the same update that deletes it, sending their codes
    // in the order they were added.
    EXPECT_EQ(Drain(), (std::vector<int>{901, 902, 903}));
    EXPECT_EQ(core->GetRequestCount(), 0);
}

TEST_F(AnimationRequestTest, CallbackDeletingAnotherEntityWithActiveRequests) {
    Entity* a = Make();
    Entity* b = Make();
    uint32_t bId = b->GetId();
    Deleter::Other() = bId;
    engine.AnimateMove(b, 0, 1000, 0, 1, 0, End(1001));  // ahead of the deleter
    AnimParams p;
    InitAnimParams(&p, core, kStep, 0, nullptr, 0);
    core->AddRequest(a->GetId(), p, Deleter::DeleteOther, 0, 0, 0, 2);
    engine.AnimateStepSize(b, 10, 10, 100, 100, 5, 5, 0, 0, End(1002));  // behind it
    // The move on b sits before the deleter in the list and the step request sits after it, so b's
    // deletion mid-walk ends them in different updates.
    Update(kStep);
    EXPECT_EQ(core->FindEntity(bId), nullptr);
    EXPECT_EQ(Drain(), (std::vector<int>{1002}));  // the one behind ends in this walk
    Update(kStep);
    EXPECT_EQ(Drain(), (std::vector<int>{1001}));
    EXPECT_EQ(core->GetRequestCount(), 1);  // the deleter itself runs on
}

TEST_F(AnimationRequestTest, TargetedEndCommandIsDeliveredAtOnce) {
    RecordingOwner* owner = new RecordingOwner(1);
    core->RegisterObject(owner);
    Control* c = core->NewControl();
    c->SetOwner(owner);
    owner->SetOwnControlId(c->GetId());
    EngineCommand end;
    end.code = 1101;
    end.target = c->GetId();
    end.data = AllocCommandData(4);
    engine.AnimateNotify(0, end, 0);
    // No clock advance is needed. The targeted command reaches the owner's OnCommand during this
    // update instead of going to the queue.
    core->UpdateRequests();
    EXPECT_EQ(owner->codes, (std::vector<int>{1101}));
    EXPECT_EQ(core->GetQueuedCommandCount(), 0);
}

}  // namespace
