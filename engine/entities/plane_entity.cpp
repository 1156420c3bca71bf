/*
 * Implements plane entities: drawable 32-bit pixel surfaces kept as a PlaneSurface in the entity's
 * kind block. Create allocates the pixels, installs FreeSurface as the kind's free function and
 * clears the surface to the back colour. The drawing calls then write pixels directly, converting
 * COLORREF values so that the colour key becomes a pixel with alpha 0. Text goes through a
 * RichTextRenderer, either the plane's assigned one with the plane's style swapped in for the call
 * or a temporary one; pictures go through the blit code. Calls that end with KeyToTransparent also
 * commit the entity.
 */
#include "engine/entities/plane_entity.h"

#include <new>

#include "engine/render/blit.h"
#include "engine/render/blit_draw_image.h"
#include "engine/core/geometry.h"
#include "engine/entities/picture_entity.h"
#include "engine/text/text_renderer.h"

namespace {

constexpr int kPlaneTextWeight = 400;

// 0x00BBGGRR to 0x00RRGGBB.
uint32_t ToPixelRgb(COLORREF colour) {
    // For example, 0x00112233 (red 0x33) becomes 0x00332211.
    return (colour & 0xff) << 16 | (colour & 0xff00) | ((colour >> 16) & 0xff);
}

// Each side must be 1 .. kPlaneMaxSide and the area at most kPlaneMaxPixels; the area is computed
// in 64 bits so the product cannot overflow.
bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kPlaneMaxSide && height <= kPlaneMaxSide &&
           static_cast<int64_t>(width) * height <= kPlaneMaxPixels;
}

size_t PixelCount(const PlaneSurfaceHead& head) {
    return static_cast<size_t>(head.width) * static_cast<size_t>(head.height);
}

// Runs `use` with the plane's renderer in the plane's style (the renderer's
// own style put back after), or with a temporary renderer.
template <typename Use>
void WithPlaneRenderer(PlaneSurface* s, Use use) {
    // The renderer's own style is saved and restored so the plane's style does not remain on a
    // renderer that other code also uses.
    if (RichTextRenderer* r = s->textRenderer) {
        TextStyle saved;
        r->GetStyle(&saved);
        r->SetStyle(s->textStyle);
        use(r);
        r->SetStyle(saved);
        return;
    }
    RichTextRenderer temporary;
    temporary.SetStyle(s->textStyle);
    use(&temporary);
}

}  // namespace

namespace PlaneEntity {

// The key colour gets alpha 0 and every other colour gets 0xff. For example, ToPixel(0x000000FF)
// with a different key is 0xFFFF0000.
uint32_t ToPixel(COLORREF colour, COLORREF key) {
    return (colour == key ? 0u : 0xff000000u) | ToPixelRgb(colour);
}

PlaneSurface* Surface(Entity* entity) {
    if (!entity || entity->GetKind() != ENTITY_PLANE) return nullptr;
    EntityKindBlock* block = entity->GetKindBlock();
    return block ? static_cast<PlaneSurface*>(block->data) : nullptr;
}

// Pixels are deleted only when a byte count is recorded; the size argument is unused.
void FreeSurface(void* data, int size) {
    (void)size;
    auto* s = static_cast<PlaneSurface*>(data);
    if (!s) return;
    if (s->head.pixelBytes != 0) delete[] reinterpret_cast<uint8_t*>(s->head.pixels);
    delete s;
}

int Create(Entity* entity, int width, int height, COLORREF backColour) {
    if (!entity || entity->GetKind() != ENTITY_PLANE || !SizeAllowed(width, height)) return 0;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Pixels are allocated before anything else is touched, so a refused size or a failed
    // allocation returns 0 with the old surface still in place.
    uint8_t* pixels = new (std::nothrow) uint8_t[bytes];
    if (!pixels) return 0;

    EntityKindBlock* block = entity->GetKindBlock();
    if (block) {
        // The block record stays (the layer item points at it); its data goes.
        entity->GetFreeFn()(block->data, block->dataSize);
        block->data = nullptr;
    } else {
        block = new EntityKindBlock{};
    }
    auto* s = new PlaneSurface{};
    s->head.width = width;
    s->head.height = height;
    s->head.pixels = reinterpret_cast<uint32_t*>(pixels);
    s->head.pixelBytes = static_cast<int>(bytes);
    s->head.backColor = backColour;
    // The key and the draw back colour both start as kPlaneColorKey; SetSecondColour changes only
    // the draw back colour.
    s->head.colorKey = kPlaneColorKey;
    s->head.drawBackColor = kPlaneColorKey;
    s->textRenderer = nullptr;
    CopyTextFace(s->textStyle.face, kTextDefaultFace);
    // The default text size and advance are half the plane height, for example 20 for a 40-row
    // plane, and wrapping is on.
    s->textStyle.size = height / 2;
    s->textStyle.advance = height / 2;
    s->textStyle.weight = kPlaneTextWeight;
    s->textStyle.wrap = 1;

    block->kind = ENTITY_PLANE;
    block->resource = 0;
    block->dataSize = static_cast<int>(sizeof(PlaneSurface));
    block->width = width;
    block->height = height;
    block->data = s;
    block->extra = 0;
    entity->SetFreeFn(FreeSurface);
    entity->SetKindBlock(block);
    // The entity takes the surface's size, and Clear fills the fresh, uninitialised pixels.
    entity->SetSize(width, height);
    Clear(entity);
    return 1;
}

int Create(Entity* entity, int width, int height, int ignored, COLORREF backColour) {
    (void)ignored;
    return Create(entity, width, height, backColour);
}

void Clear(Entity* entity) {
    PlaneSurface* s = Surface(entity);
    if (!s || !s->head.pixels) return;
    // A back colour equal to the key fills with 0, fully transparent black, rather than the key's
    // RGB with alpha 0.
    const uint32_t fill =
        s->head.backColor == s->head.colorKey ? 0u : ToPixel(s->head.backColor, s->head.colorKey);
    uint32_t* p = s->head.pixels;
    for (size_t i = 0, n = PixelCount(s->head); i < n; ++i) p[i] = fill;
}

// Changing the back colour repaints the whole surface and erases what was drawn.
void SetBackColour(Entity* entity, COLORREF colour) {
    PlaneSurface* s = Surface(entity);
    if (!s) return;
    s->head.backColor = colour;
    Clear(entity);
}

void SetSecondColour(Entity* entity, COLORREF colour) {
    if (PlaneSurface* s = Surface(entity)) s->head.drawBackColor = colour;
}

void SetPixel(Entity* entity, int x, int y, COLORREF colour) {
    PlaneSurface* s = Surface(entity);
    if (!s || !s->head.pixels) return;
    // Coordinates outside the surface are ignored, so callers need no clipping.
    if (x < 0 || x >= s->head.width || y < 0 || y >= s->head.height) return;
    s->head.pixels[static_cast<size_t>(y) * s->head.width + x] = ToPixel(colour, s->head.colorKey);
}

// Corner pixels are written twice; each write goes through SetPixel's bounds check.
void DrawBorder(Entity* entity, COLORREF colour) {
    PlaneSurface* s = Surface(entity);
    if (!s) return;
    const int w = s->head.width, h = s->head.height;
    for (int x = 0; x < w; ++x) SetPixel(entity, x, 0, colour);
    for (int y = 0; y < h; ++y) SetPixel(entity, 0, y, colour);
    for (int y = 0; y < h; ++y) SetPixel(entity, w - 1, y, colour);
    for (int x = 0; x < w; ++x) SetPixel(entity, x, h - 1, colour);
}

// Matching is done on converted pixels, so only opaque pixels of `from` are replaced, or the key
// pixels with alpha 0 when `from` is the key. Replacing with the key makes those pixels
// transparent. The converted `to` is returned, using kPlaneColorKey when there is no surface.
uint32_t ReplaceColour(Entity* entity, COLORREF from, COLORREF to) {
    PlaneSurface* s = Surface(entity);
    if (!s) return ToPixel(to, kPlaneColorKey);
    const uint32_t a = ToPixel(from, s->head.colorKey);
    const uint32_t b = ToPixel(to, s->head.colorKey);
    if (uint32_t* p = s->head.pixels)
        for (size_t i = 0, n = PixelCount(s->head); i < n; ++i)
            if (p[i] == a) p[i] = b;
    return b;
}

// Clears the alpha of every pixel whose RGB equals the key and keeps its RGB, so text or pictures
// drawn in the key colour become transparent. The entity is committed even when it has no surface.
void KeyToTransparent(Entity* entity) {
    if (!entity) return;
    PlaneSurface* s = Surface(entity);
    if (s && s->head.pixels) {
        const uint32_t key = ToPixelRgb(s->head.colorKey);
        uint32_t* p = s->head.pixels;
        for (size_t i = 0, n = PixelCount(s->head); i < n; ++i)
            if ((p[i] & 0x00ffffffu) == key) p[i] &= 0x00ffffffu;
    }
    entity->Commit();
}

// Acts only on a change of size within the limits; the old content is scaled into the new buffer,
// not cleared.
void Resize(Entity* entity, int width, int height) {
    PlaneSurface* s = Surface(entity);
    if (!s || !s->head.pixels || width < 1 || height < 1) return;
    if (width == s->head.width && height == s->head.height) return;
    if (!SizeAllowed(width, height)) return;
    uint8_t* scaled = ScalePixels32(reinterpret_cast<const uint8_t*>(s->head.pixels), s->head.width, 0, 0,
                                    s->head.width, s->head.height, width, height);
    if (!scaled) return;
    if (s->head.pixelBytes != 0) delete[] reinterpret_cast<uint8_t*>(s->head.pixels);
    s->head.pixels = reinterpret_cast<uint32_t*>(scaled);
    s->head.width = width;
    s->head.height = height;
    // The recorded byte count makes FreeSurface delete the scaled buffer later.
    s->head.pixelBytes = width * height * 4;
    EntityKindBlock* block = entity->GetKindBlock();
    // The kind block's size follows the surface.
    block->width = width;
    block->height = height;
}

uint32_t* GetPixels(Entity* entity) {
    PlaneSurface* s = Surface(entity);
    return s ? s->head.pixels : nullptr;
}

// Text is drawn in the plane's style; then key-coloured pixels are made transparent and the entity
// is committed.
void DrawText(Entity* entity, int x, int y, const char* text) {
    PlaneSurface* s = Surface(entity);
    if (!s || !s->head.pixels || !text) return;
    WithPlaneRenderer(s, [&](RichTextRenderer* r) {
        r->DrawText(s->head.pixels, s->head.width, s->head.height, x, y, text);
    });
    KeyToTransparent(entity);
}

// The text is measured in the plane's style and the surface is resized to fit it. A refused size
// (0, over the limits, or unchanged) leaves the surface as it was. The entity is committed
// afterwards either way.
void ResizeToText(Entity* entity, const char* text) {
    PlaneSurface* s = Surface(entity);
    if (!s || !text) return;
    int width = 0, height = 0;
    WithPlaneRenderer(s, [&](RichTextRenderer* r) { r->MeasureText(0, 0, text, &width, &height); });
    Resize(entity, width, height);
    KeyToTransparent(entity);
}

int DrawPictureCentred(PlaneSurface* surface, const EngineImage* picture, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, int cx, int cy, int width, int height, double angle,
                       double alpha, COLORREF backColour) {
    // Returns 0 when the surface has no pixels or the target box misses it entirely, and
    // kPlaneDrawn otherwise.
    if (!surface || !surface->head.pixels) return 0;
    const int radius = width > 0 && height > 0 ? BoundingRadius(width, height) : 0;
    int left, top, right, bottom;
    // A rotated picture can reach anywhere within its bounding radius, so the test box is the
    // square around that radius. Unrotated, it is the width x height box: width 5 at cx 10 gives
    // left 7 and right 12.
    if (angle != 0.0) {
        left = cx - radius;
        top = cy - radius;
        right = cx + radius;
        bottom = cy + radius;
    } else {
        left = cx - (width + 1) / 2;
        top = cy - (height + 1) / 2;
        right = left + width;
        bottom = top + height;
    }
    const int w = surface->head.width, h = surface->head.height;
    // Only a box wholly outside the surface is rejected; a partial overlap is cut by the clip
    // rectangle, which covers the whole surface.
    if (right < 0 || left >= w || top >= h || bottom < 0) return 0;
    PixelBuffer target = {reinterpret_cast<uint8_t*>(surface->head.pixels), w, h, 4, kPlaneColorKey};
    BlitPlacement placement = {};
    placement.angle = angle;
    placement.view_x = placement.x = cx;
    placement.view_y = placement.y = cy;
    placement.width = width;
    placement.height = height;
    placement.radius = radius;
    placement.clip = {0, 0, w, h};
    ::DrawImage(&target, &placement, picture, sourceX, sourceY, sourceWidth, sourceHeight, alpha, backColour);
    return kPlaneDrawn;
}

// x and y give the top-left corner and are turned into the centre: x 0 with width 5 gives cx 3. A
// width or height of 0 means the surface's own size.
void DrawImage(Entity* entity, int x, int y, int pictureId, int sourceX, int sourceY, int sourceWidth,
               int sourceHeight, int width, int height, double angle, double alpha, COLORREF backColour) {
    PlaneSurface* s = Surface(entity);
    const EngineImage* picture = LookupPicture(pictureId);
    if (!s || !picture) return;
    if (width == 0) width = s->head.width;
    if (height == 0) height = s->head.height;
    DrawPictureCentred(s, picture, sourceX, sourceY, sourceWidth, sourceHeight, x + (width + 1) / 2,
                       y + (height + 1) / 2, width, height, angle, alpha, backColour);
    KeyToTransparent(entity);
}

// With copyStyle set, the plane takes the renderer's current style; a null renderer makes the text
// calls use a temporary renderer.
void SetTextRenderer(Entity* entity, RichTextRenderer* renderer, int copyStyle) {
    PlaneSurface* s = Surface(entity);
    if (!s) return;
    s->textRenderer = renderer;
    if (copyStyle && renderer) renderer->GetStyle(&s->textStyle);
}

RichTextRenderer* GetTextRenderer(Entity* entity) {
    PlaneSurface* s = Surface(entity);
    return s ? s->textRenderer : nullptr;
}

TextStyle* GetTextStyle(Entity* entity) {
    PlaneSurface* s = Surface(entity);
    return s ? &s->textStyle : nullptr;
}

void SetTextColour(Entity* entity, COLORREF colour) {
    if (PlaneSurface* s = Surface(entity)) s->textStyle.colour = colour;
}

// The advance follows the size, as it does in Create.
void SetFont(Entity* entity, int size, int weight, const char* face) {
    PlaneSurface* s = Surface(entity);
    if (!s) return;
    s->textStyle.size = size;
    s->textStyle.advance = size;
    s->textStyle.weight = weight;
    CopyTextFace(s->textStyle.face, face);
}

}  // namespace PlaneEntity
