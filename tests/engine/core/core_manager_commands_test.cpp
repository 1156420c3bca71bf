// Command routes of the core manager and who frees the data on each.
#include <gtest/gtest.h>

#include "engine/core/core_manager.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Each row names one path: how the command is sent, the mode, whether the target control and its
// owner exist and what the owner returns. The row then gives the expected result and where the
// data ends up.
struct Route {
    const char* name;
    bool viaDispatch;  // DispatchCommand instead of SendCommand
    int mode;
    bool controlExists;
    bool hasOwner;
    // The owner handler's return value: the rows show that 1 lets the data be freed after delivery
    // and 0 leaves it with the owner.
    int ownerResult;
    // Expected:
    int result;
    bool delivered;
    bool queued;
    bool freedNow;  // data freed by the call itself
};

// Rows show that a missing control, or a control without an owner, frees the data at once and
// returns 0, while queued data stays alive until it is popped.
const Route kRoutes[] = {
    // Send with a target in mode 0 delivers at once.
    {"send mode0 owner keeps", false, 0, true, true, 0, 1, true, false, false},
    {"send mode0 owner frees", false, 0, true, true, 1, 1, true, false, true},
    {"send mode0 control gone", false, 0, false, false, 0, 0, false, false, true},
    {"send mode0 no owner", false, 0, true, false, 0, 0, false, false, true},
    // Send in modes 1 and 2 queues.
    {"send mode1 queues", false, 1, true, true, 1, 1, false, true, false},
    {"send mode2 queues", false, 2, true, true, 1, 1, false, true, false},
    // Dispatch queues only in mode 1; any other mode delivers.
    {"dispatch mode1 queues", true, 1, true, true, 1, 1, false, true, false},
    {"dispatch mode2 delivers", true, 2, true, true, 1, 1, true, false, true},
    {"dispatch mode0 keeps", true, 0, true, true, 0, 1, true, false, false},
    {"dispatch mode0 control gone", true, 0, false, false, 1, 0, false, false, true},
};

class CoreRouteTest : public ::testing::TestWithParam<Route> {};

TEST_P(CoreRouteTest, DeliversQueuesAndFreesByTheRule) {
    const Route& r = GetParam();
    CoreManager core;
    int target = 0;
    RecordingOwner* owner = nullptr;
    if (r.controlExists) {
        Control* control = core.NewControl();
        target = control->GetId();
        if (r.hasOwner) {
            owner = new RecordingOwner(r.ownerResult);
            core.RegisterObject(owner);
            control->SetOwner(owner);
        }
    } else {
        // A fresh core hands out control ids from 1, so 77 matches no control here.
        target = 77;  // never handed out
    }
    // The count is taken before the block is allocated, so a difference of 1 means the data is
    // still alive after the call.
    long before = CommandDataLiveCount();
    void* data = AllocCommandData(16);
    int result;
    if (r.viaDispatch) {
        EngineCommand command{500, data, target};
        result = core.DispatchCommand(&command, r.mode);
    } else {
        result = core.SendCommand(target, 500, data, r.mode);
    }
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(owner && !owner->codes.empty(), r.delivered);
    EXPECT_EQ(core.GetQueuedCommandCount(), r.queued ? 1 : 0);
    EXPECT_EQ(CommandDataLiveCount() - before, r.freedNow ? 0 : 1);
    // A queued command must come back unchanged, with the same code, data pointer and target, and
    // the test frees it after popping.
    if (r.queued) {
        EngineCommand popped = core.PopCommand();
        EXPECT_EQ(popped.code, 500);
        EXPECT_EQ(popped.data, data);
        EXPECT_EQ(popped.target, target);
        FreeCommandData(popped.data);
    } else if (!r.freedNow) {
        EXPECT_EQ(owner->lastData, data);
        FreeCommandData(data);  // the owner took it over
    }
    EXPECT_EQ(CommandDataLiveCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Routes, CoreRouteTest, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             // Turns the row name into a valid test name by replacing spaces and
                             // other non-alphanumerics, so "send mode0 owner keeps" becomes
                             // "send_mode0_owner_keeps".
                             std::string s = info.param.name;
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

TEST(CoreCommands, CodeZeroIsNeverQueued) {
    CoreManager core;
    // Code 0 is refused by all three entry points, and popping an empty queue yields an all-zero
    // command.
    EXPECT_EQ(core.PostCommand(0, nullptr), 0);
    EXPECT_EQ(core.SendCommand(0, 0, nullptr, 1), 0);
    EngineCommand zero{0, nullptr, 0};
    EXPECT_EQ(core.DispatchCommand(&zero, 1), 0);
    EXPECT_EQ(core.GetQueuedCommandCount(), 0);
    EngineCommand empty = core.PopCommand();
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.target, 0);
}

TEST(CoreCommands, QueueIsFirstInFirstOut) {
    CoreManager core;
    EXPECT_EQ(core.PostCommand(5, nullptr), 1);
    // Target 0 means no control, so even mode 0 queues it behind the first post.
    EXPECT_EQ(core.SendCommand(0, 6, nullptr, 0), 1);  // no target: queued
    EXPECT_EQ(core.PostCommand(7, nullptr), 1);
    EXPECT_EQ(core.PopCommand().code, 5);
    EXPECT_EQ(core.PopCommand().code, 6);
    EXPECT_EQ(core.PopCommand().code, 7);
    EXPECT_EQ(core.PopCommand().code, 0);
}

// Ids start at 1 and deleted ids are not reused: after deleting entity 1 and control 1 the next of
// each is 2.
TEST(CoreCommands, FirstIdsAreOneAndNeverReused) {
    CoreManager core;
    EXPECT_EQ(core.NextApplyId(), 1u);
    EXPECT_EQ(core.NextEventId(), 1u);
    Entity* a = core.CreateEntity(ENTITY_PLAIN, "", 0, 0, 1, 1, 0, 0, 1, 1.0);
    EXPECT_EQ(a->GetId(), 1);
    Control* c = core.NewControl();
    EXPECT_EQ(c->GetId(), 1);
    core.DeleteEntityById(1);
    core.DeleteControl(1);
    EXPECT_EQ(core.CreateEntity(ENTITY_PLAIN, "", 0, 0, 1, 1, 0, 0, 1, 1.0)->GetId(), 2);
    EXPECT_EQ(core.NewControl()->GetId(), 2);
}

TEST(CoreCommands, UnknownKindBuildsNothing) {
    CoreManager core;
    // Kind 2 builds nothing: the entity count stays 0 and NextEntityId is still 1, so no id was
    // used up.
    EXPECT_EQ(core.CreateEntity(2, "", 0, 0, 1, 1, 0, 0, 1, 1.0), nullptr);
    EXPECT_EQ(core.GetEntityCount(), 0u);
    EXPECT_EQ(core.NextEntityId(), 1u);
}

TEST(CoreCommands, FiredSlotHandsItsDataOverOnce) {
    CoreManager core;
    Control* control = core.NewControl();
    auto* owner = new RecordingOwner(1);
    core.RegisterObject(owner);
    control->SetOwner(owner);
    int id = control->GetId();
    long before = CommandDataLiveCount();
    void* slotData = AllocCommandData(8);
    // Slot 8 holds code 8 aimed at this control's own id, together with an owned data block.
    control->SetEvent(8, 8, id, slotData);
    int state[4] = {1, 2, 3, 4};

    // First firing carries the slot's own block; the owner's 1 frees it.
    EXPECT_EQ(core.FireEvent(id, 8, state, sizeof state), 1);
    EXPECT_EQ(owner->lastData, slotData);
    EXPECT_EQ(CommandDataLiveCount(), before);
    // The slot no longer holds it: the next firing carries a state copy,
    // which this owner keeps.
    owner->SetResult(0);
    EXPECT_EQ(core.FireEvent(id, 8, state, sizeof state), 1);
    ASSERT_NE(owner->lastData, nullptr);
    EXPECT_EQ(static_cast<int*>(owner->lastData)[3], 4);
    EXPECT_EQ(CommandDataLiveCount() - before, 1);
    FreeCommandData(owner->lastData);
    // An empty slot fires nothing.
    EXPECT_EQ(core.FireEvent(id, 9, state, sizeof state), 0);
    // Only the two firings of slot 8 reached the owner; the empty slot 9 added none.
    EXPECT_EQ(owner->codes.size(), 2u);
}

TEST(CoreCommands, UntargetedFiredEventIsQueuedWithItsStateCopy) {
    CoreManager core;
    Control* control = core.NewControl();
    // Target 0 makes the fired event untargeted, so FireEvent queues its code with a copy of the
    // state.
    control->SetEvent(3, 210013, 0, nullptr);
    int state[2] = {42, 43};
    long before = CommandDataLiveCount();
    EXPECT_EQ(core.FireEvent(control->GetId(), 3, state, sizeof state), 1);
    EngineCommand queued = core.PopCommand();
    ASSERT_EQ(queued.code, 210013);
    ASSERT_NE(queued.data, nullptr);
    EXPECT_EQ(static_cast<int*>(queued.data)[0], 42);
    EXPECT_EQ(CommandDataLiveCount() - before, 1);
    FreeCommandData(queued.data);
}

TEST(CoreCommands, QueuedDataIsFreedWithTheCore) {
    long before = CommandDataLiveCount();
    {
        CoreManager core;
        // Both blocks are still queued when the core goes out of scope; the count check shows its
        // destruction frees them.
        core.PostCommand(100, AllocCommandData(4));
        core.PostCommand(101, CopyCommandText("x"));
    }
    EXPECT_EQ(CommandDataLiveCount(), before);
}

}  // namespace
