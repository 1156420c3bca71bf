// The debug console: slash commands that toggle the engine's debug displays,
// and its two status boxes.
#include <cstdio>
#include <cstring>

#include "engine/ui/engine_message_box.h"
#include "engine/core/engine_system.h"
#include "engine/core/file_utils.h"
#include "engine/media/resource_manager.h"
#include "engine/render/scene_renderer.h"
#include "engine/core/script_interpreter.h"

namespace {

// Both text buffers have this size. snprintf truncates anything longer, so a long status text can
// lose its last items.
constexpr size_t kStatusTextBytes = 2048;
constexpr int kStatusDuration = 1000;
constexpr int kStatusWidth = 100;
constexpr int kStatusHeight = 80;
// Each number is drawn in kStatusValueColour and then switched back to kStatusTextColour for the
// label that follows.
constexpr int kStatusValueColour = 255;
constexpr int kStatusTextColour = RGB(255, 255, 255);

// Each action needs both a table entry in kConsoleCommands and a case in OnConsoleCommand's
// switch.
enum ConsoleAction {
    CONSOLE_SHOW_SYSTEM,
    CONSOLE_LOG_ON,
    CONSOLE_LOG_OFF,
    CONSOLE_SHOW_FPS,
    CONSOLE_HIDE_FPS,
    CONSOLE_REDRAW_DIRTY,
    CONSOLE_REDRAW_FULL,
    CONSOLE_SHOW_DIRTY,
    CONSOLE_HIDE_DIRTY,
    CONSOLE_END_GAME,
    CONSOLE_SHOW_GAME_SET,
    CONSOLE_HIDDEN,
};

struct ConsoleCommand {
    const char* text;
    ConsoleAction action;
};

// Entries are compared with strcmp on the whole text, so case, inner spaces and trailing spaces
// must match exactly; "/showfps " with a trailing space matches nothing.
constexpr ConsoleCommand kConsoleCommands[] = {
    {"/showsystem", CONSOLE_SHOW_SYSTEM},
    {"/logon", CONSOLE_LOG_ON},
    {"/logoff", CONSOLE_LOG_OFF},
    {"/showfps", CONSOLE_SHOW_FPS},
    {"/hidefps", CONSOLE_HIDE_FPS},
    {"/invalidate need", CONSOLE_REDRAW_DIRTY},
    {"/invalidate fullscreen", CONSOLE_REDRAW_FULL},
    {"/show invalidatearea", CONSOLE_SHOW_DIRTY},
    {"/hide invalidatearea", CONSOLE_HIDE_DIRTY},
    {"/endgame", CONSOLE_END_GAME},
    {"/showgameset", CONSOLE_SHOW_GAME_SET},
    {"/dorvane", CONSOLE_HIDDEN},
};

}  // namespace

// Returns 1 for any known command, even when its action does nothing (for example /endgame with no
// main window). Returns 0 for null or unknown text.
int EngineSystem::OnConsoleCommand(const char* text) {
    if (!text) return 0;
    const ConsoleCommand* found = nullptr;
    // A linear scan in table order, where the first exact match wins.
    for (const ConsoleCommand& command : kConsoleCommands)
        if (std::strcmp(text, command.text) == 0) {
            found = &command;
            break;
        }
    if (!found) return 0;
    switch (found->action) {
        case CONSOLE_SHOW_SYSTEM:
            ShowStatus();
            break;
        case CONSOLE_LOG_ON:
            SetLogSwitch(1);
            break;
        case CONSOLE_LOG_OFF:
            SetLogSwitch(0);
            break;
        case CONSOLE_SHOW_FPS:
            SetShowFrameTime(1);
            break;
        case CONSOLE_HIDE_FPS:
            SetShowFrameTime(0);
            break;
        case CONSOLE_REDRAW_DIRTY:
            // Both /invalidate forms set the renderer's full-redraw switch directly, with 0 for
            // dirty areas only and 1 for the whole screen.
            GetRenderer()->SetFullRedraw(0);
            break;
        case CONSOLE_REDRAW_FULL:
            GetRenderer()->SetFullRedraw(1);
            break;
        case CONSOLE_SHOW_DIRTY:
            SetShowDirtyRects(1);
            break;
        case CONSOLE_HIDE_DIRTY:
            SetShowDirtyRects(0);
            break;
        case CONSOLE_END_GAME:
            // The quit is posted only when a main window handle exists. Otherwise the command is
            // still reported as handled.
            if (GetMainWindowHandle()) PostMainWindowQuit();
            break;
        case CONSOLE_SHOW_GAME_SET:
            ShowGameSet();
            break;
        case CONSOLE_HIDDEN:
            OnHiddenCommand();
            break;
    }
    return 1;
}

void EngineSystem::ShowStatus() {
    ResourceManager* resources = ResourceManager::GetInstance();
    ScriptInterpreter* interpreter = GetScriptInterpreter();
    // The order of these values must match the order of the eleven items in the format string
    // below.
    const int values[] = {
        static_cast<int>(coreManager_.GetEntityCount()),
        static_cast<int>(coreManager_.GetControlCount()),
        coreManager_.GetRequestCount(),
        resources->GetResourceCount(),
        resources->GetPaletteCount(),
        coreManager_.GetObjectCount(),
        resources->GetMemResTotal(),
        coreManager_.GetQueuedCommandCount(),
        resources->GetSampleCount(),
        interpreter ? interpreter->GetLoadedCount() : 0,
        interpreter ? interpreter->GetRunningCount() : 0,
    };
    const int r = kStatusValueColour, w = kStatusTextColour;
    char text[kStatusTextBytes];
    // Each item uses three arguments: the value colour, the value and the text colour. Eleven
    // items take 33 arguments in all.
    std::snprintf(text, sizeof text,
                  "<rightmargin=20;leftmargin=20> 实体：<color=%d>%d<color=%d;break> "
                  "控件：<color=%d>%d<color=%d;break> 动画申请：<color=%d>%d<color=%d;break> "
                  "资源：<color=%d>%d<color=%d;break> 调色板：<color=%d>%d<color=%d;break> "
                  "核心类：<color=%d>%d<color=%d;break> 系统内存：<color=%d>%d<color=%d;break> "
                  "消息：<color=%d>%d<color=%d;break> 音效：<color=%d>%d<color=%d;break> "
                  "加载脚本：<color=%d>%d<color=%d;break> 运行脚本：<color=%d>%d<color=%d;break>",
                  r, values[0], w, r, values[1], w, r, values[2], w, r, values[3], w, r, values[4], w, r,
                  values[5], w, r, values[6], w, r, values[7], w, r, values[8], w, r, values[9], w, r,
                  values[10], w);
    // The status box is centred and shown for kStatusDuration, at kStatusWidth by kStatusHeight.
    ShowFloatText(text, kMessageBoxButtons, kStatusDuration, kFloatTextCentre, kFloatTextCentre, kStatusWidth,
                  kStatusHeight, 0, 0, 0);
}

void EngineSystem::ShowGameSet() {
    const int r = kStatusValueColour, w = kStatusTextColour;
    char text[kStatusTextBytes];
    // Five items (logical size, device size and edge scroll step) take 15 arguments. This text
    // uses /c(...) and /n markup, not the <color> tags of ShowStatus.
    std::snprintf(text, sizeof text,
                  "屏幕逻辑宽度:/c(%d)%d/c(%d)/n 屏幕逻辑高度:/c(%d)%d/c(%d)/n\t"
                  "屏幕设备宽度:/c(%d)%d/c(%d)/n 屏幕设备高度:/c(%d)%d/c(%d)/n "
                  "鼠标移动速度:/c(%d)%d/c(%d)/n",
                  r, logicalWidth_, w, r, logicalHeight_, w, r, deviceWidth_, w, r, deviceHeight_, w, r,
                  edgeScrollStep_, w);
    ShowFloatText(text, kMessageBoxButtons, kStatusDuration, kFloatTextCentre, kFloatTextCentre, kStatusWidth,
                  kStatusHeight, 0, 0, 0);
}
