// CVNGameTableView: the table pane that hosts the sprite engine: it attaches
// the table scene's engine, gives it a screen, runs its frame loop from the
// pane's timers, presents its output when painting and passes the mouse and
// the keyboard on.
#pragma once
#include <cstdint>

#include "engine/core/frame_time_ring.h"
#include "shell/framework/game_table_view.h"

class EngineSystem;

// The messages every engine table pane takes; the engine host adds the double
// click, the wheel and the middle button, which the live pane leaves out.
#define ON_TABLE_PANE_MESSAGES()               \
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered) \
    ON_WM_TIMER()                              \
    ON_WM_SETCURSOR()                          \
    ON_WM_MOUSEMOVE()                          \
    ON_WM_KEYDOWN()                            \
    ON_WM_KEYUP()                              \
    ON_WM_LBUTTONDOWN()                        \
    ON_WM_LBUTTONUP()                          \
    ON_WM_RBUTTONDOWN()                        \
    ON_WM_RBUTTONUP()                          \
    ON_WM_SIZE()                               \
    ON_WM_DESTROY()

constexpr UINT_PTR kFrameTimerId = 0;
constexpr UINT kFrameTimerMs = 1;          // clock mode 1: ticks as WM_TIMER
constexpr UINT kFrameCallbackTimerMs = 5;  // any other clock mode: the timer callback
constexpr UINT kHoverTimerMs = 100;
constexpr int kEngineClockMode = 1;

class CVNGameTableView : public CGameTableView {
    DECLARE_DYNAMIC(CVNGameTableView)
public:
    explicit CVNGameTableView(UINT templateId = kTablePaneTemplate);
    ~CVNGameTableView() override;

    // Attaches the engine (not owned): CanAttach, then Reset, OnAttach and
    // Init. FALSE when the engine refuses (it stays unattached).
    virtual BOOL AttachEngine(EngineSystem* engine);
    EngineSystem* GetEngine() const { return engine_; }
    // The engine's screen at the pane's last size; once, before the start.
    void InitEngineScreen();
    // Whether the screen is set up at the first update (1) or when the game
    // is entered (0); changes nothing once the engine is started.
    void SetInitOnFirstUpdate(int on);
    bool IsStarted() const { return started_ != 0; }
    UINT_PTR GetHoverTimerId() const { return hoverTimerId_; }
    // Whether the message is the frame loop's or the hover tick of a table
    // pane: a hundred a second that change no command state.
    static bool IsTableTick(const MSG& msg);

    // One tick of the frame loop (timer 0); RunFrame is the callback path's.
    void OnFrameTick();
    void RunFrame();
    void OnHoverTick();
    // Adds a frame's duration to the ring; the average of the ring.
    int RecordFrameTime(uint32_t ms);

    void KillTimers() override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT OnGameEntered(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();

    // The engine when it is attached and its screen is ready (input, sizes).
    EngineSystem* ReadyEngine() const;
    void WriteWindowOrigin();
    void DrawFrame(uint32_t start);
    static void CALLBACK FrameTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

    EngineSystem* engine_ = nullptr;
    FrameTimeRing frameTimes_;
    int hoverInside_ = 0;
    UINT_PTR frameTimerId_ = kFrameTimerId;
    bool frameTimerSet_ = false;
    UINT_PTR hoverTimerId_ = 0;
    int started_ = 0;
    int initOnFirstUpdate_ = 0;
    int firstFrame_ = 0;  // 1: the first frame is drawn, 2: it was shown and logged

    DECLARE_MESSAGE_MAP()
};
