// The reference program of the client benchmark: a plain window and its
// message loop, nothing else. Set by the environment, since the hall stand-in
// gives the programs it starts only its own command line:
//   MRLK_BENCH_READY     name of an event set at the window's first paint;
//   MRLK_BENCH_TIMER_MS  a window timer of that period whose ticks do nothing.
#include <windows.h>

#include <cstdlib>

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr int kVariableSize = 128;

char g_ready[kVariableSize] = {};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (g_ready[0]) {
            if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, g_ready)) {
                SetEvent(event);
                CloseHandle(event);
            }
            g_ready[0] = 0;
        }
        return 0;
    }
    case WM_TIMER:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    GetEnvironmentVariableA("MRLK_BENCH_READY", g_ready, sizeof g_ready);
    char period[16] = {};
    GetEnvironmentVariableA("MRLK_BENCH_TIMER_MS", period, sizeof period);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "MrlkBenchReference";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "reference", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320,
                                  200, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    if (int ms = std::atoi(period)) SetTimer(window, kTickTimer, UINT(ms), nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
