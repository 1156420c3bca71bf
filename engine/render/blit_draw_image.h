// DrawImage: the entry of every picture draw. Clamps the source rectangle,
// scales it to the drawn size and dispatches to one blitter of the family.
#pragma once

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

BlitRect ClipRectOfPlacement(const PixelBuffer& dest, const BlitPlacement& placement);

// Nothing is drawn for a null or non-32-bit destination, a null picture or
// pixels, a source rectangle outside the picture, or a drawn size not above 0.
// bound, when given, cuts the clip rectangle further (the pixels inside it
// are drawn as without it).
void DrawImage(PixelBuffer* dest, BlitPlacement* placement, const EngineImage* picture, int sx,
               int sy, int width, int height, double alpha, uint32_t back_color,
               const BlitRect* bound = nullptr);
// The same for an entity's placement (its radius is written back).
void DrawImage(PixelBuffer* dest, EntityPlacement* placement, const EngineImage* picture, int sx,
               int sy, int width, int height, double alpha, uint32_t back_color,
               const BlitRect* bound = nullptr);

// The log line of an indexed picture without palette.
extern const char kLogNoPalette[];
