// EngineSystem: the facade a game scene derives from. A host window drives it
// (attach, screen, tick, paint, size, input, destroy); it embeds the core
// manager, keeps the back buffer, the debug overlay and the stretch surface,
// gates frames to the animation interval and pumps the command queue.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/core/core_manager.h"
#include "engine/core/core_object.h"
#include "engine/render/engine_surface.h"

class MouseController;
struct AnimationFrameList;
struct MouseState;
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
    virtual int OnEvent(EngineCommand command) {
        (void)command;
        return 1;
    }
    virtual void SaveSettings() {}
    virtual void Relayout() {}
    virtual void OnFrame() {}
    virtual void ReservedHook(int, int) {}
    virtual void InitDefaultFont();
    virtual void BuildMessageBox(MessageBoxSpec* spec);
    virtual int OnConsoleCommand(const char* text);
    virtual void OnMouseLeave();
    virtual void OnMouseEnter() {}
    virtual void Resize(HDC target, int width, int height);
    virtual void OnDrawOverlay() {}
    virtual void OnHiddenCommand() {}
    virtual int OnCustomCommand(void* data) {
        (void)data;
        return 0;
    }
    virtual int OnCustomSignal() { return 0; }
    virtual int CreateScriptInterpreter();
    // Registers the object with the core and gives it an own control (its
    // owner), then OnRegister; returns the control's id.
    int AdoptObject(EngineObject* object);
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
    // The parts of the output that changed since the host last took them, in
    // device coordinates, for the host to repaint: a drawn frame's dirty
    // rectangles, or the whole screen after new surfaces, a debug overlay or
    // a stretch. Empty when nothing changed: the window keeps what it shows.
    std::vector<RECT> TakeChangedRects();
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

    // Animation builders (animation_request_builders.cpp): the new request
    // id, 0 when nothing was added. An interval <= 0 means the default.
    uint32_t AnimateMoveEx(Entity* entity, uint32_t sequenceId, int targetX, int targetY, int speed,
                           int speedLimit, int acceleration, double growth, int interval, EngineCommand end,
                           int deleteWhenDone);
    uint32_t AnimateMove(Entity* entity, uint32_t sequenceId, int targetX, int targetY, int speed,
                         int interval, EngineCommand end);
    uint32_t AnimateDelay(int delayMs, EngineCommand end, uint32_t sequenceId);
    uint32_t AnimateNotify(int interval, EngineCommand end, uint32_t sequenceId);
    uint32_t AnimateFrames(Entity* entity, int mode, int count, int startFrame, uint32_t sequenceId,
                           EngineCommand end);
    uint32_t AnimateDelete(Entity* entity, uint32_t sequenceId, EngineCommand end);
    uint32_t AnimateShow(Entity* entity, int show, uint32_t sequenceId, int interval, int endCode,
                         void* endData, int deleteWhenDone);
    uint32_t AnimateFade(Entity* entity, double step, double targetAlpha, uint32_t sequenceId, int interval,
                         EngineCommand end, int deleteWhenDone);
    uint32_t AnimateStepSize(Entity* entity, int startWidth, int startHeight, int targetWidth,
                             int targetHeight, int widthStep, int heightStep, uint32_t sequenceId,
                             int interval, EngineCommand end);
    uint32_t ApplyRequest(uint32_t entityId, const AnimParams& params, AnimCallback callback,
                          uint32_t sequenceId, int32_t flags, int32_t pauseCode, int32_t level);
    struct RequestRecord {
        uint32_t entityId;
        AnimParams params;
        AnimCallback callback;
        uint32_t sequenceId;
        int32_t flags;
        int32_t pauseCode;
        int32_t level;
    };
    uint32_t ApplyRequestInSequence(const RequestRecord& record);
    void StopEntityAnimations(uint32_t entityId, int level, int mode);
    int PauseRequest(uint32_t requestId, int code);
    uint32_t NextEventId() { return coreManager_.NextEventId(); }
    int IsSequenceBusy(uint32_t sequenceId) const { return coreManager_.IsSequenceBusy(sequenceId); }

    // Helpers (engine_helpers.cpp). Created entities start hidden, z 1, on
    // the named layer; null when the entity could not be made or placed.
    Entity* CreateSprite(int layer, int x, int y, int pictureId, int sourceX, int sourceY, int width,
                         int height, const char* name, COLORREF backColor);
    Entity* CreateSpriteEx(int layer, int x, int y, int pictureId, int sourceX, int sourceY, int width,
                           int height, int ignored, const char* name, COLORREF backColor);
    Entity* CreateAnimation(int layer, int x, int y, AnimationFrameList* list, const char* name);
    Entity* FindEntity(uint32_t id) { return coreManager_.FindEntity(id); }
    Control* CreateControl(uint32_t entityId, uint32_t bindingFlags) {
        return coreManager_.CreateControl(entityId, bindingFlags);
    }
    Control* NewControl() { return coreManager_.NewControl(); }
    int BindControl(Control* control, Entity* entity, uint32_t bindingFlags) {
        return coreManager_.BindControl(control, entity, bindingFlags);
    }
    int UnbindControl(int controlId) { return coreManager_.UnbindControl(controlId); }
    int LinkEntityById(uint32_t parentId, uint32_t childId, uint32_t flags) {
        return coreManager_.LinkChildById(parentId, childId, flags);
    }
    int LinkEntity(Entity* parent, Entity* child, uint32_t flags) {
        return coreManager_.LinkChild(parent, child, flags);
    }
    int SetControlEvent(Control* control, int slot, int code);
    int SetControlEventOffset(Control* control, int slot, int base);
    int SendCommand(int code, void* data, int target, int mode) {
        return coreManager_.SendCommand(target, code, data, mode);
    }
    int DispatchCommand(const EngineCommand* command, int mode) {
        return command ? coreManager_.DispatchCommand(command, mode) : 0;
    }
    void SetMouseEvent(int slot, int code, void* data);
    void SetHoverTime(int ms);
    // Null without a mouse controller.
    const MouseState* GetMouseState();
    POINT GetMousePos();
    void BT_SetBackColor(Control* control, COLORREF color);
    struct FrameRect {
        int pictureId;
        int sourceX, sourceY;
        int width, height;
        const void* pixels;
    };
    FrameRect GetImageFrame(int pictureId, int frameIndex);
    FrameRect GetImageFrameByName(const char* name, int frameIndex);
    void ShowEntity(Entity* entity, int show);
    int MoveEntity(Entity* entity, int x, int y);
    int MoveEntityById(uint32_t id, int x, int y);
    int MoveEntityBy(Entity* entity, int dx, int dy);
    int IsMouseOver(Entity* entity);
    void ShowControl(Control* control, int show);
    int MoveControl(Control* control, int x, int y);
    void QueueEntityDelete(uint32_t id) { pendingDeletes_.push_back(id); }
    void FlushDeletes();

    // Particles, pictures, resources and the view (engine_helpers.cpp).
    // An emitter of kind ENTITY_PARTICLES at (x, y), width x height, its
    // bitmap cut from the picture; the callbacks only when both are given.
    Entity* CreateParticles(int layer, int x, int y, int pictureId, int sourceX, int sourceY, int width,
                            int height, int ignored, struct Particle* (*factory)(void* parameters),
                            int (*step)(struct Particle* particle, void* parameters), const char* name);
    // Starts the emitter and drives it with ActionParticles (builders file).
    uint32_t StartParticles(Entity* emitter, uint32_t sequenceId, int endCode, void* endData, int32_t flags);
    // Registers the picture (name null: the path's title) unless the name is taken.
    void LoadImageFile(const char* path, const char* name, int ignored, int relative);
    // Registers the picture and turns its key colour into transparency; the id.
    int LoadKeyedImage(const char* path, int loadNow, const char* name, COLORREF key, int relative);
    // Copies the picture's record; 0 when the id is unknown.
    int GetImageInfo(struct EngineImage* buffer, int pictureId);
    void* NewMemRes(int size, void (*release)(void* block), int flag);
    // The resource root: program folder + folder + "\".
    void SetResourceDir(const char* folder);
    // Removes ids[start] .. ids[end - 1] that are not 0.
    void ReleaseResources(const int* ids, int start, int end);
    struct BackgroundSpec {
        int pictureId;
        int sourceX, sourceY;
        int width, height;
    };
    int SetBackgroundImage(const BackgroundSpec& spec);
    void RefreshBackground();
    void InvalidateAll();
    void SetFullRedraw(int on);
    void ScrollTo(int x, int y);
    void GetViewport(struct Viewport* out);
    int GetViewWidth();
    int GetViewHeight();
    int GetWorldWidth();
    int GetWorldHeight();

    // Buttons and button frames (engine_helpers_button.cpp): registered,
    // with an own control and this engine, initialised.
    // A one-shot button (a click deletes it) with its plane on layer 4.
    class AdvancedButton* CreateAdvancedButton(int code, int target, int x, int y, int width, int height,
                                               int shown);
    class BUTTONFRAME* CreateButtonFrame(int placeCount, struct FrameSkin* skin);
    // {no pieces, 0, 0, style}, a block of the resource manager.
    struct FrameSkin* NewFrameSkin(int style);

    // Planes and fonts (engine_helpers_plane.cpp). A plane starts
    // hidden, z 1, on the layer, with the shared text renderer attached
    // (its style not copied); null when it could not be made or placed.
    Entity* CreatePlane(int layer, int x, int y, int width, int height, COLORREF backColour,
                        const char* name);
    Entity* CreateBlankPlane(int layer, int x, int y, int width, int height, COLORREF backColour);
    // The plane writers: 999999 when drawn, 0 for a missing plane (logged)
    // or a picture wholly outside it. A null renderer means the shared one.
    int WritePlane(uint32_t planeId, int x, int y, const char* text, class RichTextRenderer* renderer);
    // The picture's source rectangle scaled to width x height (0: the source
    // size) centred at (x, y).
    int DrawPlane(uint32_t planeId, int x, int y, int width, int height, int pictureId, int sourceX,
                  int sourceY, int sourceWidth, int sourceHeight, int ignored, double angle, double alpha,
                  COLORREF backColour, int ignored2);
    // The same with (x, y) the top-left corner.
    int DrawPlaneAt(uint32_t planeId, int x, int y, int width, int height, int pictureId, int sourceX,
                    int sourceY, int sourceWidth, int sourceHeight, int ignored, double angle, double alpha,
                    COLORREF backColour, int ignored2);
    // The resource manager's text renderer.
    class RichTextRenderer* GetTextRenderer();
    void SetFont(int size, int weight, const char* face);
    void SetTextColour(COLORREF colour);
    int GetFontSize();

    // Built-in reactions, message box, floating text and debug console
    // (builtin_commands.cpp, engine_message_box.cpp, debug_console.cpp).
    // The floating text's plane id, 0 when no plane could be made.
    uint32_t ShowFloatText(const char* text, int flags, int duration, int x, int y, int width, int height,
                           int okCode, int cancelCode, int target);
    void EnableControlFeedback(Control* control, int on);
    void ResetFrameButtons(class BUTTONFRAME* frame);
    void ShowStatus();
    void ShowGameSet();
    int GetShowFrameTime() const { return showFrameTime_; }
    int GetShowDirtyRects() const { return showDirtyRects_; }
    int GetLogSwitch() const { return logSwitch_; }

    // State the host and the debug console read and write.
    int IsReady() const { return ready_; }
    int IsCleanedUp() const { return cleanedUp_; }
    int GetLogicalWidth() const { return logicalWidth_; }
    int GetLogicalHeight() const { return logicalHeight_; }
    int GetDeviceWidth() const { return deviceWidth_; }
    int GetDeviceHeight() const { return deviceHeight_; }
    void SetFixedLogicalSize(int width, int height);
    void SetWindowOrigin(int x, int y) {
        windowX_ = x;
        windowY_ = y;
    }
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
    void MarkScreenChanged();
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
    std::vector<RECT> changed_;  // what TakeChangedRects hands out next
    uint32_t animInterval_ = 0;
    int showFrameTime_ = 0;
    int ready_ = 0;
    int logSwitch_ = 0;
    int showDirtyRects_ = 0;
    int cleanedUp_ = 0;
    int resourceRef_ = 0;
};
