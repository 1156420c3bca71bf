// The entered table on the build's generated program folder, for the tests
// of the buttons, the volume panel, the sounds and the animations: a host
// window driven by hand, a manual clock, and records of the sound calls.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/media/resource_manager.h"
#include "engine/ui/button_frame.h"
#include "engine/ui/mouse_controller.h"
#include "engine/media/sound_manager.h"
#include "game/scene/scene_event_ids.h"
#include "game/scene/seat_plates.h"
#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/program_folder.h"

class CAppServices;

inline bool HasGeneratedProgram() {
    const DWORD a = GetFileAttributesA((BuiltProgramFolder() + "skins\\Common").c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

class TableApp : public SceneTestApp {
public:
    int standAlone = 0;
    int IsStandAloneMode() override { return standAlone; }
    // Set by LoadSeatPlates; null before.
    std::unique_ptr<CGameSeatPlates> plates;
    CGameSeatPlates* GetSeatPlates() override { return plates.get(); }
    // When set, the shell's own services list the voice folders.
    CAppServices* shellServices = nullptr;
    void LoadVoiceFolders(std::vector<std::string>* list0, std::vector<std::string>* list1) override;
};

// The variant scene with the layers of other helpers' Parts recorded.
class RecordingScene : public GameTableScene {
public:
    std::vector<std::pair<int, int>> enabled;  // control id, on
    std::vector<int> scheduled;                // scheduled events received
    std::vector<std::string> actions;          // button actions of other layers

    // The build's program folder in place of the test program's.
    int SelectResourceGroup(const char* group) override {
        GetResourceManager()->SetRootDir((BuiltProgramFolder() + "skins\\" + group + "\\").c_str());
        return 1;
    }
    int SelectSoundFolder(const char* name) override {
        GetCoreManager()->GetSoundManager()->SetSoundDir(
            (BuiltProgramFolder() + "sound\\" + name + "\\").c_str());
        return 1;
    }
    // Set before Enter: BASS as the game data's initialisation takes it.
    int keepBass = 0;
    // Without BASS, whatever bass.dll another test program puts beside this one.
    void InitGameData() override {
        GameTableScene::InitGameData();
        if (keepBass) return;
        if (m_bassModule) FreeLibrary(m_bassModule);
        m_bassModule = nullptr;
        g_bassSampleGetChannel = nullptr;
        g_bassChannelSetAttribute = nullptr;
        g_bassChannelPlay = nullptr;
        GetCoreManager()->GetSoundManager()->DisableBass();
    }
    // Set before Enter: the buttons switch their real controls and their
    // actions run, besides being recorded.
    bool realButtons = false;
    void EnableButtonControl(Control* control, int on) override {
        enabled.emplace_back(control ? control->GetId() : 0, on);
        if (realButtons) GameTableScene::EnableButtonControl(control, on);
    }
    int OnScheduledEvent(EngineCommand command) override {
        scheduled.push_back(command.code);
        return 1;
    }
    void OnStartButton() override { actions.push_back("start"); }
    void OnPengButton() override {
        actions.push_back("peng");
        if (realButtons) GameTableScene::OnPengButton();
    }
    void OnGangButton() override { actions.push_back("gang"); }
    void OnChiButton() override { actions.push_back("chi"); }
    void OnHuButton() override { actions.push_back("hu"); }
    void OnPassButton() override { actions.push_back("pass"); }
    void RequestSeeHand() override { actions.push_back("seehand"); }
    void ToggleAutoPlay() override { actions.push_back("autoplay"); }
    int StartSortSweep() override {
        actions.push_back("sort");
        return 1;
    }

    // Protected state the tests read.
    int TimeoutCount() const { return m_timeoutCount; }
    void SetTimeoutCount(int n) { m_timeoutCount = n; }
    Entity* Panel() { return Sprite(m_volumePanelId); }
    Entity* SoundKnob() { return Sprite(m_soundKnobId); }
    Entity* MusicKnob() { return Sprite(m_musicKnobId); }
    Entity* Label() { return Sprite(m_volumeLabelId); }
    Entity* WaitSprite() { return Sprite(m_waitSpriteId); }
    Entity* NoteBoard() { return Sprite(m_noteBoardId); }
    Entity* Die(int i) { return Sprite(m_diceSpriteIds[i]); }
    const AnimationFrameList* DiceList(int i) const { return &m_diceFrames[i]; }
    uint32_t DiceSequence(int i) const { return m_diceEventIds[i]; }
    BUTTONFRAME* Bar(int which);  // 0 operation bar, 1 system bar
    Control* SystemButton(int i) { return GetCoreManager()->GetControl(m_systemButtonIds[i]); }
    int TileLayoutAt(int i) const { return m_tileLayout[i]; }
    int SystemBarIn() const { return m_systemBarIn; }
    Entity* SystemBarArrow() { return Sprite(m_arrowSpriteId); }
    void SetMusicSwitch(int on) { m_musicOn = on; }
    HMODULE BassModule() const { return m_bassModule; }
};

// Sound calls through the engine's seams.
struct SoundRecord {
    std::vector<std::string> files;  // sndPlaySound file names
    std::vector<std::string> mci;    // MCI command strings
};
SoundRecord& Sounds();

class TableTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the INI, attaches the scene and runs its first update (the
    // resource hook).
    void Load();
    // Load, then enters the game.
    void Enter();
    // New seat plates as the application makes them (the dialect from the
    // INI), with the scene's player count and the seats' names and voices.
    void LoadSeatPlates();

    // Advances the clock by ms in frame steps, ticking the host.
    void Run(uint32_t ms);
    // A control's event delivered with a mouse state.
    int Fire(int code, int x, int y, int dx = 0, int dy = 0, int controlId = 0);
    Entity* EntityOf(Control* control) { return control ? control->GetEntity() : nullptr; }
    // The pane closed and the scene deleted, as the application ends a
    // table; `scene` is not used after it.
    void DestroyTable();
    // The pane's clean-up and its window gone (the scene kept).
    void ClosePane();

    // Before Enter: the styles and the settings the INI holds.
    std::string iniText = "[SKIN]\r\nStyle0=Classic\r\nStyle1=Ocean\r\nStyle2=Sunset\r\nDefault=0\r\n";
    int small = 0;

    TableApp app;
    CGameProfile profile;
    ManualClock clock{1000};
    // Owned here, so that a test can delete it before the fixture goes.
    std::unique_ptr<RecordingScene> ownedScene{new RecordingScene};
    RecordingScene& scene = *ownedScene;
    std::unique_ptr<EngineTestHost> host;
};
