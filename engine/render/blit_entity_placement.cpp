/*
 * Copies an entity's placement field by field into a BlitPlacement and draws through that
 * overload; a null placement draws nothing.
 */
#include "engine/render/blit_draw_image.h"
#include "engine/entities/entity.h"

void DrawImage(PixelBuffer* dest, EntityPlacement* placement, const EngineImage* picture, int sx, int sy,
               int width, int height, double alpha, uint32_t back_color, const BlitRect* bound) {
    if (placement == nullptr) return;
    BlitPlacement p;
    p.angle = placement->angle;
    p.view_x = placement->viewX;
    p.view_y = placement->viewY;
    p.x = placement->x;
    p.y = placement->y;
    p.width = placement->width;
    p.height = placement->height;
    p.radius = placement->radius;
    p.draw_flags = placement->drawFlags;
    p.clip = {placement->clip.left, placement->clip.top, placement->clip.right, placement->clip.bottom};
    DrawImage(dest, &p, picture, sx, sy, width, height, alpha, back_color, bound);
    // Only the radius is written back, since the other overload may compute it.
    placement->radius = p.radius;
}
