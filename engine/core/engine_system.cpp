/*
 * Runs EngineSystem's life cycle around its embedded CoreManager: Init adopts the mouse controller
 * and script interpreter, InitScreen and Resize build the back buffer, overlay and stretch
 * surfaces, and Cleanup tears everything down once. Draw renders into the back buffer, optionally
 * copies it to the overlay for debug drawing and stretches it to device size; output_ names the
 * surface holding the finished image, which Present copies out. changed_ gathers regions the host
 * must repaint until TakeChangedRects hands them over. PumpCommands drains the core's queue, and
 * the input handlers forward to the mouse controller while the engine is ready.
 */
#include "engine/core/engine_system.h"
#include "engine/entities/picture_entity.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/app_services.h"
#include "engine/core/engine_log.h"
#include "engine/ui/mouse_controller.h"
#include "engine/media/resource_manager.h"
#include "engine/core/script_interpreter.h"
#include "engine/render/blit.h"
#include "engine/render/render_layer.h"

namespace {

// A frame with more dirty rectangles hands its host one box around them all:
// each rectangle becomes a piece of the window's update region.
constexpr size_t kChangedRectLimit = 16;

}  // namespace

EngineSystem::EngineSystem() = default;

EngineSystem::~EngineSystem() {
    pendingDeletes_.clear();
    DestroyEngineSurface(&stretch_);
    ReleaseBuffers();
    // Deleted only after ReleaseBuffers has put the displaced pen back and destroyed the overlay,
    // so the pen is no longer selected into a DC here.
    if (overlayPen_) DeleteObject(overlayPen_);
    overlayPen_ = nullptr;
}

// Clearing the fixed-size flag makes the next InitScreen take the window size as the logical size.
int EngineSystem::Reset() {
    logicalWidth_ = logicalHeight_ = 0;
    deviceWidth_ = deviceHeight_ = 0;
    edgeScrollStep_ = kEdgeScrollStep;
    fixedLogicalSize_ = 0;
    return 0;
}

// Takes effect for InitScreen and Resize that follow: they keep this logical size, and Draw
// stretches it to the device size.
void EngineSystem::SetFixedLogicalSize(int width, int height) {
    fixedLogicalSize_ = 1;
    logicalWidth_ = width;
    logicalHeight_ = height;
}

void EngineSystem::Log(const char* text) {
    if (logSwitch_) WriteGameLog(text);
}

// --- start ----------------------------------------------------------------

void EngineSystem::Init() {
    Log("Lumbra系统初始化开始...");
    // Once per process: the blitters' fastest vector path on this processor.
    static const int blitLevel = [] {
        const BlitPathChoice choice = ChooseBlitPath();
        char text[160];
        BlitPathText(choice, text, sizeof text);
        WriteGameLogF("blit: vector path %s", text);
        return choice.level;
    }();
    (void)blitLevel;
    // core_ points at the embedded manager, so this engine's own EngineObject calls (cursor
    // setters, Release) go through it.
    SetCore(&coreManager_);

    MouseController* mouse = new MouseController;
    // The core keeps the mouse controller's control id; GetMouseController and the cursor setters
    // find it again through that id.
    coreManager_.SetMouseControlId(AdoptObject(mouse));

    CreateScriptInterpreter();
    SetAnimInterval(kEngineAnimInterval);
    coreManager_.GetRenderer()->SetBackgroundMode(4);
    // Items find their pictures by id through the resource manager (or the picture seam).
    coreManager_.GetRenderer()->SetImageLookup(
        ImageLookup{[](int pictureId, void*) { return LookupPicture(pictureId); }, nullptr});
    pendingDeletes_.clear();
    InitDefaultFont();
    ResourceManager::GetInstance()->AddRef();
    // Records the AddRef so Cleanup calls ReleaseAll only once.
    resourceRef_ = 1;
    showFrameTime_ = 0;
}

int EngineSystem::AdoptObject(EngineObject* object) {
    // Registration and SetCore come before the control is made, so OnRegister, called last, sees
    // both its core and its control id.
    coreManager_.RegisterObject(object);
    object->SetCore(&coreManager_);
    Control* control = coreManager_.NewControl();
    control->SetOwner(object);
    object->SetOwnControlId(control->GetId());
    object->OnRegister();
    return control->GetId();
}

int EngineSystem::CreateScriptInterpreter() {
    ScriptInterpreter* interpreter = NewScriptInterpreter();
    // Without an interpreter nothing is adopted or published and the builtins stay off.
    if (!interpreter) return 0;
    interpreter->SetEngine(this);
    AdoptObject(interpreter);
    // Published through the resource manager, which GetScriptInterpreter reads back.
    ResourceManager::GetInstance()->SetScriptInterpreter(interpreter);
    interpreter->EnableCreateBuiltins();
    interpreter->EnableEntityBuiltins();
    interpreter->EnableResourceBuiltins();
    return 1;
}

MouseController* EngineSystem::GetMouseController() {
    Control* control = coreManager_.GetControl(coreManager_.GetMouseControlId());
    return control ? dynamic_cast<MouseController*>(control->GetOwner()) : nullptr;
}

ScriptInterpreter* EngineSystem::GetScriptInterpreter() {
    return ResourceManager::GetInstance()->GetScriptInterpreter();
}

ResourceManager* EngineSystem::GetResourceManager() { return ResourceManager::GetInstance(); }

void EngineSystem::SetAnimInterval(uint32_t ms) {
    animInterval_ = ms;
    coreManager_.SetAnimInterval(ms);
}

// --- surfaces -------------------------------------------------------------

void EngineSystem::InitScreen(HDC target, int width, int height) {
    // Does nothing after Cleanup.
    if (cleanedUp_) return;
    Log("Lumbra初始化屏幕...");
    deviceWidth_ = width;
    deviceHeight_ = height;
    // Example: a 1280x960 window without a fixed size gives 1280x960 buffers and no stretch; with
    // a fixed 640x480 the buffers are 640x480 and only the stretch surface is 1280x960.
    if (!fixedLogicalSize_) {
        logicalWidth_ = width;
        logicalHeight_ = height;
    } else if (logicalWidth_ == 0 || logicalHeight_ == 0) {
        Log("警告，0值初始化逻辑屏幕!");
    }
    coreManager_.GetRenderer()->AttachScreen(target, logicalWidth_, logicalHeight_);
    CreateBuffers(target, logicalWidth_, logicalHeight_);
    CreateStretchSurface(target, width, height);
    // ready_ gates Draw, Present and input forwarding.
    ready_ = 1;
    Log("Lumbra图形引擎初始化完毕...!");
}

void EngineSystem::CreateBuffers(HDC target, int width, int height) {
    CreateEngineSurface(&backBuffer_, target, width, height);

    // When surfaces are remade, the overlay's original pen goes back into the old DC before
    // CreateEngineSurface replaces it.
    if (overlay_.dc && displacedPen_) SelectObject(overlay_.dc, displacedPen_);
    displacedPen_ = nullptr;
    // One pen for the engine's lifetime, created on first use and reused by every remade overlay.
    if (!overlayPen_) overlayPen_ = CreatePen(PS_SOLID, 1, kOverlayPenColor);
    CreateEngineSurface(&overlay_, target, width, height);
    if (overlay_.dc) {
        SetBkMode(overlay_.dc, TRANSPARENT);
        SetTextColor(overlay_.dc, RGB(255, 0, 0));
        // The pen it displaces is kept so it can be restored before the overlay is destroyed or
        // remade.
        displacedPen_ = SelectObject(overlay_.dc, overlayPen_);
    }

    RECT screen = GetScreenRect();
    // The whole screen is invalidated and rendered at once so the new back buffer holds a full
    // frame; output switches to it only when Render returns a non-negative result.
    coreManager_.GetRenderer()->InvalidateRect(screen);
    if (backBuffer_.dc && coreManager_.Render(backBuffer_.dc) >= 0) output_ = Output::BackBuffer;
    MarkScreenChanged();
}

void EngineSystem::CreateStretchSurface(HDC target, int width, int height) {
    // The device size is recorded even without a target DC, so ScalePoint and Present use the new
    // size.
    deviceWidth_ = width;
    deviceHeight_ = height;
    if (!target) return;
    CreateEngineSurface(&stretch_, target, width, height);
    if (stretch_.dc) {
        SetStretchBltMode(stretch_.dc, HALFTONE);
        SetBrushOrgEx(stretch_.dc, 0, 0, nullptr);
    }
}

void EngineSystem::ReleaseBuffers() {
    // Output drops to None first so OutputDc never hands out a destroyed DC; a stretch output
    // stays, since that surface is not released here.
    if (output_ == Output::BackBuffer || output_ == Output::Overlay) output_ = Output::None;
    DestroyEngineSurface(&backBuffer_);
    if (overlay_.dc && displacedPen_) SelectObject(overlay_.dc, displacedPen_);
    displacedPen_ = nullptr;
    DestroyEngineSurface(&overlay_);
}

void EngineSystem::Resize(HDC target, int width, int height) {
    // A minimised window reports 0 x 0; keep the surfaces as they are.
    if (width <= 0 || height <= 0 || cleanedUp_) return;
    // The stretch surface is about to be remade, so output points back at the back buffer (or
    // nothing) until the next Draw.
    if (output_ == Output::Stretch) output_ = backBuffer_.dc ? Output::BackBuffer : Output::None;
    CreateStretchSurface(target, width, height);
    MarkScreenChanged();
    // With a fixed logical size the buffers keep their size and only the stretch surface follows
    // the window.
    if (!fixedLogicalSize_) {
        logicalWidth_ = width;
        logicalHeight_ = height;
        CreateBuffers(target, width, height);
    }
}

HDC EngineSystem::OutputDc() const {
    switch (output_) {
        case Output::BackBuffer:
            return backBuffer_.dc;
        case Output::Overlay:
            return overlay_.dc;
        case Output::Stretch:
            return stretch_.dc;
        default:
            return nullptr;
    }
}

// --- frame ----------------------------------------------------------------

void EngineSystem::Draw() {
    // Skipped before InitScreen, after Cleanup and while the main window is hidden; a failed
    // Render leaves output_ and changed_ as they were.
    if (!ready_ || cleanedUp_ || !backBuffer_.dc) return;
    AppServices* services = GetAppServices();
    if (services && !services->IsMainWindowVisible()) return;
    if (coreManager_.Render(backBuffer_.dc) < 0) return;
    output_ = Output::BackBuffer;
    // Overlay drawing and stretching produce the whole image anew, so the dirty rectangles, which
    // are in logical coordinates, would not match what changed; for example, 640x480 logical on a
    // 1280x960 device marks the whole screen each frame.
    const bool wholeScreen =
        showFrameTime_ || showDirtyRects_ || logicalWidth_ != deviceWidth_ || logicalHeight_ != deviceHeight_;
    if (wholeScreen) {
        MarkScreenChanged();
    } else {
        const RECT screen = GetScreenRect();
        for (const RECT& r : coreManager_.GetRenderer()->GetDirtyRects()) {
            RECT cut;
            // Merged as the frame's dirty rectangles are: one waiting that holds
            // it (the whole screen, say) is enough, and it replaces one it holds.
            if (::IntersectRect(&cut, &r, &screen)) MergeDirtyRect(&changed_, cut);
        }
        if (changed_.size() > kChangedRectLimit) {
            RECT all = {};
            // UnionRect treats the zeroed start rectangle as empty, so the result is just the
            // bounding box of the stored rectangles.
            for (const RECT& r : changed_) ::UnionRect(&all, &all, &r);
            changed_.assign(1, all);
        }
    }

    if ((showFrameTime_ || showDirtyRects_) && overlay_.dc) {
        // The overlay starts as a copy of the back buffer, so debug drawing never touches the
        // scene image itself.
        BitBlt(overlay_.dc, 0, 0, logicalWidth_, logicalHeight_, backBuffer_.dc, 0, 0, SRCCOPY);
        OnDrawOverlay();
        if (showFrameTime_) {
            char text[32];
            int n = std::snprintf(text, sizeof text, "FCT:%d", averageFrameTime_);
            // snprintf returns the untruncated length; the count is clamped to what text holds.
            if (n > 0) TextOutA(overlay_.dc, 0, 0, text, n < 32 ? n : 31);
        }
        if (showDirtyRects_) {
            // Outlined with overlayPen_, selected into the overlay in CreateBuffers.
            for (const RECT& r : coreManager_.GetRenderer()->GetDirtyRects()) {
                MoveToEx(overlay_.dc, r.left, r.top, nullptr);
                LineTo(overlay_.dc, r.right, r.top);
                LineTo(overlay_.dc, r.right, r.bottom);
                LineTo(overlay_.dc, r.left, r.bottom);
                LineTo(overlay_.dc, r.left, r.top);
            }
        }
        output_ = Output::Overlay;
    }

    // The source is whichever surface now holds the frame: the overlay when debug drawing ran,
    // else the back buffer.
    if ((logicalWidth_ != deviceWidth_ || logicalHeight_ != deviceHeight_) && stretch_.dc) {
        StretchBlt(stretch_.dc, 0, 0, deviceWidth_, deviceHeight_, OutputDc(), 0, 0, logicalWidth_,
                   logicalHeight_, SRCCOPY);
        output_ = Output::Stretch;
    }
}

// Replaces any waiting rectangles with one covering the device screen.
void EngineSystem::MarkScreenChanged() { changed_.assign(1, GetScreenRect()); }

std::vector<RECT> EngineSystem::TakeChangedRects() {
    std::vector<RECT> taken;
    // Swapping leaves changed_ empty, so a second call with no new frame returns nothing.
    taken.swap(changed_);
    return taken;
}

// Copies the surface output_ names at device size; returns 0 in every case.
int EngineSystem::Present(HDC target) {
    HDC source = OutputDc();
    if (!ready_ || cleanedUp_ || !source || !target) return 0;
    BitBlt(target, 0, 0, deviceWidth_, deviceHeight_, source, 0, 0, SRCCOPY);
    return 0;
}

int EngineSystem::TakeRedrawFlag() {
    SceneRenderer* renderer = coreManager_.GetRenderer();
    // Reads and clears the flag in one step, so each redraw request is reported once.
    if (!renderer->GetRedrawFlag()) return 0;
    renderer->SetRedrawFlag(0);
    return 1;
}

// --- commands -------------------------------------------------------------

// OnBuiltinCommand: builtin_commands.cpp.

void EngineSystem::PumpCommands() {
    if (cleanedUp_) return;
    // Pops until the core returns a command with code 0.
    for (EngineCommand command = coreManager_.PopCommand(); command.code != 0;
         command = coreManager_.PopCommand()) {
        if (command.target != 0) {
            // Delivered at once; the delivery frees the data by the rule.
            coreManager_.DispatchCommand(&command, 0);
            continue;
        }
        // Codes 31 to 96 go to OnBuiltinCommand and all other codes to OnEvent; a zero result
        // means the handler kept the data.
        int result = command.code >= kFirstBuiltinCommand && command.code <= kLastBuiltinCommand
                         ? OnBuiltinCommand(command)
                         : OnEvent(command);
        if (result != 0) FreeCommandData(command.data);
    }
    // Music is polled once per pump, after the queue is drained, even when no command came.
    coreManager_.GetSoundManager()->PollMusic();
}

// --- clean-up -------------------------------------------------------------

void EngineSystem::Cleanup() {
    // Runs once; SaveSettings comes first, while the core and resources still exist.
    if (cleanedUp_) return;
    SaveSettings();
    if (AppServices* services = GetAppServices())
        if (TableHostPane* pane = services->GetTableView()) pane->KillTimers();
    // The core is cleared before the resource manager releases everything.
    coreManager_.Clear();
    if (resourceRef_) ResourceManager::GetInstance()->ReleaseAll();
    resourceRef_ = 0;
    ReleaseBuffers();
    // Nothing reaches the engine after this: a late paint or input finds it
    // not ready and no output surface.
    ready_ = 0;
    output_ = Output::None;
    cleanedUp_ = 1;
    Log("Lumbra系统清理完毕...!");
}

// --- input ----------------------------------------------------------------

void EngineSystem::ScalePoint(int* x, int* y) const {
    // Maps device to logical coordinates with a 64-bit intermediate: logical 640, device 1280, x
    // 1000 gives 640*1000/1280 = 500. A zero device size leaves the point unchanged.
    if (logicalWidth_ != deviceWidth_ && deviceWidth_ != 0)
        *x = static_cast<int>(static_cast<int64_t>(logicalWidth_) * *x / deviceWidth_);
    if (logicalHeight_ != deviceHeight_ && deviceHeight_ != 0)
        *y = static_cast<int>(static_cast<int64_t>(logicalHeight_) * *y / deviceHeight_);
}

MouseController* EngineSystem::InputTarget() {
    return ready_ && !cleanedUp_ ? GetMouseController() : nullptr;
}

// Each input handler below drops the event while InputTarget is null, that is before InitScreen or
// after Cleanup.
void EngineSystem::OnMouseLeave() {
    if (MouseController* mouse = InputTarget()) mouse->OnMouseLeave();
}

void EngineSystem::OnMouseMove(UINT flags, int x, int y) {
    ScalePoint(&x, &y);
    if (MouseController* mouse = InputTarget()) mouse->OnMouseMove(x, y, flags);
}

void EngineSystem::OnMouseWheel(UINT flags, int delta, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnMouseWheel(x, y, delta, flags);
}

void EngineSystem::OnMButtonUp(UINT flags, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnMButtonUp(x, y, flags);
}

void EngineSystem::OnMButtonDown(UINT flags, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnMButtonDown(x, y, flags);
}

void EngineSystem::OnLButtonUp(UINT flags, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnLButtonUp(x, y, flags);
}

void EngineSystem::OnLButtonDown(UINT flags, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnLButtonDown(x, y, flags);
}

void EngineSystem::OnRButtonUp(UINT flags, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnRButtonUp(x, y, flags);
}

void EngineSystem::OnRButtonDown(UINT flags, int x, int y) {
    if (MouseController* mouse = InputTarget()) mouse->OnRButtonDown(x, y, flags);
}

void EngineSystem::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (MouseController* mouse = InputTarget()) mouse->OnKeyDown(key, repeat, flags);
}

void EngineSystem::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (MouseController* mouse = InputTarget()) mouse->OnKeyUp(key, repeat, flags);
}

// The timer id is passed unchanged to the controller's OnTick.
void EngineSystem::OnHoverTick(UINT_PTR timerId) {
    if (MouseController* mouse = InputTarget()) mouse->OnTick(timerId);
}
