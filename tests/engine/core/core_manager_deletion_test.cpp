// Deletion cascades of entities, controls and their owner objects, and the
// modal stack notifications.
#include <gtest/gtest.h>

#include "engine/core/core_manager.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Fixture with one CoreManager per test. Each RecordingOwner made here is given a pointer to
// destroyed, and the tests compare it with how many owner destructors should have run.
class DeletionTest : public ::testing::Test {
protected:
    // Builds a plain 10 x 10 entity at the origin and puts it on a renderer layer, layer 2 unless
    // told otherwise. The Clear test relies on this when it checks that layer 2 ends empty.
    Entity* Make(int layer = 2) {
        Entity* e = core.CreateEntity(ENTITY_PLAIN, "", 0, 0, 10, 10, 0.0, 0, 1, 1.0);
        e->AddToLayer(core.GetRenderer(), layer);
        return e;
    }
    // A control bound to a new entity, owned by a counting object.
    Control* MakeOwned(uint32_t flags, RecordingOwner** owner = nullptr, int layer = 2) {
        // The control and the owner point at each other, and the owner is registered with the core
        // and given it, so deleting either the control or the entity can reach the owner. The
        // optional out-parameter hands the raw owner back so a test can attach a handler to it.
        Entity* e = Make(layer);
        Control* c = core.CreateControl(static_cast<uint32_t>(e->GetId()), flags);
        // Every owner made here adds 1 to destroyed when it dies, so a test expecting four owners
        // gone checks for 4.
        auto* o = new RecordingOwner(1, &destroyed);
        core.RegisterObject(o);
        o->SetCore(&core);
        o->SetOwnControlId(c->GetId());
        c->SetOwner(o);
        if (owner) *owner = o;
        return c;
    }
    // Keeps the bound entity's id so a test can still look the entity up after the control may be
    // gone.
    uint32_t EntityOf(Control* c) { return static_cast<uint32_t>(c->GetEntityId()); }

    CoreManager core;
    int destroyed = 0;
};

// One row per binding flag value: whether DeleteControl also removes the entity, and whether
// DeleteEntityById also removes the control.
struct FlagCase {
    uint32_t flags;
    bool controlDeletesEntity;
    bool entityDeletesControl;
};

class BindingFlagTest : public DeletionTest, public ::testing::WithParamInterface<FlagCase> {};

// Deleting the control destroys its owner once in every row. The entity survives only when 0x10 is
// absent, and then its control id must read 0.
TEST_P(BindingFlagTest, ControlDeletionTakesTheEntityOnlyWith0x10) {
    Control* c = MakeOwned(GetParam().flags);
    uint32_t entity = EntityOf(c);
    EXPECT_EQ(core.DeleteControl(c->GetId()), 1);
    EXPECT_EQ(core.FindEntity(entity) == nullptr, GetParam().controlDeletesEntity);
    EXPECT_EQ(destroyed, 1);
    if (Entity* e = core.FindEntity(entity)) {
        EXPECT_EQ(e->GetControlId(), 0);
    }
}

// Deleting the entity takes the control, and with it the owner, only when 0x80 is set. Otherwise
// the surviving control must no longer point at an entity.
TEST_P(BindingFlagTest, EntityDeletionTakesTheControlOnlyWith0x80) {
    Control* c = MakeOwned(GetParam().flags);
    int id = c->GetId();
    core.DeleteEntityById(EntityOf(c));
    EXPECT_EQ(core.GetControl(id) == nullptr, GetParam().entityDeletesControl);
    EXPECT_EQ(destroyed, GetParam().entityDeletesControl ? 1 : 0);
    if (Control* left = core.GetControl(id)) {
        EXPECT_EQ(left->GetEntity(), nullptr);
    }
}

// The rows cover neither bit, each bit alone and both together; for example 0x90 is 0x80 | 0x10
// and deletes in both directions.
INSTANTIATE_TEST_SUITE_P(Flags, BindingFlagTest,
                         ::testing::Values(FlagCase{0x00, false, false}, FlagCase{0x10, true, false},
                                           FlagCase{0x80, false, true}, FlagCase{0x90, true, true}));

// Under CONTROL_BIND_BOTH the owner releases itself from inside its own command handler. The
// control, the entity and the owner must all go, with one destructor run and no registered objects
// left.
TEST_F(DeletionTest, OwnerThatReleasesItselfInsideItsHandlerGoesOnce) {
    RecordingOwner* owner = nullptr;
    Control* c = MakeOwned(CONTROL_BIND_BOTH, &owner);
    int id = c->GetId();
    uint32_t entity = EntityOf(c);
    owner->onCommand = [](RecordingOwner* self, EngineCommand*) { self->Release(); };
    // Snapshot of the live command-data blocks, so the test can check that the 12-byte block sent
    // with code 8 is freed even though the handler tore everything down.
    long before = CommandDataLiveCount();
    EXPECT_EQ(core.SendCommand(id, 8, AllocCommandData(12), 0), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(core.GetControl(id), nullptr);
    EXPECT_EQ(core.FindEntity(entity), nullptr);
    EXPECT_EQ(core.GetObjectCount(), 0);
    EXPECT_EQ(CommandDataLiveCount(), before);  // its 1 still freed the data
}

// The handler deletes its own control's entity mid-command; binding in both directions must still
// end with one destructor run and nothing left.
TEST_F(DeletionTest, OwnerDeletingItsEntityInsideItsHandlerGoesOnce) {
    RecordingOwner* owner = nullptr;
    Control* c = MakeOwned(CONTROL_BIND_BOTH, &owner);
    owner->onCommand = [](RecordingOwner* self, EngineCommand*) {
        CoreManager* core = self->GetCore();
        core->DeleteEntityById(static_cast<uint32_t>(self->GetOwnControl()->GetEntityId()));
    };
    core.SendCommand(c->GetId(), 8, nullptr, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(core.GetControlCount(), 0u);
    EXPECT_EQ(core.GetEntityCount(), 0u);
}

// An owner whose destructor releases itself again must not be deleted twice.
class SelfReleasingOwner : public EngineObject {
public:
    explicit SelfReleasingOwner(int* destroyed) : destroyed_(destroyed) {}
    // Release is called while the deletion is already under way. The test expects this second
    // release not to run the destructor a second time.
    void BeforeDelete() override { Release(); }
    ~SelfReleasingOwner() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST_F(DeletionTest, ReleaseDuringDeletionDoesNotDeleteTwice) {
    Entity* e = Make();
    Control* c = core.CreateControl(static_cast<uint32_t>(e->GetId()), CONTROL_BIND_BOTH);
    auto* o = new SelfReleasingOwner(&destroyed);
    core.RegisterObject(o);
    o->SetCore(&core);
    o->SetOwnControlId(c->GetId());
    c->SetOwner(o);
    core.DeleteControl(c->GetId());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(core.GetObjectCount(), 0);
}

// An owner that deletes another entity while it is being deleted.
class ParentDeletingOwner : public EngineObject {
public:
    ParentDeletingOwner(uint32_t parent, int* destroyed) : parent_(parent), destroyed_(destroyed) {}
    // Deletes the parent id it was given, from inside its own deletion.
    void BeforeDelete() override { GetCore()->DeleteEntityById(parent_); }
    ~ParentDeletingOwner() override { ++*destroyed_; }

private:
    uint32_t parent_;
    int* destroyed_;
};

TEST_F(DeletionTest, ParentDeletedWhileItsChildIsBeingDeletedDoesNotLoop) {
    Entity* parent = Make();
    Entity* child = Make();
    // LINK_DELETE makes deleting the parent cascade to the child; here the child is the one
    // deleted first.
    parent->LinkChild(child, LINK_DELETE | LINK_MOVE);
    // The control count check expects the child's deletion to take this control, which in turn
    // runs the owner's BeforeDelete.
    Control* c = core.CreateControl(static_cast<uint32_t>(child->GetId()), ENTITY_TAKES_CONTROL);
    auto* o = new ParentDeletingOwner(static_cast<uint32_t>(parent->GetId()), &destroyed);
    core.RegisterObject(o);
    o->SetCore(&core);
    c->SetOwner(o);
    // The child's deletion runs the owner, which deletes the parent, whose
    // link to the child (already going) must not be followed again.
    core.DeleteEntityById(static_cast<uint32_t>(child->GetId()));
    EXPECT_EQ(core.GetEntityCount(), 0u);
    EXPECT_EQ(core.GetControlCount(), 0u);
    EXPECT_EQ(destroyed, 1);
}

// The parent links to child with LINK_DELETE | LINK_MOVE and to kept with LINK_MOVE only. Deleting
// the parent's control removes the parent entity, which cascades to child, and child's bound
// control and owner go with it. That makes destroyed 2 (the parent's and the child's owners),
// leaves only kept's control, and clears kept's parent pointer.
TEST_F(DeletionTest, ParentCascadeDeletesBoundControlsOfDeletedChildren) {
    Control* parentControl = MakeOwned(CONTROL_BIND_BOTH);
    Control* childControl = MakeOwned(CONTROL_BIND_BOTH);
    Control* keptControl = MakeOwned(CONTROL_BIND_BOTH);
    Entity* parent = core.FindEntity(EntityOf(parentControl));
    uint32_t child = EntityOf(childControl);
    uint32_t kept = EntityOf(keptControl);
    parent->LinkChild(core.FindEntity(child), LINK_DELETE | LINK_MOVE);
    parent->LinkChild(core.FindEntity(kept), LINK_MOVE);
    core.DeleteControl(parentControl->GetId());
    EXPECT_EQ(core.FindEntity(child), nullptr);
    ASSERT_NE(core.FindEntity(kept), nullptr);
    EXPECT_EQ(core.FindEntity(kept)->GetParent(), nullptr);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(core.GetControlCount(), 1u);
}

TEST_F(DeletionTest, ClearTakesEverythingAndEachOwnerOnce) {
    // Even i gets flags 0 and odd i gets CONTROL_BIND_BOTH, so Clear must reach owners of both
    // bound and unbound controls, each exactly once.
    for (int i = 0; i < 4; ++i) MakeOwned(i % 2 ? CONTROL_BIND_BOTH : 0);
    Entity* loose = Make();
    // A pair with no controls, where the child can be reached both directly and through its
    // parent's delete link.
    Make()->LinkChild(loose, LINK_DELETE);
    core.Clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(core.GetControlCount(), 0u);
    EXPECT_EQ(core.GetEntityCount(), 0u);
    EXPECT_EQ(core.GetRenderer()->GetItemCount(2), 0u);
}

// Code 15 goes to a control as it becomes the top of the stack, and 16 as it stops being the top.
// Push a gives a 15; push b gives a 16 and b 15; pop b gives b 16 and a 15 again.
TEST_F(DeletionTest, ModalPushAndPopNotifyInOrder) {
    RecordingOwner *a = nullptr, *b = nullptr, *off = nullptr;
    Control* ca = MakeOwned(0, &a, kModalLayer);
    Control* cb = MakeOwned(0, &b, kModalLayer);
    // This one sits on layer 2, which PushModal ignores.
    Control* coff = MakeOwned(0, &off, 2);

    core.PushModal(coff->GetId());  // not on layer 4: nothing
    EXPECT_TRUE(off->codes.empty());
    EXPECT_EQ(core.GetModalControl(), 0);

    core.PushModal(ca->GetId());
    EXPECT_EQ(a->codes, std::vector<int>{15});
    core.PushModal(cb->GetId());
    EXPECT_EQ(a->codes, (std::vector<int>{15, 16}));
    EXPECT_EQ(b->codes, std::vector<int>{15});
    EXPECT_EQ(core.GetModalControl(), cb->GetId());

    core.PopModal(cb->GetId());
    EXPECT_EQ(b->codes, (std::vector<int>{15, 16}));
    EXPECT_EQ(a->codes, (std::vector<int>{15, 16, 15}));
    EXPECT_EQ(core.GetModalControl(), ca->GetId());

    // Deleting the modal entity takes it off the stack.
    core.DeleteEntityById(EntityOf(ca));
    // a was the last entry, so the stack is empty.
    EXPECT_EQ(core.GetModalControl(), 0);
}

// The child is deleted while the parent still holds a move link to it. The link count must drop to
// 0, so that moving the parent follows nothing stale.
TEST_F(DeletionTest, DeletedEntityLeavesNoDanglingLinkInItsParent) {
    Entity* parent = Make();
    Entity* child = Make();
    parent->LinkChild(child, LINK_MOVE);
    core.DeleteEntityById(static_cast<uint32_t>(child->GetId()));
    EXPECT_EQ(parent->GetLinkCount(), 0u);
    parent->MoveBy(1, 1);  // nothing to follow any more
    core.DeleteEntityById(static_cast<uint32_t>(parent->GetId()));
    EXPECT_EQ(core.GetEntityCount(), 0u);
}

}  // namespace
