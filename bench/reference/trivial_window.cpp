// The reference program of the client benchmark: a plain window and its
// message loop, nothing else. Set by the environment, since the hall stand-in
// gives the programs it starts only its own command line:
//   MRLK_BENCH_READY     name of an event set at the window's first paint;
//   MRLK_BENCH_TIMER_MS  a window timer of that period whose ticks do nothing;
//   MRLK_BENCH_REPAINT_MS  with the timer: the window is 1024 x 768 and every
//                        that many ms a tick invalidates all of it, and the paint
//                        copies a memory bitmap of that size into it (BitBlt).
#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr int kVariableSize = 128;
constexpr int kSmallW = 320, kSmallH = 200;
constexpr int kLargeW = 1024, kLargeH = 768;

char g_ready[kVariableSize] = {};
DWORD g_repaintMs = 0;
DWORD g_lastRepaint = 0;
HDC g_memory = nullptr;  // the repainted picture

void MakePicture() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kLargeW;
    info.bmiHeader.biHeight = -kLargeH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    g_memory = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateDIBSection(g_memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (picture) {
        SelectObject(g_memory, picture);
        auto* pixels = static_cast<uint32_t*>(bits);
        for (int i = 0; i < kLargeW * kLargeH; ++i) pixels[i] = 0x206020u + uint32_t(i % kLargeW);
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (g_memory) BitBlt(dc, 0, 0, kLargeW, kLargeH, g_memory, 0, 0, SRCCOPY);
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
            if (g_repaintMs && GetTickCount() - g_lastRepaint >= g_repaintMs) {
                g_lastRepaint = GetTickCount();
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    GetEnvironmentVariableA("MRLK_BENCH_READY", g_ready, sizeof g_ready);
    char period[16] = {};
    GetEnvironmentVariableA("MRLK_BENCH_TIMER_MS", period, sizeof period);
    char repaint[16] = {};
    GetEnvironmentVariableA("MRLK_BENCH_REPAINT_MS", repaint, sizeof repaint);
    g_repaintMs = DWORD(std::atoi(repaint));
    if (g_repaintMs) MakePicture();

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "MrlkBenchReference";
    RegisterClassA(&wc);
    const int w = g_repaintMs ? kLargeW : kSmallW, h = g_repaintMs ? kLargeH : kSmallH;
    HWND window = CreateWindowExA(0, wc.lpszClassName, "reference", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    if (g_repaintMs) SetForegroundWindow(window);
    if (int ms = std::atoi(period)) SetTimer(window, kTickTimer, UINT(ms), nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
