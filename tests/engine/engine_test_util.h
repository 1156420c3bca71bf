// Helpers shared by the engine's tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core_object.h"
#include "engine/core/engine_log.h"

// Collects the engine's log lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    static std::vector<std::string>& Lines();
    int Count(const std::string& text) const;
};

// An owner object that records the commands it receives and answers with a
// set result; counts its destruction.
class RecordingOwner : public EngineObject {
public:
    explicit RecordingOwner(int result = 1, int* destroyed = nullptr)
        : result_(result), destroyed_(destroyed) {}
    ~RecordingOwner() override {
        if (destroyed_) ++*destroyed_;
    }
    int OnCommand(EngineCommand* command) override {
        codes.push_back(command->code);
        lastData = command->data;
        const int result = result_;  // the hook may delete this object
        if (onCommand) onCommand(this, command);
        return result;
    }
    void SetResult(int result) { result_ = result; }

    std::vector<int> codes;
    void* lastData = nullptr;
    // Runs inside OnCommand (may delete the object: touch nothing after).
    void (*onCommand)(RecordingOwner*, EngineCommand*) = nullptr;

private:
    int result_;
    int* destroyed_;
};
