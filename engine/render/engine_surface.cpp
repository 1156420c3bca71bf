/*
 * Builds and tears down an off-screen drawing target: CreateEngineSurface makes a memory DC and,
 * for a positive size, a 32-bit top-down DIB section selected into it whose bits become the
 * PixelBuffer view; DestroyEngineSurface undoes the same steps in reverse and resets the struct.
 */
#include "engine/render/engine_surface.h"

#include "engine/pictures/engine_image.h"

bool CreateEngineSurface(EngineSurface* surface, HDC target, int width, int height) {
    if (!surface) return false;
    // Releasing first lets a live surface be recreated at a new size without leaking its earlier
    // DC or bitmap.
    DestroyEngineSurface(surface);
    surface->dc = CreateCompatibleDC(target);
    if (!surface->dc) return false;
    if (width <= 0 || height <= 0) return true;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface->bitmap = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // On this failure the DC stays allocated without a bitmap, so DestroyEngineSurface is still
    // needed.
    if (!surface->bitmap || !bits) {
        if (surface->bitmap) DeleteObject(surface->bitmap);
        surface->bitmap = nullptr;
        return false;
    }
    surface->displaced = SelectObject(surface->dc, surface->bitmap);
    surface->pixels.pixels = static_cast<uint8_t*>(bits);
    surface->pixels.width = width;
    surface->pixels.height = height;
    surface->pixels.bytes_per_pixel = 4;
    surface->pixels.color_key = kDefaultColorKey;
    return true;
}

void DestroyEngineSurface(EngineSurface* surface) {
    if (!surface) return;
    if (surface->dc && surface->displaced) SelectObject(surface->dc, surface->displaced);
    if (surface->bitmap) DeleteObject(surface->bitmap);
    if (surface->dc) DeleteDC(surface->dc);
    *surface = EngineSurface{};
}
