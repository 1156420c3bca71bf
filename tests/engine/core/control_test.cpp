// Control slots, binding and the array growth rule.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/core_manager.h"
#include "tests/engine/engine_test_util.h"

namespace {

class ControlTest : public ::testing::Test {
protected:
    // Each entity is put on layer 2 of the core's renderer before any control binds it.
    Entity* Make() {
        Entity* e = core.CreateEntity(ENTITY_PLAIN, "", 0, 0, 10, 10, 0.0, 0, 1, 1.0);
        e->AddToLayer(core.GetRenderer(), 2);
        return e;
    }
    CoreManager core;
};

TEST_F(ControlTest, SettingASlotMakesTheEntityClickable) {
    Entity* e = Make();
    Control* c = core.CreateControl(static_cast<uint32_t>(e->GetId()), 0);
    c->SetEvent(5, 0, 0, nullptr);  // even with code 0
    EXPECT_EQ(e->IsClickable(), 1);
    c->SetEvent(0, 0, 0, nullptr);  // no slot holds a code
    EXPECT_EQ(e->IsClickable(), 0);
}

// Slots run from 0 to 29: index 30 is refused and leaves no slots. SetEvent returns the code the
// slot held before, 0 when empty and 8 after setting 8. SetEventOffset adds the slot index to the
// code, so slot 4 with 35 holds 39.
TEST_F(ControlTest, SlotIndexAboveTwentyNineIsRefused) {
    Control* c = core.NewControl();
    EXPECT_EQ(c->SetEvent(30, 8, 0, nullptr), 0);
    EXPECT_FALSE(c->HasSlots());
    EXPECT_EQ(c->SetEvent(29, 8, 0, nullptr), 0);
    EXPECT_EQ(c->SetEvent(29, 9, 0, nullptr), 8);
    EXPECT_EQ(c->SetEventOffset(4, 35, 0, nullptr), 0);
    EXPECT_EQ(c->GetEvent(4)->code, 39);
}

TEST_F(ControlTest, DisabledControlFiresNothingAndTellsItsOwner) {
    Control* c = core.NewControl();
    auto* owner = new RecordingOwner;
    core.RegisterObject(owner);
    c->SetOwner(owner);
    c->SetEvent(8, 8, 0, nullptr);
    EXPECT_TRUE(c->IsClickable());
    // While disabled, slot 8 reads as null and the entity is not clickable. Disabling and then
    // enabling sends the owner 69 and then 70.
    c->SetEnabled(0);
    EXPECT_EQ(c->GetEvent(8), nullptr);
    EXPECT_FALSE(c->IsClickable());
    c->SetEnabled(1);
    EXPECT_EQ(owner->codes, (std::vector<int>{69, 70}));
}

TEST_F(ControlTest, BindingATakenEntityLogsTheConflictAndMovesIt) {
    LogCapture log;
    Entity* e = Make();
    Control* a = core.CreateControl(static_cast<uint32_t>(e->GetId()), 0);
    Control* b = core.NewControl();
    // Binding b to an entity that a holds still returns 1. It logs the two conflict lines and
    // unbinds a, whose entity id becomes 0.
    EXPECT_EQ(core.BindControl(b, e, 0), 1);
    EXPECT_EQ(log.Count("控件申请冲突，申请绑定实体已被其他控件绑定!"), 1);
    EXPECT_EQ(log.Count("强制解除原有绑定，可能造成逻辑错误，care!"), 1);
    EXPECT_EQ(a->GetEntityId(), 0);
    EXPECT_EQ(e->GetControlId(), b->GetId());
    // Binding again to the same entity is no conflict.
    log.Lines().clear();
    EXPECT_EQ(core.BindControl(b, e, 0), 1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(b->GetEntityId(), e->GetId());
}

TEST_F(ControlTest, FailuresAreLoggedWithTheirTexts) {
    LogCapture log;
    // Each failing call logs one line in call order. UnlinkChild returns nothing but logs too,
    // which makes eight lines.
    EXPECT_EQ(core.BindControl(nullptr, Make(), 0), 0);
    EXPECT_EQ(core.BindControl(core.NewControl(), nullptr, 0), 0);
    EXPECT_EQ(core.CreateControl(999, 0), nullptr);
    EXPECT_EQ(core.UnbindControl(999), 0);
    EXPECT_EQ(core.DeleteControl(999), 0);
    EXPECT_EQ(core.AddChildControlById(999, 1), 0);
    EXPECT_EQ(core.LinkChildById(999, 1, 0), 0);
    core.UnlinkChild(999, 1);
    const char* expected[] = {"控件绑定失败，控件不存在",       "控件绑定失败，指定实体不能为空",
                              "控件申请失败，未能获取指定实体", "控件解除失败，控件不存在",
                              "控件删除错误：目标控件不存在",   "控件添加错误：父控件不存在",
                              "添加子实体错误，父体不存在",     "去除子实体错误，父体不存在"};
    ASSERT_EQ(log.Lines().size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(log.Lines()[i], expected[i]);
}

TEST_F(ControlTest, AddChildControlReportsTheEngineSuccessValue) {
    Control* parent = core.NewControl();
    Control* child = core.NewControl();
    // Success here is 999999, not 1, so callers must not test for 1.
    EXPECT_EQ(core.AddChildControl(parent, child), 999999);
    EXPECT_EQ(child->GetParentId(), parent->GetId());
}

TEST_F(ControlTest, UnbindClearsBothSides) {
    Entity* e = Make();
    Control* c = core.CreateControl(static_cast<uint32_t>(e->GetId()), CONTROL_BIND_BOTH);
    c->SetEvent(8, 8, 0, nullptr);
    // Unbinding also clears the entity's clickability and the control's binding flags, not just
    // the two ids.
    EXPECT_EQ(core.UnbindControl(c->GetId()), 1);
    EXPECT_EQ(e->GetControlId(), 0);
    EXPECT_EQ(e->IsClickable(), 0);
    EXPECT_EQ(c->GetEntityId(), 0);
    EXPECT_EQ(c->GetBindingFlags(), 0u);
}

TEST_F(ControlTest, OwnedUserDataAndSlotDataGoWithTheControl) {
    long before = CommandDataLiveCount();
    Control* c = core.NewControl();
    // The user data is freed with the control only because the control is flagged as its owner.
    c->SetBindingFlags(CONTROL_OWNS_USER_DATA);
    c->SetUserData(AllocCommandData(64));
    c->SetEvent(3, 3, 0, AllocCommandData(8));
    c->SetEvent(3, 4, 0, AllocCommandData(8));  // replaces and frees the first
    // Replacing slot 3's block freed the first one, leaving the user data and one slot block live:
    // 2. Deleting the control frees both.
    EXPECT_EQ(CommandDataLiveCount() - before, 2);
    core.DeleteControl(c->GetId());
    EXPECT_EQ(CommandDataLiveCount(), before);
}

TEST(GrowArray, DoublesWithoutExtraAndAddsWithIt) {
    uint32_t capacity = 4;
    int* block = static_cast<int*>(std::calloc(4, sizeof(int)));
    for (int i = 0; i < 4; ++i) block[i] = i + 1;
    // With extra 0 the capacity doubles from 4 to 8, and the new half is zero-filled while the old
    // values are kept.
    block = static_cast<int*>(GrowArray(block, sizeof(int), &capacity, 0));
    ASSERT_EQ(capacity, 8u);
    const int expected[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, sizeof expected), 0);
    // With extra 3 the capacity grows by 3 instead, from 8 to 11, keeping the old contents.
    block = static_cast<int*>(GrowArray(block, sizeof(int), &capacity, 3));
    EXPECT_EQ(capacity, 11u);
    EXPECT_EQ(block[3], 4);
    EXPECT_EQ(block[10], 0);
    FreeGrownArray(block);

    uint32_t empty = 0;
    // A null block with capacity 0 gives null and leaves the capacity at 0.
    EXPECT_EQ(GrowArray(nullptr, sizeof(int), &empty, 0), nullptr);
    EXPECT_EQ(empty, 0u);
}

}  // namespace
