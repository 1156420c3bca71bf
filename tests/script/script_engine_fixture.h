// A real engine with the real interpreter for run-time and built-in tests:
// an attached engine on a manual clock, its interpreter extended with the
// test function 输出 (through the hook for derived interpreters), the texts
// the interpreter reported (engine command 88) and one picture by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine_system.h"
#include "script/script_run_time.h"
#include "tests/engine/picture_test_images.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

// 输出 records its parameters joined with ',' and clears them.
class RecordingInterpreter : public ScriptRunTime {
public:
    int CallUserFunction(ScriptContext* context) override;
    std::vector<std::string> output;
};

// Records the error texts of command 88 instead of showing them.
class ReportingEngine : public EngineSystem {
public:
    int OnBuiltinCommand(EngineCommand command) override;
    std::vector<std::string> reports;
};

class ScriptEngineFixture {
public:
    static constexpr int kViewWidth = 320;
    static constexpr int kViewHeight = 240;
    static constexpr uint32_t kStartMs = 1000;
    // A picture of 4 frames of 32 x 20, registered as "球".
    static constexpr int kPictureFrames = 4;
    static constexpr int kPictureHeight = 20;

    enum class Screen { None, Window };
    // Without a window the engine is initialised but has no screen (enough
    // for scripts that make no entities).
    explicit ScriptEngineFixture(Screen screen = Screen::None);
    ~ScriptEngineFixture();

    RecordingInterpreter* interpreter() const { return interpreter_; }
    CoreManager* core() { return engine.GetCoreManager(); }
    // Pumps the engine's queue and returns the reported texts so far.
    const std::vector<std::string>& Reports();
    // Advances the clock and runs the due animation requests (a frame).
    void Frame(uint32_t ms);
    int PictureId() const { return pictureId_; }

    FakePictures pictures;
    FakeAppServices services;
    ManualClock clock{kStartMs};
    ReportingEngine engine;
    std::unique_ptr<EngineTestHost> host;

private:
    RecordingInterpreter* interpreter_ = nullptr;
    int pictureId_ = 0;
};

// The run time's message of a call error, built from its format.
std::string CallErrorText(int code, const std::string& script, const std::string& function);
