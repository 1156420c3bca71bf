/*
 * Hosts an EngineSystem inside a table pane and drives it from the pane's window. AttachEngine
 * vets and initialises the engine, and InitEngineScreen gives it a screen at the pane's size,
 * either at the first update or on game entry. OnGameEntered then starts a frame timer and a hover
 * timer and starts the game. Frame ticks reach OnFrameTick through OnTimer or RunFrame through
 * FrameTimerProc, depending on kEngineClockMode. Both paths end in DrawFrame, which invalidates
 * changed rectangles for OnDraw to present. Input reaches the engine only once its screen is
 * ready, and OnDestroy kills the timers before the engine's Cleanup.
 */
#include <winsock2.h>

#include "shell/framework/vn_game_table_view.h"

#include "engine/core/engine_log.h"
#include "engine/core/engine_system.h"
#include "engine/ui/mouse_controller.h"
#include "engine/media/resource_manager.h"
#include "shell/framework/game_frame_messages.h"

// The runtime class registered here is what lets DYNAMIC_DOWNCAST in IsTableTick and
// FrameTimerProc recognise a table pane; the map below also sends a double click to OnLButtonDown,
// so the engine sees it as another press.
IMPLEMENT_DYNAMIC(CVNGameTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CVNGameTableView, CGameTableView)
    ON_TABLE_PANE_MESSAGES()
    AFX_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDown)
    ON_WM_MOUSEWHEEL()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
END_MESSAGE_MAP()

CVNGameTableView::CVNGameTableView(UINT templateId) : CGameTableView(templateId) {}

CVNGameTableView::~CVNGameTableView() {}

BOOL CVNGameTableView::AttachEngine(EngineSystem* engine) {
    engine_ = engine;
    // A null engine is refused the same way as one whose CanAttach fails.
    if (!engine || !engine->CanAttach()) {
        // A refused engine is never driven: it was not initialised.
        engine_ = nullptr;
        return FALSE;
    }
    engine->Reset();
    engine->OnAttach();
    engine->Init();
    return TRUE;
}

void CVNGameTableView::SetInitOnFirstUpdate(int on) {
    // Once started_ is set the mode is frozen; for example, a call with 0 after OnGameEntered
    // leaves a mode of 1 in place.
    if (!started_) initOnFirstUpdate_ = on;
}

EngineSystem* CVNGameTableView::ReadyEngine() const {
    // Input and resize handlers use this, so nothing reaches the engine between attach and the end
    // of InitEngineScreen.
    return engine_ && engine_->IsReady() ? engine_ : nullptr;
}

void CVNGameTableView::WriteWindowOrigin() {
    RECT r = {};
    ::GetWindowRect(m_hWnd, &r);
    // The window rectangle is in screen coordinates, so the engine receives the pane's top-left
    // corner on screen; it is rewritten after each InitScreen and Resize.
    engine_->SetWindowOrigin(r.left, r.top);
}

void CVNGameTableView::InitEngineScreen() {
    // width_ and height_ come from the last OnSize, so the screen matches the pane's current
    // client size.
    if (started_ || !engine_ || !m_hWnd) return;
    if (engine_->IsReady()) return;  // the screen is set up once
    // The DC is held across InitScreen, OnScreenReady and LoadResources and released only after
    // all three.
    HDC dc = ::GetDC(m_hWnd);
    engine_->InitScreen(dc, width_, height_);
    WriteWindowOrigin();
    engine_->OnScreenReady();
    engine_->LoadResources();
    ::ReleaseDC(m_hWnd, dc);
}

void CVNGameTableView::OnInitialUpdate() {
    CGameTableView::OnInitialUpdate();
    // In mode 1 the screen exists before the game is entered; OnGameEntered then only starts the
    // timers and the game.
    if (initOnFirstUpdate_ == 1) InitEngineScreen();
}

LRESULT CVNGameTableView::OnGameEntered(WPARAM wParam, LPARAM) {
    // Only an entry that IsGameEntry matches against this class's runtime name is taken; any other
    // is ignored.
    if (!IsGameEntry(wParam, GetRuntimeClass()->m_lpszClassName)) return 0;
    if (!engine_ || !m_hWnd) return 0;
    if (started_) return 0;  // entered once
    if (initOnFirstUpdate_ == 0) InitEngineScreen();
    // Clock mode 1 posts WM_TIMER every kFrameTimerMs for OnTimer; any other mode calls
    // FrameTimerProc every kFrameCallbackTimerMs. frameTimerSet_ records whether SetTimer
    // succeeded, so OnTimer and KillTimers act only on a timer that exists.
    if (kEngineClockMode == 1)
        frameTimerSet_ = ::SetTimer(m_hWnd, frameTimerId_, kFrameTimerMs, nullptr) != 0;
    else
        frameTimerSet_ = ::SetTimer(m_hWnd, frameTimerId_, kFrameCallbackTimerMs, &FrameTimerProc) != 0;
    // The hover timer's id is taken from ResourceManager's unique ids rather than fixed like the
    // frame timer's id.
    hoverTimerId_ = static_cast<UINT_PTR>(ResourceManager::GetInstance()->NewUniqueId());
    ::SetTimer(m_hWnd, hoverTimerId_, kHoverTimerMs, nullptr);
    engine_->InitGameData();
    engine_->OnGameStart();
    started_ = 1;
    // In mode 1 the screen was laid out before the game data existed, so the engine relays out
    // once the game has started.
    if (initOnFirstUpdate_ == 1) engine_->Relayout();
    return 0;
}

bool CVNGameTableView::IsTableTick(const MSG& msg) {
    if (msg.message != WM_TIMER || !msg.hwnd) return false;
    // FromHandlePermanent yields null for a window without a permanent MFC object, and the
    // downcast yields null for a window that is not a table pane; both make the result false.
    CVNGameTableView* pane = DYNAMIC_DOWNCAST(CVNGameTableView, CWnd::FromHandlePermanent(msg.hwnd));
    return pane && (msg.wParam == pane->frameTimerId_ || msg.wParam == pane->hoverTimerId_);
}

void CALLBACK CVNGameTableView::FrameTimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    CVNGameTableView* pane = DYNAMIC_DOWNCAST(CVNGameTableView, wnd);
    // Timer callbacks for any window that is not a table pane are dropped.
    if (pane) pane->RunFrame();
}

int CVNGameTableView::RecordFrameTime(uint32_t ms) {
    frameTimes_.Add(ms);
    return frameTimes_.Average();
}

void CVNGameTableView::DrawFrame(uint32_t start) {
    engine_->Draw();
    // firstFrame_ goes from 0 to 1 on the first drawn frame; OnDraw moves it to 2 when that frame
    // is presented.
    if (!firstFrame_) firstFrame_ = 1;
    engine_->TakeRedrawFlag();
    // Only what the frame changed is repainted: an idle frame costs no paint.
    for (const RECT& r : engine_->TakeChangedRects()) ::InvalidateRect(m_hWnd, &r, FALSE);
    CoreManager* core = engine_->GetCoreManager();
    // start was read before OnFrame, so the recorded time covers the frame, the request update and
    // the draw.
    engine_->SetAverageFrameTime(RecordFrameTime(core->NowMs() - start));
}

void CVNGameTableView::OnFrameTick() {
    // OnFrameTick pumps commands first and updates the core's requests only on a due frame;
    // RunFrame updates requests on every callback, even when no frame is due.
    if (!engine_ || engine_->IsCleanedUp()) return;
    engine_->PumpCommands();
    if (!engine_->IsFrameDue()) return;
    CoreManager* core = engine_->GetCoreManager();
    uint32_t start = core->NowMs();
    engine_->OnFrame();
    if (core->HasWork()) core->UpdateRequests();
    DrawFrame(start);
}

void CVNGameTableView::RunFrame() {
    if (!engine_ || engine_->IsCleanedUp()) return;
    CoreManager* core = engine_->GetCoreManager();
    if (core->HasWork()) core->UpdateRequests();
    engine_->PumpCommands();
    if (!engine_->IsFrameDue()) return;
    uint32_t start = core->NowMs();
    engine_->OnFrame();
    DrawFrame(start);
}

void CVNGameTableView::OnHoverTick() {
    if (!engine_) return;
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    RECT r = {};
    ::GetWindowRect(m_hWnd, &r);
    // The window rectangle includes the non-client area. OnMouseEnter and OnMouseLeave fire only
    // on the change of side, while OnHoverTick repeats every kHoverTimerMs as long as the cursor
    // stays inside.
    if (::PtInRect(&r, cursor)) {
        if (!hoverInside_) {
            hoverInside_ = 1;
            engine_->OnMouseEnter();
        }
        engine_->OnHoverTick(hoverTimerId_);
    } else if (hoverInside_) {
        hoverInside_ = 0;
        engine_->OnMouseLeave();
    }
}

void CVNGameTableView::OnTimer(UINT_PTR id) {
    if (!engine_) return;
    // Timer ids that belong to neither pane timer are the engine's own timers on this window and
    // go to the engine.
    if (frameTimerSet_ && id == frameTimerId_)
        OnFrameTick();
    else if (hoverTimerId_ && id == hoverTimerId_)
        OnHoverTick();
    else
        engine_->OnTimer(id);
}

void CVNGameTableView::KillTimers() {
    if (!m_hWnd) return;
    if (frameTimerSet_) ::KillTimer(m_hWnd, frameTimerId_);
    // Clearing the flag stops OnTimer from treating a later id 0 as a frame tick.
    frameTimerSet_ = false;
    if (hoverTimerId_) ::KillTimer(m_hWnd, hoverTimerId_);
}

void CVNGameTableView::OnDraw(CDC* dc) {
    if (!dc) return;
    if (engine_ && engine_->IsReady()) {
        engine_->Present(dc->GetSafeHdc());
        // The log line is written once, the first time a drawn frame is actually presented.
        if (firstFrame_ == 1) {
            firstFrame_ = 2;
            WriteGameLog("table: first frame shown");
        }
        return;
    }
    // No engine output yet: the pane's own background.
    RECT client = {};
    GetClientRect(&client);
    DrawBackground(dc, client);
}

BOOL CVNGameTableView::OnSetCursor(CWnd*, UINT, UINT) {
    // The engine's mouse controller sets the cursor; the base handler is not called.
    if (engine_)
        if (MouseController* mouse = engine_->GetMouseController()) mouse->ApplyCursor();
    return FALSE;
}

void CVNGameTableView::OnMouseMove(UINT flags, CPoint point) {
    // Every mouse and key handler below forwards only through ReadyEngine, so input that arrives
    // before the screen is ready is dropped.
    if (EngineSystem* engine = ReadyEngine()) engine->OnMouseMove(flags, point.x, point.y);
}

void CVNGameTableView::OnLButtonDown(UINT flags, CPoint point) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnLButtonDown(flags, point.x, point.y);
}

void CVNGameTableView::OnLButtonUp(UINT flags, CPoint point) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnLButtonUp(flags, point.x, point.y);
}

void CVNGameTableView::OnRButtonDown(UINT flags, CPoint point) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnRButtonDown(flags, point.x, point.y);
}

void CVNGameTableView::OnRButtonUp(UINT flags, CPoint point) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnRButtonUp(flags, point.x, point.y);
}

void CVNGameTableView::OnMButtonDown(UINT flags, CPoint point) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnMButtonDown(flags, point.x, point.y);
}

void CVNGameTableView::OnMButtonUp(UINT flags, CPoint point) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnMButtonUp(flags, point.x, point.y);
}

BOOL CVNGameTableView::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // The wheel's point comes in screen coordinates.
    ::ScreenToClient(m_hWnd, &point);
    if (EngineSystem* engine = ReadyEngine()) engine->OnMouseWheel(flags, delta, point.x, point.y);
    // Returning TRUE marks the wheel message as handled, whether or not an engine took it.
    return TRUE;
}

void CVNGameTableView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnKeyDown(key, repeat, flags);
    // Default keeps the window's normal key processing after the engine has seen the key.
    Default();
}

void CVNGameTableView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (EngineSystem* engine = ReadyEngine()) engine->OnKeyUp(key, repeat, flags);
    Default();
}

BOOL CVNGameTableView::PreTranslateMessage(MSG* msg) {
    // The range spans WM_KEYDOWN through the system dead-character message. Returning FALSE skips
    // the base class's translation, so these keys are dispatched normally instead of being taken
    // as accelerators or dialog keys.
    if (msg->message >= WM_KEYDOWN && msg->message <= WM_KEYDOWN + 8) {
        // A key for a child of the pane comes to the pane as well; one for
        // the pane itself arrives through the normal dispatch only.
        if (msg->hwnd != m_hWnd) SendMessage(msg->message, msg->wParam, msg->lParam);
        return FALSE;
    }
    return CGameTableView::PreTranslateMessage(msg);
}

void CVNGameTableView::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The size is kept even when no engine is ready, so a later InitEngineScreen uses it.
    width_ = cx;
    height_ = cy;
    EngineSystem* engine = ReadyEngine();
    if (!engine) return;
    HDC dc = ::GetDC(m_hWnd);
    engine->Resize(dc, cx, cy);
    WriteWindowOrigin();
    // Relayout is called only after the start; before that, OnGameEntered handles layout.
    if (started_) engine->Relayout();
    ::ReleaseDC(m_hWnd, dc);
}

void CVNGameTableView::OnDestroy() {
    // The pane's own timers go first: the engine's clean-up reaches the pane
    // through the application, which may no longer know it.
    KillTimers();
    if (engine_) engine_->Cleanup();
    CGameTableView::OnDestroy();
}
