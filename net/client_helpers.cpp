/*
 * Small Win32 helpers: playing a sound from a resource, colour-keyed and tiled bitmap drawing,
 * text measurement and scaling by screen DPI. The DPI is read from the screen once, on the first
 * scaling call, and reused after that. Each drawing helper creates its own memory device contexts
 * and bitmaps and releases them before returning.
 */
#include "net/client_helpers.h"

#include <mmsystem.h>

#include <cstdint>

#include <cstring>

namespace {

int FloorMod(int value, int modulus)
{
    // C++ % keeps the sign of value, so -5 % 32 is -5; adding the modulus gives 27.
    int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

struct DpiFactors {
    // 96 stays when no screen DC can be had, which makes scaling the identity.
    int x = 96;
    int y = 96;
    DpiFactors()
    {
        HDC screen = GetDC(nullptr);
        if (screen) {
            x = GetDeviceCaps(screen, LOGPIXELSX);
            y = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
        }
    }
};

const DpiFactors& Dpi()
{
    static const DpiFactors factors;
    return factors;
}

}  // namespace

// SND_NOSTOP makes the call fail instead of cutting off a sound that is already playing.
BOOL PlayWaveResource(UINT id) { return PlaySoundResource(id, SND_ASYNC | SND_NOSTOP); }

BOOL PlaySoundResource(UINT id, DWORD flags)
{
    // The resource memory outlives an asynchronous sound (see LoadSoundResource).
    const SoundResource sound = LoadSoundResource(id);
    if (!sound.data) return FALSE;
    // SND_NODEFAULT keeps the system default sound from playing when the data cannot be played.
    return PlaySoundA(static_cast<LPCSTR>(sound.data), nullptr, flags | SND_MEMORY | SND_NODEFAULT);
}

void BlitTransparent(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     COLORREF transparent)
{
    if (width <= 0 || height <= 0) return;
    HDC colorDc = CreateCompatibleDC(target);
    HDC maskDc = CreateCompatibleDC(target);
    HBITMAP color = CreateCompatibleBitmap(target, width, height);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    if (colorDc && maskDc && color && mask) {
        HGDIOBJ oldColor = SelectObject(colorDc, color);
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        BitBlt(colorDc, 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
        // Mask: 1 where the copy has the transparent colour.
        SetBkColor(colorDc, transparent);
        BitBlt(maskDc, 0, 0, width, height, colorDc, 0, 0, SRCCOPY);
        // Blacken the transparent pixels of the copy (D and not S).
        SetBkColor(colorDc, RGB(255, 255, 255));
        SetTextColor(colorDc, RGB(0, 0, 0));
        BitBlt(colorDc, 0, 0, width, height, maskDc, 0, 0, 0x00220326);
        SetBkColor(target, RGB(255, 255, 255));
        SetTextColor(target, RGB(0, 0, 0));
        // From monochrome, 1 bits become the background white and 0 bits the text black. ANDing
        // therefore keeps the target under transparent pixels and blackens it under the picture.
        BitBlt(target, x, y, width, height, maskDc, 0, 0, SRCAND);
        // OR adds the picture; its transparent pixels are black, so they leave the target
        // unchanged.
        BitBlt(target, x, y, width, height, colorDc, 0, 0, SRCPAINT);
        // The original objects are selected back before the bitmaps are deleted.
        SelectObject(colorDc, oldColor);
        SelectObject(maskDc, oldMask);
    }
    if (mask) DeleteObject(mask);
    if (color) DeleteObject(color);
    if (maskDc) DeleteDC(maskDc);
    if (colorDc) DeleteDC(colorDc);
}

void TileBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, COLORREF color)
{
    BITMAP info;
    std::memset(&info, 0, sizeof info);
    // With no usable bitmap the rectangle is filled with the solid colour.
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    int w = info.bmWidth;
    int h = info.bmHeight;
    // Tiles start at multiples of the bitmap size, so the pattern lines up across calls. For
    // example, left 70 with width 32 starts at 64 and copies from source x 6.
    for (int ty = rect.top - FloorMod(rect.top, h); ty < rect.bottom; ty += h) {
        for (int tx = rect.left - FloorMod(rect.left, w); tx < rect.right; tx += w) {
            int left = tx > rect.left ? tx : rect.left;
            int top = ty > rect.top ? ty : rect.top;
            int right = tx + w < rect.right ? tx + w : rect.right;
            int bottom = ty + h < rect.bottom ? ty + h : rect.bottom;
            // Each tile is clipped to the rectangle, and empty pieces are skipped.
            if (right > left && bottom > top) {
                BitBlt(dc, left, top, right - left, bottom - top, memory, left - tx, top - ty, SRCCOPY);
            }
        }
    }
    SelectObject(memory, old);
    DeleteDC(memory);
}

SIZE GetTextSize(HDC dc, HFONT font, const char* text)
{
    SIZE size = {0, 0};
    // A null dc or text gives a size of 0 by 0.
    if (!dc || !text) return size;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    if (old) SelectObject(dc, old);
    return size;
}

// The 64-bit product avoids overflow; at 144 DPI, 10 becomes 15, with the division truncating.
int ScaleByDpiX(int value) { return int(int64_t(value) * Dpi().x / 96); }
int ScaleByDpiY(int value) { return int(int64_t(value) * Dpi().y / 96); }
