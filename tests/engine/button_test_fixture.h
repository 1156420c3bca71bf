// A scene in a manual-tick engine host for the button tests: the scene
// records the untargeted commands it receives; buttons and frames are made
// the engine's way or the table game's way (InitPlain).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/ui/advanced_button.h"
#include "engine/ui/button_frame.h"
#include "engine/engine.h"
#include "tests/engine/engine_test_util.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

class RecordingScene : public EngineSystem {
public:
    int OnEvent(EngineCommand command) override {
        events.push_back(command.code);
        return 1;
    }
    std::vector<int> events;
};

// Freed memory of these objects is filled with 0xDD and never handed back,
// so any use after free reads poison (a pointer field then faults).
template <typename Base>
class Poisoned : public Base {
public:
    template <typename... Args>
    explicit Poisoned(int* destroyed, Args... args) : Base(args...), destroyed_(destroyed) {}
    ~Poisoned() override { ++*destroyed_; }
    static void* operator new(size_t size) { return std::malloc(size); }
    static void operator delete(void* p, size_t size) { std::memset(p, 0xDD, size); }

private:
    int* destroyed_;
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.tableView = &host;
        scene.GetCoreManager()->SetClock(&clock);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(host.Attach(&scene));
        host.FirstUpdate();
        host.EnterGame();
        core = scene.GetCoreManager();
        mouse = scene.GetMouseController();
        ASSERT_NE(mouse, nullptr);
        liveAtStart = CommandDataLiveCount();
        Frame();
    }
    void TearDown() override { core->SetClock(nullptr); }

    // The table game's way: registered, own control, OnRegister, InitPlain.
    template <typename Button>
    Button* Plain(Button* button, int code, int x, int y, int w, int h) {
        scene.AdoptObject(button);
        button->InitPlain(code, x, y, w, h, 1);
        return button;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(40);
            host.Tick();
        }
    }
    void Pump() { scene.PumpCommands(); }
    static double Alpha(const AdvancedButton* b) { return b->GetPlane()->GetAlpha(); }
    static uint32_t Low(const AdvancedButton* b) { return b->GetState() & 0xff; }

    FakeAppServices services;
    ManualClock clock{1000};
    RecordingScene scene;
    EngineTestHost host{320, 240};
    CoreManager* core = nullptr;
    MouseController* mouse = nullptr;
    long liveAtStart = 0;
};
