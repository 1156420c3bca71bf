// Plane entities (kind ENTITY_PLANE, 平面): an entity that owns a 32-bit
// pixel surface the program draws into at run time - fills, borders, single
// pixels, pictures and mark-up text. The renderer blits the surface like a
// picture, onto the surface's draw back colour when one is set.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "engine/entities/entity.h"
#include "engine/render/render_layer_kind_data.h"
#include "engine/text/text_layout.h"

class RichTextRenderer;

// The colour key of every plane; drawing in it gives transparent pixels.
constexpr COLORREF kPlaneColorKey = 0xff00ff;
// Largest surface: the renderer draws sides of up to 16 bits, and the pixel
// array stays a sane size.
constexpr int kPlaneMaxSide = 0xFFFF;
constexpr int64_t kPlaneMaxPixels = 16LL * 1024 * 1024;
// What the plane writers return when they drew.
constexpr int kPlaneDrawn = 999999;

// The plane's kind data: the head the renderer reads, then the text fields.
struct PlaneSurface {
    PlaneSurfaceHead head;
    RichTextRenderer* textRenderer;  // null: a temporary renderer per call
    TextStyle textStyle;
};
static_assert(offsetof(PlaneSurface, head) == 0, "the renderer reads the head at the start");

namespace PlaneEntity {

// COLORREF 0x00BBGGRR to 0xAARRGGBB, alpha 0 when the colour is the key.
uint32_t ToPixel(COLORREF colour, COLORREF key);

// The surface (null unless a plane with its kind block).
PlaneSurface* Surface(Entity* entity);
// Frees the pixels when owned, and the surface (the entity's free callback).
void FreeSurface(void* data, int size);

// Nothing for a size not above 0 or too large (kPlaneMaxSide,
// kPlaneMaxPixels); 0 then. An earlier surface is freed first.
int Create(Entity* entity, int width, int height, COLORREF backColour);
int Create(Entity* entity, int width, int height, int ignored, COLORREF backColour);

void Clear(Entity* entity);
void SetBackColour(Entity* entity, COLORREF colour);
void SetSecondColour(Entity* entity, COLORREF colour);
void SetPixel(Entity* entity, int x, int y, COLORREF colour);
void DrawBorder(Entity* entity, COLORREF colour);
// Returns the pixel of `to`.
uint32_t ReplaceColour(Entity* entity, COLORREF from, COLORREF to);
// Pixels of the key's colour get alpha 0; then the entity is committed.
void KeyToTransparent(Entity* entity);
// Rescales the pixels; the entity's own width and height stay.
void Resize(Entity* entity, int width, int height);
uint32_t* GetPixels(Entity* entity);

// Mark-up text at (x, y) in the plane's style; then KeyToTransparent.
void DrawText(Entity* entity, int x, int y, const char* text);
// The surface takes the measured size of the text; then KeyToTransparent.
void ResizeToText(Entity* entity, const char* text);
// Draws the picture's rectangle (source x, y, width, height) scaled to
// width x height (0: the surface's) with its top-left at (x, y); then
// KeyToTransparent. Nothing when the picture is not loaded.
void DrawImage(Entity* entity, int x, int y, int pictureId, int sourceX, int sourceY, int sourceWidth,
               int sourceHeight, int width, int height, double angle, double alpha, COLORREF backColour);
// The same for a frame rectangle (EngineSystem::FrameRect: picture id,
// source x and y, width, height).
template <typename FrameRectT>
void DrawImage(Entity* entity, int x, int y, const FrameRectT& frame, int width, int height, double angle,
               double alpha, COLORREF backColour) {
    DrawImage(entity, x, y, frame.pictureId, frame.sourceX, frame.sourceY, frame.width, frame.height, width,
              height, angle, alpha, backColour);
}

// The renderer must outlive the plane (the shared one lives as long as the program).
void SetTextRenderer(Entity* entity, RichTextRenderer* renderer, int copyStyle);
RichTextRenderer* GetTextRenderer(Entity* entity);
TextStyle* GetTextStyle(Entity* entity);
void SetTextColour(Entity* entity, COLORREF colour);
void SetFont(Entity* entity, int size, int weight, const char* face);

// Draws the picture centred at (cx, cy) at width x height into the surface
// when its bounding box meets it: kPlaneDrawn, else 0 (a null picture draws
// nothing).
int DrawPictureCentred(PlaneSurface* surface, const EngineImage* picture, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, int cx, int cy, int width, int height, double angle,
                       double alpha, COLORREF backColour);

}  // namespace PlaneEntity
