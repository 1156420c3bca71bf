// DrawImage: the entry of every picture draw. Clamps the source rectangle,
// scales it to the drawn size and draws with the blitter that a table of
// (picture kind, turned, flags) picks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/blit.h"
#include "engine/pictures/engine_image.h"
#include "engine/render/pixel_buffer.h"

// Draw flags read by DrawImage.
enum : uint32_t {
    DRAW_CLIP = 0x2,         // the clip rectangle applies
    DRAW_OVER_OPAQUE = 0x8,  // only over destination pixels of alpha 255
    DRAW_SMOOTH = 0x20,      // bilinear 16.16 rotation
    DRAW_INVERT = 0x800,     // with picture flag 0x1: invert under the shape
};

struct EntityPlacement;

// The placement fields the blitters read (a view of the entity's placement).
struct BlitPlacement {
    double angle;        // degrees, 0 = unrotated
    int view_x, view_y;  // centre in destination coordinates
    int x, y;            // centre in layer coordinates
    int width, height;   // the drawn size
    int radius;          // bounding radius; computed and written back when not above 0
    uint32_t draw_flags;
    BlitRect clip;
};

// The picture forms the blitters take.
enum class DrawKind : uint8_t {
    kPlain32,       // 32-bit, the alpha byte a mask
    kAlpha32,       // 32-bit with per-pixel alpha (IMAGE_ALPHA)
    kIndexed,       // one palette index per pixel
    kIndexedAlpha,  // (index, alpha) pairs
};
// Whether a row takes upright or turned placements. A picture with alpha is
// turned at any angle other than 0, the others only from a whole degree.
enum class DrawTurn : uint8_t { kUpright, kTurned, kEither };
// What else picks the blitter.
enum : uint32_t {
    DRAW_PICK_INVERT = 0x1,        // DRAW_INVERT on a picture with IMAGE_COLOR_KEY
    DRAW_PICK_VISIBLE = 0x2,       // alpha != 0.0
    DRAW_PICK_OVER_OPAQUE = 0x4,   // DRAW_OVER_OPAQUE
    DRAW_PICK_SMOOTH = 0x8,        // DRAW_SMOOTH
    DRAW_PICK_SEE_THROUGH = 0x10,  // IMAGE_COLOR_KEY or alpha < 1.0
};
// One row of the table: (kind, turned, (pick & mask) == value) -> draw; a
// null draw draws nothing.
struct DrawRule {
    DrawKind kind;
    DrawTurn turned;
    uint32_t mask, value;
    void (*draw)(const BlitArgs&);
    const char* name;
};
// The table, in the order it is searched.
const DrawRule* DrawRules(size_t* count);
// Its first row that matches (never null).
const DrawRule* PickDrawRule(DrawKind kind, bool turned, uint32_t pick);
// The row DrawImage draws the picture with at this placement and alpha.
const DrawRule* PickDrawRule(const EngineImage& picture, const BlitPlacement& placement, double alpha);

BlitRect ClipRectOfPlacement(const PixelBuffer& dest, const BlitPlacement& placement);

// Nothing is drawn for a null or non-32-bit destination, a null picture or
// pixels, a source rectangle outside the picture, or a drawn size not above 0.
// bound, when given, cuts the clip rectangle further (the pixels inside it
// are drawn as without it).
void DrawImage(PixelBuffer* dest, BlitPlacement* placement, const EngineImage* picture, int sx, int sy,
               int width, int height, double alpha, uint32_t back_color, const BlitRect* bound = nullptr);
// The same for an entity's placement (its radius is written back).
void DrawImage(PixelBuffer* dest, EntityPlacement* placement, const EngineImage* picture, int sx, int sy,
               int width, int height, double alpha, uint32_t back_color, const BlitRect* bound = nullptr);

// The log line of an indexed picture without palette.
extern const char kLogNoPalette[];
