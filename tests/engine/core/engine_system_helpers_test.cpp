// Engine system helpers: sprites by picture, frames, show, hide and move with
// the hover kept right, and deferred deletion.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/pictures/picture_animation.h"
#include "engine/entities/picture_entity.h"
#include "tests/engine/engine_test_util.h"
#include "tests/engine/picture_test_images.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

constexpr int kPicture = 31;  // 4 frames of 32 x 20

// The host is attached to the scene, which runs on a manual clock. The recorder owns an
// entity-less control that receives the enter and leave codes, so tests can read the codes in the
// order they came.
class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures.Add(kPicture, 4, 20);
        services.tableView = &host;
        scene.GetCoreManager()->SetClock(&clock);
        ASSERT_TRUE(host.Attach(&scene));
        host.FirstUpdate();
        host.EnterGame();
        core = scene.GetCoreManager();
        recorder = new RecordingOwner(1);
        core->RegisterObject(recorder);
        Control* rc = core->NewControl();
        rc->SetOwner(recorder);
        recorder->SetOwnControlId(rc->GetId());
        recorderId = rc->GetId();
    }
    // Unhooks the clock before the fixture's members are destroyed.
    void TearDown() override { core->SetClock(nullptr); }
    // Sprite whose control sends code 2 to the recorder on event 2 and code 3 on event 3; it is
    // bound and shown at once.
    Entity* Clickable(int x, int y) {
        Entity* e = scene.CreateSprite(2, x, y, kPicture, 0, 0, 0, 0, "s", kNoBackColor);
        Control* c = scene.CreateControl(e->GetId(), 0);
        c->SetEvent(2, 2, recorderId, nullptr);  // enter
        c->SetEvent(3, 3, recorderId, nullptr);  // leave
        scene.BindControl(c, e, 0);
        scene.ShowEntity(e, 1);
        return e;
    }
    // One frame is 40 ms of clock followed by a tick.
    void Frame() {
        clock.Advance(40);
        host.Tick();
    }

    // Members are built in this order and destroyed in reverse, so the host goes before the scene
    // and the clock.
    FakePictures pictures;
    FakeAppServices services;
    ManualClock clock{1000};
    EngineSystem scene;
    EngineTestHost host{320, 240};
    CoreManager* core = nullptr;
    RecordingOwner* recorder = nullptr;
    int recorderId = 0;
};

TEST_F(HelpersTest, SpriteTakesThePictureFrameSizeAndStartsHidden) {
    Entity* e = scene.CreateSprite(2, 10, 10, kPicture, 0, 0, 0, 0, "tile", kNoBackColor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetWidth(), 32);
    EXPECT_EQ(e->GetHeight(), 20);
    EXPECT_EQ(e->IsVisible(), 0);
    EXPECT_EQ(e->GetZ(), 1);
    EXPECT_EQ(e->GetLayer(), 2);
    // Layer 9 is refused; nothing is created, so the count stays at 1.
    EXPECT_EQ(scene.CreateSprite(9, 0, 0, kPicture, 0, 0, 0, 0, "", 0), nullptr);
    EXPECT_EQ(core->GetEntityCount(), 1u);
}

TEST_F(HelpersTest, ImageFrameRectangle) {
    // The expected source y of 20 is one 20-pixel frame down, matching frame 5 mod 4 = 1.
    EngineSystem::FrameRect r = scene.GetImageFrame(kPicture, 5);
    EXPECT_EQ(r.pictureId, kPicture);
    EXPECT_EQ(r.sourceX, 0);
    EXPECT_EQ(r.sourceY, 20);
    EXPECT_EQ(r.width, 32);
    EXPECT_EQ(r.height, 20);
    // An unknown picture gives an all-zero rectangle.
    EngineSystem::FrameRect none = scene.GetImageFrame(4444, 1);
    EXPECT_EQ(none.pictureId, 0);
    EXPECT_EQ(none.height, 0);
}

TEST_F(HelpersTest, HidingTheHoveredEntityLeavesItAtOnce) {
    Entity* e = Clickable(60, 60);
    Frame();
    scene.GetMouseController()->OnMouseMove(60, 60, 0);
    EXPECT_EQ(recorder->codes, (std::vector<int>{2}));
    EXPECT_EQ(scene.IsMouseOver(e), 1);
    // Hiding sends leave (3) without any mouse move, and showing it again under the resting cursor
    // sends enter (2) again.
    scene.ShowEntity(e, 0);
    EXPECT_EQ(recorder->codes, (std::vector<int>{2, 3}));
    scene.ShowEntity(e, 1);  // under the resting cursor again
    EXPECT_EQ(recorder->codes, (std::vector<int>{2, 3, 2}));
}

TEST_F(HelpersTest, MovingAwayFromTheCursorLeavesAndReportsHover) {
    Entity* e = Clickable(60, 60);
    Frame();
    scene.GetMouseController()->OnMouseMove(60, 60, 0);
    // A small move keeps the sprite under the cursor and returns 1. Moving to (200, 200) returns 0
    // and sends leave.
    EXPECT_EQ(scene.MoveEntityBy(e, 2, 0), 1);
    EXPECT_EQ(scene.MoveEntity(e, 200, 200), 0);
    EXPECT_EQ(recorder->codes, (std::vector<int>{2, 3}));
    EXPECT_EQ(scene.MoveEntity(nullptr, 1, 1), 0);
    EXPECT_EQ(scene.MoveControl(nullptr, 1, 1), 0);
}

// A queued and flushed deletion still waits for the next frame. Deleting the entity then drops its
// move request and the end command, which carries a 4-byte data block.
TEST_F(HelpersTest, QueuedDeletionHappensAtTheNextDueFrame) {
    Entity* e = Clickable(60, 60);
    uint32_t id = e->GetId();
    scene.AnimateMove(e, 0, 300, 60, 1, 0, EngineCommand{44, AllocCommandData(4), 0});
    scene.QueueEntityDelete(id);
    scene.FlushDeletes();
    EXPECT_NE(core->FindEntity(id), nullptr);
    Frame();
    EXPECT_EQ(core->FindEntity(id), nullptr);
    Frame();
    EXPECT_EQ(core->GetRequestCount(), 0);
    // The move's end command was cancelled with its data.
    EXPECT_EQ(core->GetQueuedCommandCount(), 0);
}

TEST_F(HelpersTest, BackColourOnlyForSprites) {
    Entity* e = Clickable(60, 60);
    scene.BT_SetBackColor(core->GetControl(e->GetControlId()), RGB(1, 2, 3));
    EXPECT_EQ(BitSingle::GetBackColor(e), RGB(1, 2, 3));
    Control* unbound = scene.NewControl();
    // An unbound control has no sprite to colour.
    scene.BT_SetBackColor(unbound, RGB(4, 5, 6));  // logs, touches nothing
    scene.BT_SetBackColor(nullptr, RGB(4, 5, 6));
}

TEST_F(HelpersTest, AnimationEntityFromAFrameList) {
    AnimationFrameList list = {};
    // The entity is built from this stack list, whose frames array the test frees itself.
    BuildStripFrames(&list, 3, kPicture, 32, 20, 100);
    list.frameWidth = 32;
    list.frameHeight = 20;
    Entity* e = scene.CreateAnimation(3, 50, 50, &list, "anim");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetWidth(), 32);
    EXPECT_EQ(e->GetKind(), ENTITY_ANIMATION);
    EXPECT_EQ(AnimationEntity::Data(e)->flags, 20u);
    // Deleted before the frames are freed, since the entity was made from that list.
    core->DeleteEntity(e);
    delete[] list.frames;
}

}  // namespace
