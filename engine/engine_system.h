// EngineSystem: the facade a game scene derives from. A host window drives it
// (attach, screen, tick, paint, size, input, destroy); it embeds the core
// manager, keeps the back buffer, the debug overlay and the stretch surface,
// gates frames to the animation interval and pumps the command queue.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/core_manager.h"
#include "engine/core_object.h"
#include "engine/engine_surface.h"

class MouseController;
class ResourceManager;
class ScriptInterpreter;
struct MessageBoxSpec;

constexpr uint32_t kEngineAnimInterval = 30;
constexpr int kEdgeScrollStep = 5;
constexpr COLORREF kOverlayPenColor = RGB(0x27, 0xFE, 0x2D);
// Built-in command codes addressed to the engine system.
constexpr int kFirstBuiltinCommand = 31;
constexpr int kLastBuiltinCommand = 96;

class EngineSystem : public EngineObject {
public:
    EngineSystem();
    ~EngineSystem() override;

    // --- hooks, in table order ---
    virtual int CanAttach() { return 1; }
    virtual int Reset();
    virtual void OnAttach() {}
    virtual void OnScreenReady() {}
    virtual void LoadResources() {}
    virtual void InitGameData() {}
    virtual void OnGameStart() {}
    virtual void OnTimer(UINT_PTR timerId) { (void)timerId; }
    // Non-zero asks the pump to free the command's data.
    virtual int OnEvent(EngineCommand command) { (void)command; return 1; }
    virtual void SaveSettings() {}
    virtual void Relayout() {}
    virtual void OnFrame() {}
    virtual void ReservedHook(int, int) {}
    virtual void InitDefaultFont();
    virtual void BuildMessageBox(MessageBoxSpec* spec) { (void)spec; }
    virtual int OnConsoleCommand(const char* text) { (void)text; return 0; }
    virtual void OnMouseLeave();
    virtual void OnMouseEnter() {}
    virtual void Resize(HDC target, int width, int height);
    virtual void OnDrawOverlay() {}
    virtual void OnHiddenCommand() {}
    virtual int OnCustomCommand(void* data) { (void)data; return 0; }
    virtual int OnCustomSignal() { return 0; }
    virtual int CreateScriptInterpreter();
    virtual int TakeRedrawFlag();
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnMouseWheel(UINT flags, int delta, int x, int y);
    virtual void OnMButtonUp(UINT flags, int x, int y);
    virtual void OnMButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnHoverTick(UINT_PTR timerId);
    // Untargeted codes 31..96; non-zero asks the pump to free the data.
    virtual int OnBuiltinCommand(EngineCommand command);

    // --- operations ---
    void Init();
    void InitScreen(HDC target, int width, int height);
    int IsFrameDue() { return coreManager_.IsFrameDue(); }
    void Draw();
    int Present(HDC target);
    void PumpCommands();
    void Cleanup();
    // Writes the text as it stands while the log switch is on.
    void Log(const char* text);

    MouseController* GetMouseController();
    ScriptInterpreter* GetScriptInterpreter();
    RECT GetScreenRect() const { return {0, 0, deviceWidth_, deviceHeight_}; }
    void SetAnimInterval(uint32_t ms);
    uint32_t GetAnimInterval() const { return animInterval_; }
    SceneRenderer* GetRenderer() { return coreManager_.GetRenderer(); }
    ResourceManager* GetResourceManager();
    CoreManager* GetCoreManager() { return &coreManager_; }

    // State the host and the debug console read and write.
    int IsReady() const { return ready_; }
    int IsCleanedUp() const { return cleanedUp_; }
    int GetLogicalWidth() const { return logicalWidth_; }
    int GetLogicalHeight() const { return logicalHeight_; }
    int GetDeviceWidth() const { return deviceWidth_; }
    int GetDeviceHeight() const { return deviceHeight_; }
    void SetFixedLogicalSize(int width, int height);
    void SetWindowOrigin(int x, int y) { windowX_ = x; windowY_ = y; }
    POINT GetWindowOrigin() const { return {windowX_, windowY_}; }
    void SetAverageFrameTime(int ms) { averageFrameTime_ = ms; }
    int GetAverageFrameTime() const { return averageFrameTime_; }
    int GetEdgeScrollStep() const { return edgeScrollStep_; }
    void SetShowFrameTime(int on) { showFrameTime_ = on; }
    void SetShowDirtyRects(int on) { showDirtyRects_ = on; }
    void SetLogSwitch(int on) { logSwitch_ = on; }

    // The surfaces (read-back for tests and screenshots).
    const EngineSurface& GetBackBuffer() const { return backBuffer_; }
    const EngineSurface& GetOverlay() const { return overlay_; }
    const EngineSurface& GetStretchSurface() const { return stretch_; }
    enum class Output { None, BackBuffer, Overlay, Stretch };
    Output GetOutput() const { return output_; }

protected:
    std::vector<uint32_t> pendingDeletes_;

private:
    void CreateBuffers(HDC target, int width, int height);
    void CreateStretchSurface(HDC target, int width, int height);
    void ReleaseBuffers();
    HDC OutputDc() const;
    // The mouse controller while input may reach it (ready, not cleaned up).
    MouseController* InputTarget();
    void ScalePoint(int* x, int* y) const;

    int edgeScrollStep_ = 0;
    int fixedLogicalSize_ = 0;
    int logicalWidth_ = 0;
    int logicalHeight_ = 0;
    int deviceWidth_ = 0;
    int deviceHeight_ = 0;
    int windowX_ = 0;
    int windowY_ = 0;
    int averageFrameTime_ = 0;
    CoreManager coreManager_;
    EngineSurface backBuffer_;
    EngineSurface overlay_;
    HPEN overlayPen_ = nullptr;
    HGDIOBJ displacedPen_ = nullptr;
    EngineSurface stretch_;
    Output output_ = Output::None;
    uint32_t animInterval_ = 0;
    int showFrameTime_ = 0;
    int ready_ = 0;
    int logSwitch_ = 0;
    int showDirtyRects_ = 0;
    int cleanedUp_ = 0;
    int resourceRef_ = 0;
};
