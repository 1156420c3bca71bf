// The scene's layers, state record and life cycle on the engine test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// Tests byte by byte, so padding and every field of a record must be zero.
bool IsZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// One table entry for each way of addressing tile records, used to walk every place once.
struct RecordRange {
    int kind;
    int views;  // views addressed (1: the view is ignored)
    int count;  // indexes per view (1: the index is ignored)
};
// Kinds 2 and 3 address the same hand records; 2 stands for both.
const RecordRange kRanges[] = {{kRecordWall, 1, kWallRecords},
                               {kRecordStanding, kSceneViews, kHandRecords},
                               {kRecordShown, kSceneViews, kShownRecords},
                               {kRecordDiscard, kSceneViews, kDiscardRecords},
                               {kRecordBigTile, kSceneViews, 1}};

class SceneStateTest : public ::testing::Test {
protected:
    // The own chair is set to 0 for every test.
    SceneStateTest() { app_.header.chair = 0; }
    SceneTestApp app_;
};

TEST_F(SceneStateTest, EachLayerConstructsItsPartOfTheState) {
    MahjongTableSceneBase base;
    EXPECT_EQ(kRenderModeGdi, base.GetRenderMode());
    // The GDI base and the sprite layer both start with 4 seconds; the test scene lowers this to 3
    // and starts in mode 1 with four players.
    EXPECT_EQ(4, base.GetSecondCount());
    MahjongTableScene sprites;
    EXPECT_EQ(kRenderModeSprites, sprites.GetRenderMode());
    EXPECT_EQ(4, sprites.GetSecondCount());

    auto scene = std::make_unique<TestScene>();
    EXPECT_EQ(kRenderModeSprites, scene->GetRenderMode());
    EXPECT_EQ(4, scene->GetPlayerCount());
    EXPECT_EQ(3, scene->GetSecondCount());
    EXPECT_EQ(1, scene->GetMode());
    EXPECT_EQ(0u, scene->GetMoveHistory().Count());
    EXPECT_EQ(0, scene->IsClaimPending());
    EXPECT_EQ(0u, scene->GetOfflineTimer(0));
    EXPECT_EQ(0u, scene->GetOfflineTimer(1));
    EXPECT_TRUE(IsZero(&scene->GetClockState(), sizeof(TurnClockState)));
    EXPECT_TRUE(IsZero(&scene->GetDragState(), sizeof(DragState)));
    for (int n = 0; n < kClaimOptionCount; ++n)
        EXPECT_TRUE(IsZero(scene->GetClaimOption(n), sizeof(ClaimOption))) << n;
    // Claim option indexes outside 0..kClaimOptionCount-1 return null instead of a record.
    EXPECT_EQ(nullptr, scene->GetClaimOption(-1));
    EXPECT_EQ(nullptr, scene->GetClaimOption(kClaimOptionCount));

    // Every one of the 588 tile places is zero and has its own record.
    std::vector<const TileRecord*> seen;
    for (const RecordRange& r : kRanges)
        for (int v = 0; v < r.views; ++v)
            for (int i = 0; i < r.count; ++i) {
                const TileRecord* rec = scene->GetTileRecord(r.kind, v, i);
                ASSERT_NE(nullptr, rec) << r.kind << " " << v << " " << i;
                EXPECT_TRUE(IsZero(rec, sizeof(TileRecord)));
                seen.push_back(rec);
            }
    // Once the pointers are sorted, adjacent_find only finds a pair if two places share one
    // record. The count check then shows no place was left out.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
    EXPECT_EQ(static_cast<size_t>(kTableRecordCount), seen.size());

    // The application sets three players; the walks then skip view 1.
    scene->SetPlayerCount(3);
    EXPECT_EQ(3, scene->GetPlayerCount());
    // With view 1 skipped, PrevView goes 3 to 2, 2 to 0, and wraps 0 to 3.
    EXPECT_EQ(2, scene->PrevView(3));
    EXPECT_EQ(0, scene->PrevView(2));
    EXPECT_EQ(3, scene->PrevView(0));
}

// Kind bounds hold for both view and index, except that the wall ignores the view (9 is accepted)
// and the big tile ignores the index (77 is accepted); kinds 0 and 7 are outside the table.
TEST_F(SceneStateTest, RecordAddressingRefusesWhatLiesOutside) {
    TestScene scene;
    struct Case {
        int kind, view, index;
        bool found;
    } cases[] = {
        {kRecordWall, 0, kWallRecords - 1, true},
        {kRecordWall, 0, kWallRecords, false},
        {kRecordWall, 3, -1, false},
        {kRecordWall, 9, 5, true},  // view ignored
        {kRecordLaid, 3, kHandRecords - 1, true},
        {kRecordLaid, 3, kHandRecords, false},
        {kRecordStanding, 4, 0, false},
        {kRecordStanding, -1, 0, false},
        {kRecordShown, 0, kShownRecords, false},
        {kRecordDiscard, 2, kDiscardRecords, false},
        {kRecordBigTile, 3, 77, true},
        {kRecordBigTile, 4, 0, false},
        {0, 0, 0, false},
        {7, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, scene.GetTileRecord(c.kind, c.view, c.index) != nullptr)
            << c.kind << " " << c.view << " " << c.index;
    // Standing and laid share one record, the big tile's index and the wall's view are ignored, so
    // these pairs give the same pointer.
    EXPECT_EQ(scene.GetTileRecord(kRecordStanding, 1, 5), scene.GetTileRecord(kRecordLaid, 1, 5));
    EXPECT_EQ(scene.GetTileRecord(kRecordBigTile, 2, 0), scene.GetTileRecord(kRecordBigTile, 2, 9));
    EXPECT_EQ(scene.GetTileRecord(kRecordWall, 0, 7), scene.GetTileRecord(kRecordWall, 3, 7));
}

TEST_F(SceneStateTest, LifeCycleOnTheHost) {
    // The INI lives in a fresh folder because Cleanup writes the settings back into it.
    const std::string dir = FreshTempFolder("scene-life");
    app_.iniPath = dir + "Mrlk.ini";
    auto scene = std::make_unique<TestScene>();
    scene->createPoolsAtEntry = true;
    {
        EngineTestHost host(744, 600);
        ASSERT_TRUE(host.ok());
        app_.tableView = &host;
        ASSERT_TRUE(host.Attach(scene.get()));
        host.FirstUpdate();
        // A resize before the game is entered lays nothing out again.
        host.Send(WM_SIZE, 0, MAKELPARAM(744, 600));
        // Attach and the first update only load resources, and the early resize adds no layout
        // calls.
        EXPECT_EQ((std::vector<std::string>{"LoadResources"}), scene->calls);

        scene->calls.clear();
        host.EnterGame();
        // With the screen set up at the first update, the entry ends with a layout.
        EXPECT_EQ((std::vector<std::string>{"InitGameData", "OnGameStart", "Relayout", "LayoutButtons",
                                            "RefreshTable"}),
                  scene->calls);
        // Tiles bound before the first layout are released by it.
        TileRecord* wall = scene->GetTileRecord(kRecordWall, 0, 3);
        wall->InUse = 1;
        wall->Face = 40;
        // With fresh pools, the first binding takes slot 1.
        const int slot = scene->BindTileRecord(kRecordWall, 0, 3);
        ASSERT_EQ(1, slot);
        scene->GetSlotSprite(slot)->Show();
        scene->calls.clear();
        scene->refreshedParts.clear();
        // A resize after entry repeats the layout calls and refreshes the whole table; the layout
        // also releases the wall tile, hides its sprite and marks the slot kUnboundTile.
        host.Send(WM_SIZE, 0, MAKELPARAM(744, 600));
        EXPECT_EQ((std::vector<std::string>{"Relayout", "LayoutButtons", "RefreshTable"}), scene->calls);
        EXPECT_EQ(std::vector<int>{kRefreshWholeTable}, scene->refreshedParts);
        EXPECT_EQ(0, wall->nObject);
        EXPECT_EQ(0, scene->GetEntitySlot(slot)->kind);
        EXPECT_EQ(kUnboundTile, scene->GetEntitySlot(slot)->tile);
        EXPECT_FALSE(scene->GetSlotSprite(slot)->IsVisible());

        // A round start empties the move history.
        uint8_t body[64] = {};
        // The count of 1 shows the clear dropped the first record, and sequence 1 shows numbering
        // restarts after the clear.
        scene->AppendMoveRecord(229080, body, sizeof body);
        scene->ClearMoveHistory();
        scene->AppendMoveRecord(229080, body, sizeof body);
        ASSERT_EQ(1u, scene->GetMoveHistory().Count());
        EXPECT_EQ(1, scene->GetMoveHistory().At(0)->sequence);

        // The end: the clean-up saves the settings first, then stops the pane's timers.
        scene->SetSkinStyle(2);
        scene->SetMusicOn(1);
        scene->calls.clear();
        // The kill-timer count is taken first, so exactly one more call is expected from Cleanup.
        const int kills = host.killTimersCalls();
        scene->Cleanup();
        EXPECT_EQ(std::vector<std::string>{"SaveSettings"}, scene->calls);
        EXPECT_EQ(kills + 1, host.killTimersCalls());
        EXPECT_TRUE(scene->IsCleanedUp());
        app_.tableView = nullptr;
    }
    // Read after the host's scope has ended, the file holds the skin 2 and music 1 set before
    // Cleanup.
    EXPECT_EQ(2, static_cast<int>(GetPrivateProfileIntA("SKIN", "Default", -1, app_.iniPath.c_str())));
    EXPECT_EQ(1, static_cast<int>(GetPrivateProfileIntA("GAMESET", "Music", -1, app_.iniPath.c_str())));
    // The scene is destroyed before its folder is removed.
    scene.reset();
    RemoveFolderTree(dir);
}

TEST_F(SceneStateTest, SettingsAreWrittenWithoutARound) {
    const std::string dir = FreshTempFolder("scene-save");
    app_.iniPath = dir + "Mrlk.ini";
    {
        TestScene scene;
        // SaveSettings runs with no host and no round entered.
        scene.SaveSettings();
    }
    char text[16] = {};
    // Read as strings with an empty default, so a missing key is not mistaken for a written "0".
    GetPrivateProfileStringA("SKIN", "Default", "", text, sizeof text, app_.iniPath.c_str());
    EXPECT_STREQ("0", text);
    GetPrivateProfileStringA("GAMESET", "Music", "", text, sizeof text, app_.iniPath.c_str());
    EXPECT_STREQ("0", text);
    RemoveFolderTree(dir);
}

}  // namespace
