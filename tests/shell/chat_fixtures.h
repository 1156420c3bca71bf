// Fixtures of the chat tests, made by code: face pictures (24-bit BMP files
// named by their number), face.ini remarks, a window that records the
// notifications of its children, and reading a window's pixels.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/classlib.h"

// Writes a w x h 24-bit BMP of colourAt(x, y), y counted from the top.
inline bool WriteBmp24(const std::string& path, int w, int h,
                       const std::function<COLORREF(int, int)>& colourAt) {
    int stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> rows(size_t(stride) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = colourAt(x, y);
            uint8_t* p = &rows[size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = DWORD(rows.size());
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + DWORD(rows.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(rows.data(), 1, rows.size(), out);
    std::fclose(out);
    return true;
}

// A w x h 24-bit BMP: a frame of one colour around a filled square of another.
inline bool WriteFaceBmp(const std::string& path, int w, int h, COLORREF fill, COLORREF frame) {
    return WriteBmp24(path, w, h, [&](int x, int y) {
        bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        return edge ? frame : fill;
    });
}

// A 20 x 20 smiling face of the colour on white (white is the picker's mask colour).
inline bool WriteSmileyBmp(const std::string& path, COLORREF face) {
    return WriteBmp24(path, 20, 20, [face](int x, int y) {
        double dx = x - 9.5, dy = y - 9.5, d = dx * dx + dy * dy;
        COLORREF c = RGB(255, 255, 255);
        if (d <= 9.5 * 9.5) c = d >= 8.3 * 8.3 ? RGB(120, 70, 0) : face;
        bool eye = (x == 6 || x == 7 || x == 12 || x == 13) && (y >= 6 && y <= 8);
        double mouth = dx * dx + (dy - 1.0) * (dy - 1.0);
        if (eye || (dy > 2.5 && mouth >= 4.2 * 4.2 && mouth <= 5.4 * 5.4)) c = RGB(120, 70, 0);
        return c;
    });
}

inline void WriteFaceRemark(const std::string& folder, int face, const char* remark) {
    WritePrivateProfileStringA("Remark", std::to_string(face).c_str(), remark, (folder + "face.ini").c_str());
}

// A child window that keeps the WM_NOTIFY codes its children send (EN_LINK with the mouse message).
class NotifyRecorder : public CWnd {
public:
    struct Link {
        UINT message;
        CHARRANGE range;
    };
    std::vector<UINT> codes;
    std::vector<Link> links;

    bool Make(CWnd* parent, const RECT& r) {
        const char* cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                              reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, parent, 0) != FALSE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        codes.push_back(header->code);
        if (header->code == EN_LINK) {
            auto* link = reinterpret_cast<ENLINK*>(lParam);
            links.push_back({link->msg, link->chrg});
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
};

// The pixels (row by row, as COLORREF values) that draw paints into a w x h
// 32-bit bitmap selected into a memory DC.
template <class Draw>
std::vector<COLORREF> DrawnPixels(int w, int h, Draw draw) {
    std::vector<COLORREF> out;
    if (w <= 0 || h <= 0) return out;
    HDC dc = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, dib);
    draw(memory);
    ::GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    out.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = p[i] & 0xFFFFFF;  // 0x00RRGGBB
        out[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, dc);
    return out;
}

// The window's client pixels, read from the screen.
inline std::vector<COLORREF> ClientPixels(HWND window, int* width, int* height) {
    RECT r = {};
    ::GetClientRect(window, &r);
    *width = r.right;
    *height = r.bottom;
    HDC dc = ::GetDC(window);
    std::vector<COLORREF> out = DrawnPixels(
        r.right, r.bottom, [&](HDC memory) { ::BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY); });
    ::ReleaseDC(window, dc);
    return out;
}

inline int CountPixels(const std::vector<COLORREF>& pixels, COLORREF colour) {
    int n = 0;
    for (COLORREF c : pixels) n += c == colour;
    return n;
}

// Pixels close to a colour (text is drawn anti-aliased or dithered by some fonts).
inline int CountNear(const std::vector<COLORREF>& pixels, COLORREF colour, int tolerance) {
    int n = 0;
    for (COLORREF c : pixels) {
        int dr = int(GetRValue(c)) - int(GetRValue(colour)), dg = int(GetGValue(c)) - int(GetGValue(colour)),
            db = int(GetBValue(c)) - int(GetBValue(colour));
        n += dr * dr + dg * dg + db * db <= tolerance * tolerance;
    }
    return n;
}

// Writes the window's client area as a 24-bit BMP (for a look at it).
inline bool SaveClientBmp(HWND window, const std::string& path) {
    int w = 0, h = 0;
    std::vector<COLORREF> pixels = ClientPixels(window, &w, &h);
    if (pixels.empty()) return false;
    return WriteBmp24(path, w, h, [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)]; });
}

inline void PumpChatMessages(int rounds = 5) {
    MSG msg;
    for (int i = 0; i < rounds; ++i) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(5);
    }
}
