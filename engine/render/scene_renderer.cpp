/*
 * Composes frames from the render layers into a 32-bit work buffer and writes them to a GDI
 * surface. Setup attaches a screen, creates a memory DC and bitmap, sizes the work and background
 * buffers and passes the viewport to the layers, the first three of which scroll. Each RenderFrame
 * collects the layers' dirty rectangles, restores the background under them or everywhere, draws
 * the selected items of layers 1 upward, then copies the result into the memory bitmap and blits
 * the dirty rectangles to the target.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/blit.h"
#include "engine/render/blit_dirty_rects.h"
#include "engine/render/blit_draw_image.h"
#include "engine/core/geometry.h"
#include "engine/entities/particle_emitter.h"
#include "engine/pictures/picture_animation.h"
#include "engine/entities/point_list.h"
#include "engine/render/surface_convert.h"

namespace {

// Rounds half a size up, matching RenderLayer's boxes.
int HalfUp(int v) { return (v + 1) / 2; }

// The size of the bitmap selected into a DC; false when there is none.
bool SelectedBitmapSize(HDC dc, int* width, int* height) {
    if (!dc) return false;
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm = {};
    // Heights are taken as absolute values, and a missing or zero-size bitmap reports false so
    // RenderFrame leaves the surface as it is.
    if (!selected || GetObject(selected, sizeof bm, &bm) != sizeof bm) return false;
    *width = bm.bmWidth;
    *height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    return *width > 0 && *height > 0;
}

void ClearBuffer(PixelBuffer* b) {
    // Zero is transparent black; the buffer is taken as 4 bytes a pixel.
    if (b->pixels) std::memset(b->pixels, 0, static_cast<size_t>(b->width) * b->height * 4);
}

}  // namespace

// --- buffers ----------------------------------------------------------------

bool SceneRenderer::OwnedBuffer::Resize(int width, int height) {
    // The old buffer is released first, so a failed resize leaves none and RenderFrame skips
    // frames until a later resize succeeds.
    Free();
    if (width <= 0 || height <= 0 || width > kMaxViewSide || height > kMaxViewSide) return false;
    try {
        store.assign(static_cast<size_t>(width) * height, 0);
    } catch (...) {
        return false;  // no buffer: frames are skipped
    }
    view.pixels = reinterpret_cast<uint8_t*>(store.data());
    view.width = width;
    view.height = height;
    return true;
}

void SceneRenderer::OwnedBuffer::Free() {
    // Swapping with an empty vector releases the storage, not just the size.
    std::vector<uint32_t>().swap(store);
    view.pixels = nullptr;
    view.width = 0;
    view.height = 0;
}

// --- life and surface -------------------------------------------------------

SceneRenderer::SceneRenderer() { SetMode(1); }

SceneRenderer::~SceneRenderer() { ReleaseSurfaces(); }

void SceneRenderer::ReleaseSurfaces() {
    // The old bitmap goes back into the DC before the DC is deleted, and the bitmap is deleted
    // after, so it is never deleted while selected.
    if (memoryDc_) {
        if (oldBitmap_) SelectObject(memoryDc_, oldBitmap_);
        DeleteDC(memoryDc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    memoryDc_ = nullptr;
    bitmap_ = nullptr;
    oldBitmap_ = nullptr;
    surfaceBits_ = nullptr;
    work_.Free();
    background_.Free();
    std::vector<uint8_t>().swap(convert_);
}

void SceneRenderer::AttachScreen(HDC target, int width, int height) {
    if (target) {
        // A valid target's colour depth is recorded; CreateSurface may later correct it to the
        // bitmap's actual depth.
        const int bits = GetDeviceCaps(target, BITSPIXEL);
        if (bits > 0) {
            bitsPerPixel_ = bits;
            bytesPerPixel_ = bits / 8;
        }
    }
    // Attaching resets any tile background and makes the world exactly the screen size.
    std::memset(tiles_, 0, sizeof tiles_);
    tileCount_ = tileWidth_ = tileHeight_ = columns_ = rows_ = 0;
    backgroundFlags_ = 0;
    SetWorldSize(width, height);
    CreateSurface(target, width, height);
    // Scrolling one past the centre is pulled back by ClampScroll: for width 800 the half is 400,
    // and 400 + 401 exceeds 800, so the centre becomes 400.
    ScrollTo(width / 2 + 1, height / 2 + 1, 1);
}

int SceneRenderer::EnsureSurface(HDC target, int width, int height) {
    // Returns 1 when the surface was rebuilt for a new size, 0 when it already matched.
    if (width == viewport_.viewWidth && height == viewport_.viewHeight) return 0;
    CreateSurface(target, width, height);
    return 1;
}

void SceneRenderer::CreateSurface(HDC target, int width, int height) {
    if (memoryDc_) {
        if (oldBitmap_) SelectObject(memoryDc_, oldBitmap_);
        DeleteDC(memoryDc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    // A DC is made even without a target (then compatible with the screen), but a bitmap only with
    // a target and a positive size; SetViewSize runs in every case so the buffers follow the size.
    memoryDc_ = CreateCompatibleDC(target);
    bitmap_ = nullptr;
    oldBitmap_ = nullptr;
    surfaceBits_ = nullptr;
    if (memoryDc_) {
        SetGraphicsMode(memoryDc_, GM_ADVANCED);
        if (target && width > 0 && height > 0) bitmap_ = CreateSurfaceBitmap(target, width, height);
        if (bitmap_) {
            oldBitmap_ = SelectObject(memoryDc_, bitmap_);
            // The conversion follows the form the bitmap really has.
            BITMAP bm = {};
            // Depth is taken from the bitmap itself when it is 16, 24 or 32 bits; other depths
            // keep the previous value.
            if (GetObject(bitmap_, sizeof bm, &bm) == sizeof bm &&
                (bm.bmBitsPixel == 16 || bm.bmBitsPixel == 24 || bm.bmBitsPixel == 32)) {
                bitsPerPixel_ = bm.bmBitsPixel;
                bytesPerPixel_ = bm.bmBitsPixel / 8;
            }
        }
        SetBkMode(memoryDc_, TRANSPARENT);
    }
    SetViewSize(width, height);
}

HBITMAP SceneRenderer::CreateSurfaceBitmap(HDC target, int width, int height) {
    // The compatible bitmap probes the screen's format; at other depths it stays as the surface,
    // and without a DIB section frames go through WriteSurface whole.
    HBITMAP compatible = CreateCompatibleBitmap(target, width, height);
    if (!compatible) return nullptr;
    BITMAP bm = {};
    if (GetObject(compatible, sizeof bm, &bm) != sizeof bm ||
        (bm.bmBitsPixel != 16 && bm.bmBitsPixel != 24 && bm.bmBitsPixel != 32))
        return compatible;
    // A top-down DIB section of the same form: 5-6-5 at 16 bits.
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } info = {};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = width;
    info.h.biHeight = -height;
    info.h.biPlanes = 1;
    info.h.biBitCount = bm.bmBitsPixel;
    info.h.biCompression = BI_RGB;
    // At 16 bits the masks give red, green and blue 5, 6 and 5 bits.
    if (bm.bmBitsPixel == 16) {
        info.h.biCompression = BI_BITFIELDS;
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
    }
    void* bits = nullptr;
    HBITMAP dib =
        CreateDIBSection(target, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib) DeleteObject(dib);
        return compatible;  // written whole each frame
    }
    DeleteObject(compatible);
    surfaceBits_ = static_cast<uint8_t*>(bits);
    // Rows are padded to 4 bytes: 801 pixels at 24 bits need 2403 bytes, rounded to 2404.
    surfaceStride_ = ((width * bm.bmBitsPixel + 31) / 32) * 4;
    surfaceWidth_ = width;
    surfaceHeight_ = height;
    return dib;
}

void SceneRenderer::SetViewSize(int width, int height) {
    viewport_.viewWidth = width;
    // Halves are truncated (801 gives 400); the work and background buffers are reallocated and
    // lose their content, so a predrawn background is drawn again.
    viewport_.halfWidth = width / 2;
    viewport_.viewHeight = height;
    viewport_.halfHeight = height / 2;
    ClampScroll();
    for (int i = 0; i < kLayerCount; ++i) SetLayerView(i, width, height);
    work_.Resize(width, height);
    background_.Resize(width, height);
    if (backgroundFlags_ & kBackgroundPredrawn) DrawBackground(&background_.view);
}

void SceneRenderer::SetLayerView(int i, int width, int height) {
    if (i < 0 || i >= kLayerCount) return;
    // Layers 0 to 2 follow the scrolled viewport; the rest are fixed with the centre at the half
    // sizes, so their layer points equal view points.
    if (i <= 2) {
        layers_[i].SetView(viewport_);
        return;
    }
    Viewport fixed = viewport_;
    fixed.centreX = viewport_.halfWidth;
    fixed.centreY = viewport_.halfHeight;
    fixed.worldWidth = width;
    fixed.worldHeight = height;
    layers_[i].SetView(fixed);
    layers_[i].SetBounds({0, 0, width, height});
}

void SceneRenderer::SetWorldSize(int width, int height) {
    viewport_.worldWidth = width;
    viewport_.worldHeight = height;
    ClampScroll();
    // Only the scrolling layers take the world as bounds; DirtyRectOf offsets clip rectangles by
    // them.
    for (int i = 0; i <= 2; ++i) layers_[i].SetBounds({0, 0, width, height});
}

void SceneRenderer::ClampScroll() {
    Viewport& v = viewport_;
    // A world narrower than the view ends at the second test, with the centre at the half size:
    // world 300 and half 400 first give -100, then 400.
    if (v.halfWidth + v.centreX > v.worldWidth) v.centreX = v.worldWidth - v.halfWidth;
    if (v.centreX - v.halfWidth < 0) v.centreX = v.halfWidth;
    if (v.halfHeight + v.centreY > v.worldHeight) v.centreY = v.worldHeight - v.halfHeight;
    if (v.centreY - v.halfHeight < 0) v.centreY = v.halfHeight;
}

// --- scrolling --------------------------------------------------------------

void SceneRenderer::ScrollLayers() {
    // Only the scrolling layers re-cull; each in-view item is marked dirty, so a scroll repaints
    // them.
    for (int i = 0; i <= 2; ++i) layers_[i].SetScroll(viewport_);
}

void SceneRenderer::ScrollTo(int x, int y, int redrawBackground) {
    viewport_.centreX = x;
    viewport_.centreY = y;
    ClampScroll();
    // The predrawn background is redrawn only when asked, while ScrollBy always redraws it.
    if ((backgroundFlags_ & kBackgroundPredrawn) && redrawBackground) DrawBackground(&background_.view);
    ScrollLayers();
}

void SceneRenderer::ScrollBy(int dx, int dy) {
    viewport_.centreX += dx;
    viewport_.centreY += dy;
    ClampScroll();
    if (backgroundFlags_ & kBackgroundPredrawn) DrawBackground(&background_.view);
    ScrollLayers();
}

void SceneRenderer::GetViewport(Viewport* out) const {
    if (out) *out = viewport_;
}

void SceneRenderer::ToLayerPoint(POINT* out, int layer, int x, int y) const {
    if (const RenderLayer* l = GetLayer(layer)) l->ToLayerPoint(out, x, y);
}

void SceneRenderer::ToViewPoint(POINT* out, int layer, int x, int y) const {
    if (const RenderLayer* l = GetLayer(layer)) l->ToViewPoint(out, x, y);
}

int SceneRenderer::ClipRectToView(int layer, RECT* rect) const {
    const RenderLayer* l = GetLayer(layer);
    return l ? l->ClipRectToView(rect) : 0;
}

// --- background -------------------------------------------------------------

int SceneRenderer::SetBackgroundMode(int mode) {
    backgroundMode_ = mode;
    return kRenderSuccess;
}

int SceneRenderer::SetMode(int mode) {
    static const struct {
        int mode, a, b, c;
    } kTriples[] = {
        {0, 0, 256, 2}, {1, 2, 512, 2}, {2, 2, 256, 2}, {4, 2, 256, 4}, {8, 2, 256, 8}, {4096, 1, 256, 8},
    };
    // An unknown mode leaves the stored triple unchanged, and the result is 0 in every case.
    for (const auto& t : kTriples) {
        if (t.mode == mode) {
            modeTriple_[0] = t.a;
            modeTriple_[1] = t.b;
            modeTriple_[2] = t.c;
        }
    }
    return 0;
}

void SceneRenderer::SetFillColor(COLORREF color) {
    // An unchanged colour costs nothing; a new one redraws the predrawn background and marks the
    // whole view.
    if (color == fillColor_) return;
    fillColor_ = color;
    if (backgroundFlags_ & kBackgroundPredrawn) DrawBackground(&background_.view);
    InvalidateAll();
}

int SceneRenderer::SetBackgroundImage(int imageId, int sourceX, int sourceY, int width, int height,
                                      uint32_t flags) {
    const EngineImage* pic = images_.Find(imageId);
    if (!pic || !pic->pixels) return 0;
    // Width and height are cut to what the picture holds beyond the source corner; a corner past
    // the picture's edge fails with 0.
    height = std::min(height, static_cast<int>(pic->height) - sourceY);
    width = std::min(width, static_cast<int>(pic->width) - sourceX);
    if (width < 0 || height < 0) return 0;
    // A single picture does not scroll: the view returns to the world's origin and the world
    // shrinks to the view size.
    viewport_.centreX = viewport_.halfWidth;
    viewport_.centreY = viewport_.halfHeight;
    SetWorldSize(viewport_.viewWidth, viewport_.viewHeight);
    tiles_[0] = {imageId, sourceX, sourceY, width, height, pic->pixels};
    backgroundFlags_ = flags;
    backgroundMode_ = kBackgroundPicture;
    tileCount_ = 1;
    columns_ = 1;
    rows_ = 1;
    // The tile size is the picture's remainder past the corner, not the requested width and
    // height.
    tileWidth_ = pic->width - sourceX;
    tileHeight_ = pic->height - sourceY;
    if (flags & kBackgroundPredrawn) DrawBackground(&background_.view);
    InvalidateRect(0, 0, viewport_.viewWidth, viewport_.viewHeight);
    return kRenderSuccess;
}

void SceneRenderer::RedrawBackground() {
    if (backgroundFlags_ & kBackgroundPredrawn) DrawBackground(&background_.view);
}

int SceneRenderer::PrepareBackground() {
    PixelBuffer& w = work_.view;
    if (!w.pixels) return kRenderSuccess;
    const PixelBuffer& b = background_.view;
    // A predrawn background is copied whole only when its size matches the work buffer; otherwise
    // the background is drawn straight into it.
    if (BackgroundIsPredrawn()) {
        std::memcpy(w.pixels, b.pixels, static_cast<size_t>(w.width) * w.height * 4);
    } else {
        DrawBackground(&w);
    }
    return kRenderSuccess;
}

EntityPlacement SceneRenderer::ViewPlacement() const {
    // A placement centred in the view at the view's size, so drawing into it covers the buffer.
    EntityPlacement p = {};
    p.viewX = viewport_.halfWidth;
    p.viewY = viewport_.halfHeight;
    p.width = viewport_.viewWidth;
    p.height = viewport_.viewHeight;
    return p;
}

void SceneRenderer::DrawBackground(PixelBuffer* buffer) {
    if (!buffer || !buffer->pixels) return;
    EntityPlacement view = ViewPlacement();
    switch (backgroundMode_) {
        case kBackgroundPicture:
            if (tileCount_ == 0) {
                ClearBuffer(buffer);
                return;
            }
            ClearBuffer(buffer);
            DrawImage(buffer, &view, images_.Find(tiles_[0].imageId), tiles_[0].sourceX, tiles_[0].sourceY,
                      tiles_[0].width, tiles_[0].height, 1.0, kNoBackColor);
            return;
        // The second picture is placed at the view's centre with the tile size as its box, over
        // the first.
        case kBackgroundTwoPictures: {
            ClearBuffer(buffer);
            if (tileCount_ != 2) return;
            DrawImage(buffer, &view, images_.Find(tiles_[0].imageId), tiles_[0].sourceX, tiles_[0].sourceY,
                      tiles_[0].width, tiles_[0].height, 1.0, kNoBackColor);
            EntityPlacement second = view;
            second.width = tileWidth_;
            second.height = tileHeight_;
            DrawImage(buffer, &second, images_.Find(tiles_[1].imageId), tiles_[1].sourceX, tiles_[1].sourceY,
                      tiles_[1].width, tiles_[1].height, 1.0, kNoBackColor);
            return;
        }
        case kBackgroundFill:
            FillShape(buffer, view, fillColor_);
            return;
        // Any other mode is a grid of tiles over the scrolled world.
        default:
            ClearBuffer(buffer);
            if (tileCount_ != 0) DrawTileGrid(buffer);
            return;
    }
}

void SceneRenderer::DrawTileGrid(PixelBuffer* buffer) {
    // Cells without a picture stay clear; a zero tile size draws nothing.
    if (tileWidth_ <= 0 || tileHeight_ <= 0) return;
    const Viewport& v = viewport_;
    // L, T, R and B bound the visible part of the world; each cell is copied pixel by pixel with
    // the tile's width as its row length, skipping reads past data_size. With 64-wide tiles and L
    // 100, columns start at 1 and world x 130 reads column 2 of its tile.
    const int L = v.centreX - v.halfWidth, T = v.centreY - v.halfHeight;
    const int R = v.centreX + v.halfWidth, B = v.centreY + v.halfHeight;
    uint32_t* out = buffer->Pixels32();
    for (int c = L / tileWidth_; c <= R / tileWidth_; ++c) {
        for (int r = T / tileHeight_; r <= B / tileHeight_; ++r) {
            const int64_t n = static_cast<int64_t>(columns_) * r + c;
            // Tiles are numbered row by row, columns_ per row; cells beyond the tile count stay
            // clear.
            if (c < 0 || r < 0 || n < 0 || n >= tileCount_ || n >= kBackgroundTileCount) continue;
            const BackgroundTile& tile = tiles_[n];
            const EngineImage* pic = images_.Find(tile.imageId);
            if (!pic || !pic->pixels || tile.width <= 0) continue;
            const uint64_t available = pic->data_size / 4;
            const int x0 = std::max(c * tileWidth_, L), x1 = std::min((c + 1) * tileWidth_, R);
            const int y0 = std::max(r * tileHeight_, T), y1 = std::min((r + 1) * tileHeight_, B);
            const auto* src = reinterpret_cast<const uint32_t*>(pic->pixels);
            for (int y = y0; y < y1; ++y) {
                const int by = y - T;
                if (by < 0 || by >= buffer->height) continue;
                for (int x = x0; x < x1; ++x) {
                    const int bx = x - L;
                    if (bx < 0 || bx >= buffer->width) continue;
                    const uint64_t i =
                        static_cast<uint64_t>(y - r * tileHeight_) * tile.width + (x - c * tileWidth_);
                    if (i >= available) continue;
                    out[static_cast<size_t>(by) * buffer->width + bx] = src[i];
                }
            }
        }
    }
}

void SceneRenderer::FillShape(PixelBuffer* buffer, const EntityPlacement& p, COLORREF color) {
    if (!buffer || !buffer->pixels || buffer->bytes_per_pixel != 4) return;
    // COLORREF keeps red in the low byte; this repacks it as opaque 0xAARRGGBB, so RGB(255,0,0)
    // becomes 0xFFFF0000.
    const uint32_t value =
        0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    int left, top, right, bottom;
    if (p.angle == 0) {
        left = p.viewX - HalfUp(p.width);
        top = p.viewY - HalfUp(p.height);
        right = left + p.width;
        bottom = top + p.height;
    } else {
        // A turned shape fills the square around its radius, matching its dirty rectangle.
        const int r = p.radius > 0 ? p.radius : BoundingRadius(p.width, p.height);
        left = p.viewX - r;
        top = p.viewY - r;
        right = p.viewX + r;
        bottom = p.viewY + r;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, buffer->width);
    bottom = std::min(bottom, buffer->height);
    uint32_t* out = buffer->Pixels32();
    for (int y = top; y < bottom; ++y)
        std::fill(out + static_cast<size_t>(y) * buffer->width + left,
                  out + static_cast<size_t>(y) * buffer->width + right, value);
}

// --- dirty marking ----------------------------------------------------------

void SceneRenderer::InvalidateRect(int left, int top, int right, int bottom) {
    // The rectangle becomes an unturned placement centred on it and goes onto layer 0's dirty
    // list, which DirtyRectOf turns back into a box at the next frame.
    EntityPlacement p = {};
    p.width = right - left;
    p.height = bottom - top;
    p.viewX = left + p.width / 2;
    p.viewY = top + p.height / 2;
    p.radius = BoundingRadius(p.width, p.height);
    layers_[0].PushDirty(p);
    redraw_ = 1;
}

void SceneRenderer::InvalidateRect(const RECT& r) { InvalidateRect(r.left, r.top, r.right, r.bottom); }

void SceneRenderer::InvalidateAll() { InvalidateRect(0, 0, work_.view.width, work_.view.height); }

void SceneRenderer::CollectDirtyRects() {
    dirtyRects_.clear();
    // A full redraw replaces all marks with one view rectangle and leaves the layers' dirty lists
    // as they are; otherwise every layer's marks merge into one shared list, so rectangles from
    // different layers combine.
    if (fullRedraw_) {
        dirtyRects_.push_back({0, 0, viewport_.viewWidth, viewport_.viewHeight});
        return;
    }
    for (RenderLayer& layer : layers_) layer.CollectDirtyRects(&dirtyRects_);
}

// --- frame ------------------------------------------------------------------

int SceneRenderer::RenderFrame(uint32_t now, HDC target) {
    frameTime_ = now;
    bool dirty = false;
    // Nothing is drawn, and -1 returned, unless some layer has a dirty mark.
    for (const RenderLayer& layer : layers_) dirty = dirty || layer.HasDirty();
    if (!dirty) return -1;
    CollectDirtyRects();

    int width = 0, height = 0;
    // The target's selected bitmap sets the surface size; a target without one leaves the surface
    // unchanged.
    if (SelectedBitmapSize(target, &width, &height)) {
        // A screen attached without a target has no bitmap yet: make it now.
        if (!bitmap_)
            CreateSurface(target, width, height);
        else
            EnsureSurface(target, width, height);
    }
    if (!work_.view.pixels) return -1;  // no surface to compose into

    // A frame composes, and writes into the memory bitmap, only what its
    // dirty rectangles show, when the background rewrites all of them;
    // only they reach the target either way.
    ClipDirtyRects();
    // Composing by rectangles is chosen only when the background rewrites every dirty pixel;
    // ReadBack instead refills the whole work buffer from the target.
    const bool byRects = ComposesByRects();
    if (backgroundMode_ == kBackgroundReadBack)
        ReadBack(target);
    else if (byRects)
        PrepareBackgroundRects();
    else
        PrepareBackground();
    drawnItems_ = 0;
    // Drawing starts at layer 1, so layer 0 only carries marks such as InvalidateRect's; higher
    // layers paint over lower ones.
    for (int i = 1; i < kLayerCount; ++i) DrawLayer(i, byRects);

    if (!fullRedraw_) {
        bool written = false;
        // A DIB section takes only the frame rectangles; a plain bitmap is written whole through
        // WriteSurface.
        if (surfaceBits_) {
            WriteDirtyRects();
            written = true;
        } else {
            written = bitmap_ && WriteSurface(bitmap_);
        }
        if (written && target) BlitDirtyRects(target, memoryDc_, dirtyRects_.data(), dirtyRects_.size());
    } else if (target) {
        // A full redraw writes the work buffer into the target's own selected bitmap, with no
        // blit.
        WriteSurface(static_cast<HBITMAP>(GetCurrentObject(target, OBJ_BITMAP)));
    }
    redraw_ = 1;
    return 0;
}

void SceneRenderer::ClipDirtyRects() {
    const PixelBuffer& w = work_.view;
    frameRects_.clear();
    int64_t area = 0;
    for (const RECT& r : dirtyRects_) {
        // Each rectangle is cut to the work buffer and empty ones dropped: {-10,590,100,700} on an
        // 800 by 600 buffer becomes {0,590,100,600}.
        const RECT c = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, w.width),
                        std::min<LONG>(r.bottom, w.height)};
        if (c.left >= c.right || c.top >= c.bottom) continue;
        frameRects_.push_back(c);
        area += static_cast<int64_t>(c.right - c.left) * (c.bottom - c.top);
    }
    // When the kept area reaches the buffer's, later steps treat the frame as whole.
    frameRectsCoverAll_ = area >= static_cast<int64_t>(w.width) * w.height;
}

bool SceneRenderer::BackgroundIsPredrawn() const {
    const PixelBuffer& w = work_.view;
    const PixelBuffer& b = background_.view;
    return (backgroundFlags_ & kBackgroundPredrawn) && b.pixels && b.width == w.width && b.height == w.height;
}

bool SceneRenderer::ComposesByRects() const {
    if (fullRedraw_ || backgroundMode_ == kBackgroundReadBack) return false;
    const PixelBuffer& w = work_.view;
    if (BackgroundIsPredrawn()) return true;
    if (backgroundMode_ != kBackgroundFill) return false;
    // The fill's box (centre and size of the view) must cover the buffer.
    const EntityPlacement v = ViewPlacement();
    // For an 800-wide view the box runs 0 to 800 and qualifies; at 801 it runs -1 to 800, falls
    // one short, and the whole frame is composed.
    return v.viewX - HalfUp(v.width) <= 0 && v.viewY - HalfUp(v.height) <= 0 &&
           v.viewX - HalfUp(v.width) + v.width >= w.width &&
           v.viewY - HalfUp(v.height) + v.height >= w.height;
}

void SceneRenderer::PrepareBackgroundRects() {
    if (frameRectsCoverAll_) {
        PrepareBackground();
        return;
    }
    PixelBuffer& w = work_.view;
    uint32_t* out = w.Pixels32();
    const bool predrawn = BackgroundIsPredrawn();
    const uint32_t* in = background_.view.Pixels32();
    // Each dirty row span is restored from the predrawn buffer or set to the opaque fill colour.
    const uint32_t fill =
        0xFF000000u | (GetRValue(fillColor_) << 16) | (GetGValue(fillColor_) << 8) | GetBValue(fillColor_);
    for (const RECT& r : frameRects_) {
        const size_t n = static_cast<size_t>(r.right - r.left);
        for (LONG y = r.top; y < r.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * w.width + r.left;
            if (predrawn)
                std::memcpy(out + at, in + at, n * 4);
            else
                std::fill(out + at, out + at + n, fill);
        }
    }
}

void SceneRenderer::WriteDirtyRects() {
    const PixelBuffer& w = work_.view;
    const int bpp = bitsPerPixel_ / 8;
    const int width = std::min(w.width, surfaceWidth_), height = std::min(w.height, surfaceHeight_);
    // GDI may still be batching drawing into the DIB section, so it is flushed before the bits are
    // written directly.
    GdiFlush();
    auto rows = [&](LONG left, LONG top, LONG right, LONG bottom) {
        right = std::min<LONG>(right, width);
        bottom = std::min<LONG>(bottom, height);
        // Whole 32-bit rows with an unpadded matching stride go as one block; every other case
        // converts row by row at the surface depth.
        if (bpp == 4 && left == 0 && right == w.width && surfaceStride_ == w.width * 4) {
            if (top < bottom)  // whole rows: one block
                std::memcpy(surfaceBits_ + static_cast<size_t>(top) * surfaceStride_,
                            w.Pixels32() + static_cast<size_t>(top) * w.width,
                            static_cast<size_t>(bottom - top) * surfaceStride_);
            return;
        }
        for (LONG y = top; y < bottom && left < right; ++y)
            ConvertRowFrom32(w.Pixels32() + static_cast<size_t>(y) * w.width + left,
                             static_cast<int>(right - left), bpp,
                             surfaceBits_ + static_cast<size_t>(y) * surfaceStride_ + left * bpp);
    };
    // A frame covering the whole buffer is written once, cut to the smaller of the buffer and
    // surface.
    if (frameRectsCoverAll_) {
        rows(0, 0, width, height);
        return;
    }
    for (const RECT& r : frameRects_) rows(r.left, r.top, r.right, r.bottom);
}

void SceneRenderer::ReadBack(HDC target) {
    PixelBuffer& w = work_.view;
    if (!target || !memoryDc_ || !bitmap_) return;
    // The target's pixels are copied into the memory bitmap, read back as device bits and
    // converted into the work buffer, which replaces the background.
    BitBlt(memoryDc_, 0, 0, w.width, w.height, target, 0, 0, SRCCOPY);
    BITMAP bm = {};
    if (GetObject(bitmap_, sizeof bm, &bm) != sizeof bm) return;
    const int bpp = bm.bmBitsPixel / 8;
    // Only 16, 24 and 32 bits are converted; anything else leaves the work buffer as it was.
    if (bpp < 2 || bpp > 4) return;
    const int stride = DdbRowBytes(bm.bmWidth, bm.bmBitsPixel);
    const size_t bytes = static_cast<size_t>(stride) * bm.bmHeight;
    convert_.resize(bytes);
    const LONG got = GetBitmapBits(bitmap_, static_cast<LONG>(bytes), convert_.data());
    if (got <= 0) return;
    ConvertTo32(convert_.data(), bpp, bm.bmWidth, bm.bmHeight, stride, static_cast<size_t>(got), &w);
}

bool SceneRenderer::WriteSurface(HBITMAP bitmap) {
    const PixelBuffer& w = work_.view;
    if (!bitmap || !w.pixels) return false;
    BITMAP bm = {};
    if (GetObject(bitmap, sizeof bm, &bm) != sizeof bm) return false;
    const int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    const int bpp = bm.bmBitsPixel / 8;
    if (bm.bmWidth <= 0 || height <= 0 || bpp < 2 || bpp > 4) return false;
    const int stride = DdbRowBytes(bm.bmWidth, bm.bmBitsPixel);
    const size_t bytes = static_cast<size_t>(stride) * height;
    // Only a 32-bit bitmap the same size as the work buffer takes its bytes directly; the rest go
    // through convert_, and a failed allocation or conversion returns false.
    if (bpp == 4 && bm.bmWidth == w.width && height == w.height) {
        // Same shape: the work buffer is written as it stands.
        return SetBitmapBits(bitmap, static_cast<DWORD>(bytes), w.pixels) != 0;
    }
    try {
        convert_.resize(bytes);
    } catch (...) {
        return false;
    }
    if (!ConvertFrom32(w, bpp, convert_.data(), bm.bmWidth, height, stride, bytes)) return false;
    return SetBitmapBits(bitmap, static_cast<DWORD>(bytes), convert_.data()) != 0;
}

void SceneRenderer::DrawLayer(int i, bool byRects) {
    RenderLayer& layer = layers_[i];
    drawLayer_ = i;
    if (fullRedraw_)
        layer.SelectAllItems();
    else
        layer.SelectDirtyItems(dirtyRects_);
    // Composing by rectangles, an unturned picture is drawn only inside the
    // box of where it meets them; what it would draw beyond is never shown.
    // (Turned pictures, inverted shapes, points and particles draw whole.)
    constexpr size_t kBoundRectLimit = 32;  // more: one box around them all
    RECT all = {0, 0, 0, 0};
    // Beyond kBoundRectLimit rectangles each item is bounded by one box around them all instead of
    // the union of its own overlaps.
    if (byRects && frameRects_.size() > kBoundRectLimit)
        for (const RECT& r : frameRects_) ::UnionRect(&all, &all, &r);
    for (const LayerItem& item : layer.GetSelection()) {
        BlitRect bound = {0, 0, 0, 0};
        drawBound_ = nullptr;
        const EntityPlacement* p = item.placement;
        // Only unturned, non-inverted items get a bound, and only when composing by rectangles
        // that miss part of the buffer. Example: box {0,0,100,100} meeting {50,50,200,200} and
        // {90,0,120,20} is bounded to {50,0,100,100}.
        if (byRects && !frameRectsCoverAll_ && p && p->angle == 0 && !(p->drawFlags & DRAW_INVERT)) {
            const LONG left = p->viewX - HalfUp(p->width), top = p->viewY - HalfUp(p->height);
            const RECT box = {left, top, left + p->width, top + p->height};
            RECT u = {0, 0, 0, 0}, cut;
            if (frameRects_.size() > kBoundRectLimit) {
                if (::IntersectRect(&cut, &box, &all)) u = cut;
            } else {
                for (const RECT& r : frameRects_)
                    if (::IntersectRect(&cut, &box, &r)) ::UnionRect(&u, &u, &cut);
            }
            bound = {u.left, u.top, u.right, u.bottom};
            drawBound_ = &bound;
        }
        // drawBound_ points at this iteration's bound and is cleared before the next item and
        // after the loop, so it never outlives the stack variable.
        DrawItem(item, item.kind, false);
    }
    drawBound_ = nullptr;
    drawnItems_ += layer.GetSelection().size();
    // The selection is cleared after drawing, since SelectDirtyItems only appends.
    layer.ClearSelection();
}

void SceneRenderer::DrawItem(const LayerItem& item, const EntityKindBlock* kind, bool viaMirror) {
    if (!kind || !kind->data || !item.placement) return;
    PixelBuffer* dest = &work_.view;
    switch (kind->kind) {
        case BIT_SINGLE: {
            const auto* data = static_cast<const SinglePictureData*>(kind->data);
            if (data->pictureId == 0) return;
            DrawImage(dest, item.placement, images_.Find(data->pictureId), data->sourceX, data->sourceY,
                      data->width, data->height, item.alpha, data->backColor, drawBound_);
            return;
        }
        case ENTITY_MIRROR: {
            // A mirror draws its source item's kind data at its own placement and alpha; a mirror
            // reached through a mirror draws nothing, ending chains.
            if (viaMirror) return;  // a mirror of a mirror draws nothing
            const auto* data = static_cast<const MirrorData*>(kind->data);
            const RenderLayer* source = GetLayer(data->sourceLayer);
            const LayerItem* from =
                source ? source->FindItem(static_cast<uint32_t>(data->sourceItem)) : nullptr;
            if (from) DrawItem(item, from->kind, true);
            return;
        }
        case ENTITY_PLANE: {
            const auto* s = static_cast<const PlaneSurfaceHead*>(kind->data);
            // The picture record holds 16-bit sizes, so larger planes are not drawn; planeImage_
            // is one member reused for every plane draw.
            if (!s->pixels || s->width <= 0 || s->height <= 0 || s->width > 0xFFFF || s->height > 0xFFFF)
                return;
            planeImage_ = {};
            planeImage_.width = static_cast<uint16_t>(s->width);
            planeImage_.height = static_cast<uint16_t>(s->height);
            planeImage_.pixels = reinterpret_cast<uint8_t*>(s->pixels);
            planeImage_.data_size = static_cast<uint32_t>(s->width) * s->height * 4;
            planeImage_.frame_count = 1;
            planeImage_.flags = IMAGE_ALPHA;
            DrawImage(dest, item.placement, &planeImage_, 0, 0, s->width, s->height, item.alpha,
                      s->drawBackColor, drawBound_);
            return;
        }
        case ENTITY_ANIMATION: {
            auto* data = static_cast<AnimationData*>(kind->data);
            // Animations flagged for it are advanced here to the frame time before drawing.
            if (data->flags & ANIM_RENDERER_ADVANCES) AdvanceFrames(data, frameTime_);
            if (data->pictureId == 0) return;
            DrawImage(dest, item.placement, images_.Find(data->pictureId), data->x, data->y, data->width,
                      data->height, item.alpha, kNoBackColor, drawBound_);
            return;
        }
        case ENTITY_POINTS:
            DrawPoints(item, kind);
            return;
        case ENTITY_PARTICLES:
            DrawParticles(kind, item.alpha);
            return;
        default:
            // Plain and rectangle-list items draw nothing.
            return;
    }
}

void SceneRenderer::DrawPoints(const LayerItem& item, const EntityKindBlock* kind) {
    const auto* list = static_cast<const PointListData*>(kind->data);
    const RenderLayer* layer = GetLayer(drawLayer_);
    PixelBuffer& w = work_.view;
    if (!layer || !list->head) return;
    // The layer point at the view's top-left corner, and the view's area.
    POINT origin = {0, 0};
    // Points are in layer coordinates; the view's area, cut to any clip rectangle, is where they
    // may land.
    layer->ToLayerPoint(&origin, 0, 0);
    RECT area = {origin.x, origin.y, origin.x + w.width, origin.y + w.height};
    if (item.placement->drawFlags & kDrawClipRect) {
        RECT clipped;
        if (!::IntersectRect(&clipped, &area, &item.placement->clip)) return;
        area = clipped;
    }
    std::vector<BlitPoint> points;
    points.reserve(static_cast<size_t>(list->count > 0 ? list->count : 0));
    // Colours are packed as 0xAARRGGBB from the point's channels.
    for (const ListPoint* p = list->head; p; p = p->next)
        points.push_back({p->x, p->y,
                          static_cast<uint32_t>(p->alpha) << 24 | static_cast<uint32_t>(p->red) << 16 |
                              static_cast<uint32_t>(p->green) << 8 | p->blue});
    const BlitRect a = {area.left, area.top, area.right, area.bottom};
    DrawPointList(w.Pixels32(), w.width, w.height, origin.x, origin.y, a, points.data(), points.size(),
                  item.alpha);
}

void SceneRenderer::DrawParticles(const EntityKindBlock* kind, double alpha) {
    (void)alpha;  // each particle carries its own
    const auto* d = static_cast<const EmitterData*>(kind->data);
    PixelBuffer& w = work_.view;
    if (!d->bitmap || d->bitmapWidth <= 0 || d->bitmapHeight <= 0 || !d->head) return;
    // Particles use the emitter's layer when it names a valid one, else the layer being drawn, to
    // convert their positions to view points.
    const int layer = d->layer >= 0 && d->layer < kLayerCount ? d->layer : drawLayer_;
    const bool perPixelAlpha = (d->pictureFlags & IMAGE_ALPHA) != 0;
    const int bw = d->bitmapWidth, bh = d->bitmapHeight;
    BlitArgs a = {};
    a.dst = w.Pixels32();
    a.dst_width = w.width;
    a.dst_height = w.height;
    a.clip = {0, 0, w.width, w.height};
    a.src = reinterpret_cast<const uint8_t*>(d->bitmap);
    a.src_width = bw;
    a.src_height = bh;
    a.width = bw;
    a.height = bh;
    a.color_key = 256;
    a.back_color = kNoBackColor;
    for (const Particle* p = d->head; p; p = p->next) {
        const int px = p->originX + p->offsetX, py = p->originY + p->offsetY;
        // The angle is truncated toward zero, so values between -1 and 1 draw unturned.
        const double turn = std::trunc(p->angle);
        POINT corner = {0, 0};
        if (turn == 0) {
            // Unturned particles are placed by the picture's top-left, HalfUp from the centre.
            ToViewPoint(&corner, layer, px - HalfUp(bw), py - HalfUp(bh));
        } else {
            // The turning blitters take the corner of the square around the centre.
            const int r = BoundingRadius(bw, bh);
            ToViewPoint(&corner, layer, px - r, py - r);
        }
        a.x = corner.x;
        a.y = corner.y;
        a.alpha = p->alpha;
        a.angle = turn;
        // Pictures with IMAGE_ALPHA blend per pixel; others draw masked.
        if (perPixelAlpha)
            turn == 0 ? BlitAlpha32(a) : BlitAlpha32Rotated(a);
        else
            turn == 0 ? BlitMasked32(a) : BlitMasked32Rotated(a);
    }
}

int SceneRenderer::HitTest(int x, int y) const {
    // Layers are searched from the top down to layer 1; the first hit wins, and layer 0 is never
    // tested.
    for (int i = kLayerCount - 1; i >= 1; --i) {
        const int id = layers_[i].HitTest(x, y);
        if (id) return id;
    }
    return 0;
}

// --- items ------------------------------------------------------------------

RenderLayer* SceneRenderer::GetLayer(int layer) {
    // Out-of-range layers give null, so each per-layer call below does nothing or returns 0 or
    // null.
    return layer >= 0 && layer < kLayerCount ? &layers_[layer] : nullptr;
}

const RenderLayer* SceneRenderer::GetLayer(int layer) const {
    return layer >= 0 && layer < kLayerCount ? &layers_[layer] : nullptr;
}

uint32_t SceneRenderer::AddItem(int layer, const char* name, int entityId, EntityPlacement* placement,
                                double alpha, int shown, EntityKindBlock* kind) {
    RenderLayer* l = GetLayer(layer);
    return l ? l->AddItem(name, entityId, placement, alpha, shown, kind) : 0;
}

void SceneRenderer::UpdateItem(int layer, uint32_t item, int shown, double alpha) {
    if (RenderLayer* l = GetLayer(layer)) l->UpdateItem(item, shown, alpha);
}

void SceneRenderer::UpdateItemPlacement(int layer, uint32_t item, int shown, double alpha,
                                        EntityPlacement* placement) {
    if (RenderLayer* l = GetLayer(layer)) l->UpdateItemPlacement(item, shown, alpha, placement);
}

void SceneRenderer::RemoveItem(int layer, uint32_t item) {
    if (RenderLayer* l = GetLayer(layer)) l->RemoveItem(item);
}

int SceneRenderer::SetItemClickable(int layer, uint32_t item, int on) {
    RenderLayer* l = GetLayer(layer);
    return l ? l->SetItemClickable(item, on) : 0;
}

int SceneRenderer::GetItemEntityId(int layer, uint32_t item) const {
    const RenderLayer* l = GetLayer(layer);
    return l ? l->GetItemEntityId(item) : 0;
}

void SceneRenderer::ForceRedrawItem(int layer, uint32_t item) {
    if (RenderLayer* l = GetLayer(layer)) l->ForceRedraw(item);
}

const LayerItem* SceneRenderer::FindItem(int layer, uint32_t item) const {
    const RenderLayer* l = GetLayer(layer);
    return l ? l->FindItem(item) : nullptr;
}

size_t SceneRenderer::GetItemCount(int layer) const {
    const RenderLayer* l = GetLayer(layer);
    return l ? l->GetItemCount() : 0;
}

// Modal state lives only on kModalLayer.
void SceneRenderer::PushModal(uint32_t item) { layers_[kModalLayer].PushModal(item); }

void SceneRenderer::RemoveModal(uint32_t item) { layers_[kModalLayer].RemoveModal(item); }

int SceneRenderer::GetModalTop() const { return layers_[kModalLayer].GetModalTop(); }

void SceneRenderer::SetImageLookup(const ImageLookup& lookup) {
    images_ = lookup;
    // The layers get the same lookup so pixel-exact hits resolve picture ids as drawing does.
    for (RenderLayer& layer : layers_) layer.SetImageLookup(lookup);
}
