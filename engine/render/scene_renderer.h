// SceneRenderer: the engine's software compositor. It owns a 32-bit work
// buffer of the view's size, a memory DC with a bitmap compatible with the
// screen, a pre-drawn background and five render layers. Each frame it
// composes the background and the items of layers 1 to 4 that meet the
// frame's dirty rectangles, converts the buffer to the screen's pixel form
// and copies only the dirty rectangles onto the target.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/render/blit.h"
#include "engine/pictures/engine_image.h"
#include "engine/entities/entity.h"
#include "engine/render/pixel_buffer.h"
#include "engine/render/render_layer.h"

constexpr int kRenderSuccess = 999999;
constexpr int kBackgroundTileCount = 100;
// Background modes.
constexpr int kBackgroundReadBack = 1;  // keep what the target shows
constexpr int kBackgroundPicture = 2;
constexpr int kBackgroundFill = 4;
constexpr int kBackgroundTwoPictures = 5;
// Background flag: keep the background pre-drawn in its own buffer.
constexpr uint32_t kBackgroundPredrawn = 0x1;
// Largest view side the buffers are made for: beyond any screen of the time,
// and 8192 * 8192 * 4 bytes still fits a 32-bit size.
constexpr int kMaxViewSide = 8192;
// The work buffer's colour key.
constexpr uint32_t kWorkColorKey = 0xff00ff;

struct BackgroundTile {
    int imageId;
    int sourceX, sourceY;
    int width, height;
    const uint8_t* pixels;  // the picture's 32-bit pixels
};

class SceneRenderer {
public:
    SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    virtual ~SceneRenderer();

    // --- surface and view ---
    virtual void AttachScreen(HDC target, int width, int height);
    int EnsureSurface(HDC target, int width, int height);
    void CreateSurface(HDC target, int width, int height);
    void SetViewSize(int width, int height);
    void SetWorldSize(int width, int height);
    void SetLayerView(int layer, int width, int height);
    void ReleaseSurfaces();
    int GetViewWidth() const { return viewport_.viewWidth; }
    int GetViewHeight() const { return viewport_.viewHeight; }
    int GetBitsPerPixel() const { return bitsPerPixel_; }
    int GetBytesPerPixel() const { return bytesPerPixel_; }
    HDC GetMemoryDC() const { return memoryDc_; }

    // --- scrolling and view ---
    void ScrollTo(int x, int y, int redrawBackground);
    void ScrollBy(int dx, int dy);
    void GetViewport(Viewport* out) const;
    virtual void ToLayerPoint(POINT* out, int layer, int x, int y) const;
    void ToViewPoint(POINT* out, int layer, int x, int y) const;
    int ClipRectToView(int layer, RECT* rect) const;

    // --- background ---
    virtual int SetBackgroundMode(int mode);
    int GetBackgroundMode() const { return backgroundMode_; }
    int SetBackgroundImage(int imageId, int sourceX, int sourceY, int width, int height, uint32_t flags);
    void RedrawBackground();
    int PrepareBackground();
    void DrawBackground(PixelBuffer* buffer);
    void FillShape(PixelBuffer* buffer, const EntityPlacement& placement, COLORREF color);
    int SetMode(int mode);
    // Fill colour of mode 4; a change marks the whole view dirty.
    void SetFillColor(COLORREF color);
    COLORREF GetFillColor() const { return fillColor_; }
    int GetTileCount() const { return tileCount_; }
    const BackgroundTile& GetTile(int i) const { return tiles_[i]; }
    uint32_t GetBackgroundFlags() const { return backgroundFlags_; }

    // --- dirty marking and drawing ---
    void InvalidateRect(int left, int top, int right, int bottom);
    virtual void InvalidateRect(const RECT& rect);
    void InvalidateAll();
    void SetFullRedraw(int on) { fullRedraw_ = on ? 1 : 0; }
    int GetFullRedraw() const { return fullRedraw_; }
    // 0 when a frame was composed and written, -1 when nothing changed.
    virtual int RenderFrame(uint32_t now, HDC target);
    // View point -> entity id of the topmost clickable item (layers 4 to 1).
    int HitTest(int x, int y) const;
    uint32_t GetFrameTime() const { return frameTime_; }
    const std::vector<RECT>& GetDirtyRects() const { return dirtyRects_; }
    int GetRedrawFlag() const { return redraw_; }
    void SetRedrawFlag(int flag) { redraw_ = flag; }
    const PixelBuffer& GetWorkBuffer() const { return work_.view; }
    // Items each layer drew in the last frame that drew.
    size_t GetDrawnItemCount() const { return drawnItems_; }
    // Writes the work buffer into a bitmap in the bitmap's own pixel form.
    bool WriteSurface(HBITMAP bitmap);

    // --- items, forwarded to the layer with the given number ---
    virtual uint32_t AddItem(int layer, const char* name, int entityId, EntityPlacement* placement,
                             double alpha, int shown, EntityKindBlock* kind);
    virtual void UpdateItem(int layer, uint32_t item, int shown, double alpha);
    virtual void UpdateItemPlacement(int layer, uint32_t item, int shown, double alpha,
                                     EntityPlacement* placement);
    virtual void RemoveItem(int layer, uint32_t item);
    virtual int SetItemClickable(int layer, uint32_t item, int on);
    virtual int GetItemEntityId(int layer, uint32_t item) const;
    void ForceRedrawItem(int layer, uint32_t item);
    const LayerItem* FindItem(int layer, uint32_t item) const;
    size_t GetItemCount(int layer) const;
    RenderLayer* GetLayer(int layer);
    const RenderLayer* GetLayer(int layer) const;

    // --- modal stack of layer 4 ---
    virtual void PushModal(uint32_t item);
    virtual void RemoveModal(uint32_t item);
    // Entity id of the modal top, 0 when the stack is empty.
    virtual int GetModalTop() const;

    // Where pictures come from (by resource id); without it pictures draw nothing.
    void SetImageLookup(const ImageLookup& lookup);
    const ImageLookup& GetImageLookup() const { return images_; }

private:
    struct OwnedBuffer {
        std::vector<uint32_t> store;
        PixelBuffer view = {nullptr, 0, 0, 4, kWorkColorKey};
        bool Resize(int width, int height);
        void Free();
    };

    void ClampScroll();
    void CollectDirtyRects();
    // Whether this frame may compose only its dirty rectangles: the
    // background rewrites every pixel of them (pre-drawn, or a fill covering
    // the whole buffer) and nothing asks for the whole frame.
    bool ComposesByRects() const;
    bool BackgroundIsPredrawn() const;
    // The dirty rectangles cut to the work buffer (empty ones left out), and
    // whether together they reach the buffer's area.
    void ClipDirtyRects();
    void PrepareBackgroundRects();
    // Writes the dirty rectangles of the work buffer into the memory DIB.
    void WriteDirtyRects();
    HBITMAP CreateSurfaceBitmap(HDC target, int width, int height);
    void DrawLayer(int layer, bool byRects);
    void DrawItem(const LayerItem& item, const EntityKindBlock* kind, bool viaMirror);
    void DrawParticles(const EntityKindBlock* kind, double alpha);
    void DrawPoints(const LayerItem& item, const EntityKindBlock* kind);
    void ReadBack(HDC target);
    void DrawTileGrid(PixelBuffer* buffer);
    EntityPlacement ViewPlacement() const;
    void ScrollLayers();

    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    // The memory bitmap is a DIB section in the screen's pixel form, so a
    // frame writes only its dirty rectangles into it; null when it is not.
    uint8_t* surfaceBits_ = nullptr;
    int surfaceStride_ = 0;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::vector<RECT> frameRects_;  // the dirty rectangles cut to the work buffer
    bool frameRectsCoverAll_ = false;
    const BlitRect* drawBound_ = nullptr;  // DrawItem: where the drawing may stop
    HDC memoryDc_ = nullptr;
    int bitsPerPixel_ = 32;
    int bytesPerPixel_ = 4;
    int redraw_ = 0;
    int fullRedraw_ = 0;
    int modeTriple_[3] = {0, 0, 0};
    OwnedBuffer work_{};
    int backgroundMode_ = kBackgroundFill;
    OwnedBuffer background_{};
    std::vector<uint8_t> convert_;  // the screen-form copy handed to SetBitmapBits
    BackgroundTile tiles_[kBackgroundTileCount] = {};
    int tileCount_ = 0, tileWidth_ = 0, tileHeight_ = 0, columns_ = 0, rows_ = 0;
    uint32_t backgroundFlags_ = 0;
    COLORREF fillColor_ = 0;
    Viewport viewport_ = {};
    RenderLayer layers_[kLayerCount];
    std::vector<RECT> dirtyRects_;
    uint32_t frameTime_ = 0;
    EngineImage planeImage_ = {};
    ImageLookup images_;
    size_t drawnItems_ = 0;
    int drawLayer_ = 0;  // the layer DrawLayer is drawing
};
