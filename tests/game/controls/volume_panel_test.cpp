// The volume panel: opening and closing, the sliders' presses and drags,
// the switches, and the values kept in the application's settings.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/table_fixture.h"

namespace {

class VolumePanel : public TableTest {
protected:
    void Open() {
        if (!scene.IsVolumePanelShown()) Fire(210030, 0, 0);
        ASSERT_TRUE(scene.IsVolumePanelShown());
        l = scene.Panel()->GetLeft();
        t = scene.Panel()->GetTop();
    }
    // Panel-relative points as the mouse controller reports them.
    void At(int code, int x, int y, int dy = 0) { Fire(code, l + x, t + y, 0, dy); }
    // The MCI volume is the setting times 10.
    bool SentMusicVolume(int volume) const {
        const std::string tail = " volume to " + std::to_string(volume * 10);
        for (const std::string& c : Sounds().mci)
            if (c.rfind("setaudio ", 0) == 0 && c.size() > tail.size() &&
                c.compare(c.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    }
    std::string Commands() const {
        std::string all;
        for (const std::string& c : Sounds().mci) all += "[" + c + "]";
        return all;
    }
    int l = 0, t = 0;
};

TEST_F(VolumePanel, OpensAtItsAnchorWithTheKnobsAtTheVolumes) {
    Enter();
    app.settings.Volume = 40;
    app.settings.BKVolume = 70;
    EXPECT_FALSE(scene.IsVolumePanelShown());
    Fire(210030, 0, 0);
    ASSERT_TRUE(scene.IsVolumePanelShown());
    Entity* panel = scene.Panel();
    const int h = scene.GetViewHeight();
    // The anchor (49, H - 42) in the panel's layer is its bottom-left corner.
    POINT anchor = {};
    panel->ToLayerPoint(&anchor, 49, h - 42);
    EXPECT_EQ(anchor.x + 45, panel->GetX());
    EXPECT_EQ(anchor.y - 77, panel->GetY());
    EXPECT_EQ(90, panel->GetWidth());
    EXPECT_EQ(155, panel->GetHeight());
    const int left = panel->GetLeft(), top = panel->GetTop();
    EXPECT_EQ(left + 27, scene.SoundKnob()->GetX());
    EXPECT_EQ(top + 117 - 40, scene.SoundKnob()->GetY());
    EXPECT_EQ(left + 67, scene.MusicKnob()->GetX());
    EXPECT_EQ(top + 117 - 70, scene.MusicKnob()->GetY());
    EXPECT_TRUE(scene.SoundKnob()->IsVisible());
    // The button again closes it with its knobs.
    Fire(210030, 0, 0);
    EXPECT_FALSE(scene.IsVolumePanelShown());
    EXPECT_FALSE(scene.SoundKnob()->IsVisible());
    EXPECT_FALSE(scene.MusicKnob()->IsVisible());
}

TEST_F(VolumePanel, APressOutsideThePanelAndTheMusicButtonClosesIt) {
    Enter();
    Open();
    scene.OnLButtonDown(0, l + 45, t + 70);  // on the panel
    EXPECT_TRUE(scene.IsVolumePanelShown());
    Entity* music = EntityOf(scene.SystemButton(0));
    scene.OnLButtonDown(0, music->GetX(), music->GetY());
    EXPECT_TRUE(scene.IsVolumePanelShown());
    scene.OnLButtonDown(0, scene.GetViewWidth() / 2, 100);
    EXPECT_FALSE(scene.IsVolumePanelShown());
    EXPECT_FALSE(scene.SoundKnob()->IsVisible());
}

TEST_F(VolumePanel, PressesOnTheSliders) {
    Enter();
    struct Case {
        int silence, volume, bkVolume, music;  // before
        int x, y;                              // the press, from the panel's top-left
        int wantSilence, wantVolume, wantBk, wantMusic;
    };
    const Case cases[] = {
        // 40 pixels below the slider's top: 60, and the silence lifted.
        {1, 30, 20, 0, 28, 57, 0, 60, 20, 0},
        // The value already set: the silence stays.
        {1, 60, 20, 0, 28, 57, 1, 60, 20, 0},
        // Above the slider: nothing.
        {1, 30, 20, 0, 28, 10, 1, 30, 20, 0},
        {0, 30, 20, 0, 28, 118, 0, 30, 20, 0},
        // The music slider switches the music on.
        {0, 30, 20, 0, 68, 67, 0, 30, 50, 1},
        {0, 30, 20, 1, 70, 17, 0, 30, 100, 1},
        // Between the sliders: nothing.
        {0, 30, 20, 0, 50, 60, 0, 30, 20, 0},
    };
    for (const Case& c : cases) {
        if (scene.GetMusicOn()) scene.ToggleMusic();
        if (c.music) scene.ToggleMusic();
        app.settings.Silence = c.silence;
        app.settings.Volume = c.volume;
        app.settings.BKVolume = c.bkVolume;
        Open();
        Sounds().mci.clear();
        At(210072, c.x, c.y);
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(c.wantSilence, app.settings.Silence) << where;
        EXPECT_EQ(c.wantVolume, app.settings.Volume) << where;
        EXPECT_EQ(c.wantBk, app.settings.BKVolume) << where;
        EXPECT_EQ(c.wantMusic, scene.GetMusicOn()) << where;
        const bool acted = c.y >= 17 && c.y <= 117 && ((c.x >= 24 && c.x <= 34) || (c.x >= 63 && c.x <= 73));
        if (acted) {
            Entity* knob = c.x < 50 ? scene.SoundKnob() : scene.MusicKnob();
            EXPECT_EQ(t + c.y, knob->GetY()) << where;
            EXPECT_TRUE(scene.Label()->IsVisible()) << where;
            At(210073, c.x, c.y);
            EXPECT_FALSE(scene.Label()->IsVisible());
        }
        if (c.x >= 63 && acted) {
            EXPECT_TRUE(SentMusicVolume(c.wantBk)) << where << " " << Commands();
        }
    }
}

TEST_F(VolumePanel, DraggingAKnobStopsAtTheEnds) {
    Enter();
    struct Case {
        int slider;  // 1 sound, 2 music
        int before, dy;
        int after;
        int knobFromTop;
    };
    const Case cases[] = {
        {2, 95, -10, 100, 17},         // past the top: 100, at the slider's top
        {2, 100, -3, 100, 117 - 100},  // at 100 an upward drag does nothing
        {2, 0, 4, 0, 117},             // at 0 a downward drag does nothing
        {2, 50, 5, 45, 117 - 45},
        {1, 3, 10, 0, 117},  // past the bottom: 0
        {1, 20, -30, 50, 117 - 50},
    };
    for (const Case& c : cases) {
        int& value = c.slider == 1 ? app.settings.Volume : app.settings.BKVolume;
        value = c.before;
        scene.HideVolumePanel();
        Open();
        Sounds().mci.clear();
        At(c.slider == 1 ? 210069 : 210070, 0, 0, c.dy);
        EXPECT_EQ(c.after, value) << c.before << " " << c.dy;
        Entity* knob = c.slider == 1 ? scene.SoundKnob() : scene.MusicKnob();
        EXPECT_EQ(t + c.knobFromTop, knob->GetY()) << c.before << " " << c.dy;
        const bool moved = c.after != c.before || (c.before != 0 && c.before != 100);
        if (c.slider == 2 && moved) {
            EXPECT_TRUE(SentMusicVolume(c.after)) << c.before;
        }
    }
}

TEST_F(VolumePanel, SwitchesAndKnobPresses) {
    Enter();
    app.settings.Silence = 0;
    Open();
    At(210071, 35, 136);  // the sound switch
    EXPECT_EQ(1, app.settings.Silence);
    At(210071, 35, 136);
    EXPECT_EQ(0, app.settings.Silence);
    ASSERT_EQ(0, scene.GetMusicOn());
    Sounds().mci.clear();
    At(210071, 77, 136);  // the music switch starts the music
    EXPECT_EQ(1, scene.GetMusicOn());
    EXPECT_FALSE(Sounds().mci.empty());
    At(210071, 77, 136);
    EXPECT_EQ(0, scene.GetMusicOn());
    At(210071, 50, 50);  // elsewhere: only redrawn
    EXPECT_EQ(0, app.settings.Silence);
    EXPECT_EQ(0, scene.GetMusicOn());
    EXPECT_TRUE(scene.IsVolumePanelShown());

    // A press on a knob shows its value and lifts the silence or starts the music.
    app.settings.Silence = 1;
    app.settings.Volume = 8;
    scene.DrawVolumePanel();
    At(210074, 0, 0);
    EXPECT_EQ(0, app.settings.Silence);
    EXPECT_TRUE(scene.Label()->IsVisible());
    EXPECT_EQ(scene.SoundKnob()->GetLeft() - 15, scene.Label()->GetX());
    EXPECT_EQ(scene.SoundKnob()->GetTop() + 7, scene.Label()->GetY());
    At(210076, 0, 0);
    EXPECT_FALSE(scene.Label()->IsVisible());
    At(210075, 0, 0);
    EXPECT_EQ(1, scene.GetMusicOn());
    At(210077, 0, 0);
    EXPECT_FALSE(scene.Label()->IsVisible());
}

}  // namespace
