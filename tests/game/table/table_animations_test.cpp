// The dice of a round's start, the 胡 burst and the waiting animation over
// the manual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/pictures/picture_animation.h"
#include "engine/entities/picture_entity.h"
#include "tests/game/table_fixture.h"

namespace {

// Offset of the first die's value in the round-start buffer; the four values lie as 4-byte ints
// from here, so die 2 sits at bytes 100 to 103.
const size_t kDiceAt = 92;  // the round start's four dice values

// Adds to the table fixture a way to write the dice values into the profile and a count of deal
// starts drawn from the recorded scheduled events.
class TableAnimations : public TableTest {
protected:
    void SetDice(const int (&values)[4]) {
        // Raw byte copies, so the buffer needs no int alignment; die i goes to 92 + 4 * i.
        for (int i = 0; i < 4; ++i) std::memcpy(profile.GetRoundStart() + kDiceAt + 4 * i, &values[i], 4);
    }
    int DealStarts() const {
        int n = 0;
        // Counts the recorded codes equal to 210002; RecordingScene only stores scheduled events
        // and does not act on them, so this count is how often the deal was scheduled.
        for (int code : scene.scheduled) n += code == 210002 ? 1 : 0;
        return n;
    }
    // Runs in 10 ms steps until the deal starts (or the limit), recording
    // which dice were ever shown and whether the last die was hidden first.
    void RunDice(uint32_t limit, bool shown[4], int lastDie, bool* lastHiddenFirst) {
        *lastHiddenFirst = false;
        // Stops on the first 10 ms step that shows a deal start, so the check below sees that very
        // tick; a limit of 5000 gives at most 500 steps.
        for (uint32_t t = 0; t < limit && DealStarts() == 0; t += 10) {
            Run(10);
            for (int i = 0; i < 4; ++i)
                if (scene.Die(i)->IsVisible()) shown[i] = true;
            // Only the tick where the deal first appears sets this, so it is true only if the last
            // die was already hidden by then.
            if (DealStarts() > 0) *lastHiddenFirst = !scene.Die(lastDie)->IsVisible();
        }
    }
};

TEST_F(TableAnimations, DicePlayInTwoSequencesThenTheDealStarts) {
    Enter();
    LoadSeatPlates();
    struct Case {
        int values[4];
        bool shown[4];
        int lastDie;
    };
    // Values outside 1 to 6 skip the face check below, and such a die is expected never to be
    // shown.
    const Case cases[] = {
        {{3, 5, 0, 0}, {true, true, false, false}, 1},
        {{1, 2, 3, 4}, {true, true, true, true}, 3},
        {{6, 6, 2, 0}, {true, true, false, false}, 1},     // die 4 missing: only dice 1 and 2
        {{9, -1, 0, 0}, {false, false, false, false}, 1},  // no face: no die, still the deal
    };
    for (const Case& c : cases) {
        // The scene is reused across cases, so the recorded events and the dice are reset;
        // otherwise one case's deal or shown die would leak into the next.
        scene.scheduled.clear();
        for (int i = 0; i < 4; ++i) scene.Die(i)->Hide();
        SetDice(c.values);
        // Cleared so the size check below counts only this throw's sound.
        Sounds().files.clear();
        scene.ThrowDice();
        RECT area;
        scene.DiceRect(&area);
        for (int i = 0; i < 4; ++i) {
            // Dice alternate between two columns, e.g. die 1 at left + 159 and die 2 at left + 53,
            // all at top + 49.
            EXPECT_EQ(area.left + (i % 2 ? 159 : 53), scene.Die(i)->GetX()) << i;
            EXPECT_EQ(area.top + 49, scene.Die(i)->GetY()) << i;
            const int v = c.values[i];
            // Face list index is (i % 2) * 6 + v - 1, e.g. die 1 showing 5 uses list 10.
            if (v >= 1 && v <= 6) {
                // Dice 1 and 3 take the first set of faces, 2 and 4 the second.
                EXPECT_EQ(scene.DiceList((i % 2) * 6 + v - 1), AnimationEntity::Data(scene.Die(i))->list)
                    << i;
            }
        }
        // One sound per throw, even in the case where no die has a face.
        ASSERT_EQ(1u, Sounds().files.size());
        EXPECT_EQ(scene.GetVoiceFolder(3) + "dice.wav", Sounds().files[0]);
        bool shown[4] = {};
        bool lastHiddenFirst = false;
        RunDice(5000, shown, c.lastDie, &lastHiddenFirst);
        EXPECT_EQ(1, DealStarts()) << c.values[0];
        EXPECT_TRUE(lastHiddenFirst) << c.values[0];
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.shown[i], shown[i]) << c.values[0] << " die " << i;
            EXPECT_FALSE(scene.Die(i)->IsVisible()) << i;
        }
        // Half a second more shows the deal is not scheduled a second time.
        Run(500);
        EXPECT_EQ(1, DealStarts());  // once
    }
}

TEST_F(TableAnimations, StandAloneDiceShowRandomFacesAndTheHeldValues) {
    app.standAlone = 1;
    Enter();
    SetDice({3, 5, 0, 0});
    app.chatLines.clear();
    scene.ThrowDice();
    ASSERT_EQ(1u, app.chatLines.size());
    // The held values are sent as a single chat line, comma-separated and ending in CRLF.
    EXPECT_EQ("3,5,0,0\r\n", app.chatLines[0]);
    for (int i = 0; i < 4; ++i) {
        const AnimationFrameList* list = AnimationEntity::Data(scene.Die(i))->list;
        bool inSet = false;
        // The face is random here, so only membership in the die's set of six lists is checked.
        for (int f = 0; f < 6; ++f) inSet = inSet || list == scene.DiceList((i % 2) * 6 + f);
        EXPECT_TRUE(inSet) << i;
    }
    bool shown[4] = {};
    bool lastHiddenFirst = false;
    RunDice(8000, shown, 3, &lastHiddenFirst);
    EXPECT_EQ(1, DealStarts());
    // Unlike the first test, all four dice show here although two held values are 0.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shown[i]) << i;
}

TEST_F(TableAnimations, HuBurstBesideTheWinnerAndItsParticlesGoAtTheReset) {
    Enter();
    CoreManager* core = scene.GetCoreManager();
    // Taken before any burst, so the final check proves every burst's entities were removed.
    const size_t before = core->GetEntityCount();
    struct Case {
        int view;
        int dx, dy;  // from the ready-icon position
    };
    const Case cases[] = {{3, 0, -40}, {0, 40, 0}, {2, -40, 0}};
    for (const Case& c : cases) {
        app.sounds.clear();
        const size_t start = core->GetEntityCount();
        scene.ShowHuBurst(c.view);
        // Each burst adds 51 entities; start is reread per case, so the three bursts pile up to
        // 153.
        ASSERT_EQ(start + 51, core->GetEntityCount()) << c.view;
        ASSERT_EQ(1u, app.sounds.size());
        EXPECT_EQ(29107, app.sounds[0].first);
        EXPECT_EQ(17u, app.sounds[0].second);
    }
    // The burst grows to the picture's size; the particles rise and fade.
    const EngineSystem::FrameRect hu = scene.GetImageFrameByName("胡牌", 0);
    Run(3000);
    int full = 0;
    // Scans entity ids 1 to 99999 and stops after three matches.
    for (size_t id = 1; id < 100000 && full < 3; ++id) {
        Entity* e = core->FindEntity(static_cast<uint32_t>(id));
        if (e && e->GetZ() == 5000 && e->GetWidth() == hu.width && e->GetHeight() == hu.height) {
            const POINT at = scene.GetMarkerPosition(3);
            // Only the view-3 burst can match: its case puts it at the marker's x and 40 above its
            // y.
            if (e->GetX() == at.x && e->GetY() == at.y - 40) ++full;
        }
    }
    EXPECT_GE(full, 1);
    scene.ResetTableDisplay();
    Run(200);
    // After the reset and 200 ms, the count is back to the value taken before all three bursts.
    EXPECT_EQ(before, core->GetEntityCount());
}

TEST_F(TableAnimations, WaitingAnimationLoopsItsFrames) {
    Enter();
    Entity* wait = scene.WaitSprite();
    ASSERT_NE(nullptr, wait);
    EXPECT_FALSE(wait->IsVisible());
    EXPECT_EQ(scene.GetViewWidth() / 2, wait->GetX());
    // Centred horizontally at three quarters of the view's height.
    EXPECT_EQ(scene.GetViewHeight() * 3 / 4, wait->GetY());
    EXPECT_EQ(295, wait->GetWidth());
    EXPECT_EQ(28, wait->GetHeight());
    scene.ShowWaitAnimation();
    EXPECT_TRUE(wait->IsVisible());
    const int frames = BitSingle::GetFrameCount(wait);
    ASSERT_GT(frames, 1);
    int seen = 0;
    bool wrapped = false;
    int last = BitSingle::GetFrame(wait);
    // 400 steps of 10 ms, four seconds of animation.
    for (int i = 0; i < 400; ++i) {
        Run(10);
        const int f = BitSingle::GetFrame(wait);
        if (f != last) ++seen;
        // A frame number lower than the previous one means the loop went back to its start.
        if (f < last) wrapped = true;
        last = f;
    }
    EXPECT_GE(seen, frames);  // every frame and back to the first, more than once
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(wait->IsVisible());
}

}  // namespace
