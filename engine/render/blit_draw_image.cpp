/*
 * DrawImage draws a picture, or a frame of it, centred at a placement's view position into a
 * 32-bit pixel buffer. It checks the buffer and the picture's data size, then clamps the source
 * rectangle. It places the top-left corner and, when the drawn size differs from the requested
 * one, scales into a thread-local buffer. The clip comes from the whole buffer, the placement's
 * clip and an optional bound. PickDrawRule turns picture flags, angle, draw flags and alpha into a
 * kind, a turn and pick bits, and the first matching row of kDrawRules supplies the blitter.
 */
#include "engine/render/blit_draw_image.h"
#include "engine/core/geometry.h"

#include "engine/core/engine_log.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Logged by DrawImage when a picture with either palette flag has a null palette; nothing is then
// drawn.
const char kLogNoPalette[] = "256color pic without rgbquad!";

// Moves placement.clip by (x - view_x, y - view_y), then clamps it to the buffer: clip.left 5 with
// x 100 and view_x 40 gives 65. It does not check that left stays below right.
BlitRect ClipRectOfPlacement(const PixelBuffer& dest, const BlitPlacement& p) {
    const int mx = p.x - p.view_x, my = p.y - p.view_y;
    BlitRect r = {p.clip.left + mx, p.clip.top + my, p.clip.right + mx, p.clip.bottom + my};
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > dest.width) r.right = dest.width;
    if (r.bottom > dest.height) r.bottom = dest.height;
    return r;
}

namespace {

// Adapters that fit InvertIndexedShape to the table's one-argument signature: true for the
// kIndexedAlpha row, false for the kIndexed row.
void InvertIndexedPairs(const BlitArgs& a) { InvertIndexedShape(a, true); }
void InvertIndexedBytes(const BlitArgs& a) { InvertIndexedShape(a, false); }

// Short aliases that keep each table row on one line.
constexpr uint32_t kInvert = DRAW_PICK_INVERT, kVisible = DRAW_PICK_VISIBLE;
constexpr uint32_t kOverOpaque = DRAW_PICK_OVER_OPAQUE, kSmooth = DRAW_PICK_SMOOTH;
constexpr uint32_t kSeeThrough = DRAW_PICK_SEE_THROUGH;
constexpr DrawTurn kUpright = DrawTurn::kUpright, kTurned = DrawTurn::kTurned, kEither = DrawTurn::kEither;

// (kind, turned, pick bits under mask == value) -> blitter; the first row that
// matches wins, and every kind ends in a row that takes the rest.
const DrawRule kDrawRules[] = {
    {DrawKind::kAlpha32, kEither, kInvert | kVisible, kInvert | kVisible, InvertShape32, "InvertShape32"},
    {DrawKind::kAlpha32, kEither, kInvert, kInvert, nullptr, "nothing (alpha 0)"},
    {DrawKind::kAlpha32, kUpright, kOverOpaque, kOverOpaque, BlitAlpha32OverOpaque, "BlitAlpha32OverOpaque"},
    {DrawKind::kAlpha32, kUpright, 0, 0, BlitAlpha32, "BlitAlpha32"},
    {DrawKind::kAlpha32, kTurned, kSmooth, kSmooth, BlitSmooth32, "BlitSmooth32"},
    {DrawKind::kAlpha32, kTurned, 0, 0, BlitAlpha32Rotated, "BlitAlpha32Rotated"},
    {DrawKind::kPlain32, kEither, kInvert | kVisible, kInvert | kVisible, InvertShape32, "InvertShape32"},
    {DrawKind::kPlain32, kEither, kInvert, kInvert, nullptr, "nothing (alpha 0)"},
    {DrawKind::kPlain32, kUpright, kSeeThrough, kSeeThrough, BlitMasked32, "BlitMasked32"},
    {DrawKind::kPlain32, kUpright, 0, 0, BlitCopy32, "BlitCopy32"},
    {DrawKind::kPlain32, kTurned, kSmooth, kSmooth, BlitSmooth32, "BlitSmooth32"},
    {DrawKind::kPlain32, kTurned, 0, 0, BlitMasked32Rotated, "BlitMasked32Rotated"},
    {DrawKind::kIndexedAlpha, kEither, kInvert, kInvert, InvertIndexedPairs, "InvertIndexedShape(pairs)"},
    {DrawKind::kIndexedAlpha, kUpright, kOverOpaque, kOverOpaque, BlitIndexedAlphaOverOpaque,
     "BlitIndexedAlphaOverOpaque"},
    {DrawKind::kIndexedAlpha, kUpright, 0, 0, BlitIndexedAlpha, "BlitIndexedAlpha"},
    {DrawKind::kIndexedAlpha, kTurned, kSmooth, kSmooth, BlitIndexedAlphaSmooth, "BlitIndexedAlphaSmooth"},
    {DrawKind::kIndexedAlpha, kTurned, 0, 0, BlitIndexedAlphaRotated, "BlitIndexedAlphaRotated"},
    {DrawKind::kIndexed, kEither, kInvert, kInvert, InvertIndexedBytes, "InvertIndexedShape(bytes)"},
    {DrawKind::kIndexed, kUpright, 0, 0, BlitIndexed, "BlitIndexed"},
    {DrawKind::kIndexed, kTurned, kSmooth, kSmooth, BlitIndexedSmooth, "BlitIndexedSmooth"},
    {DrawKind::kIndexed, kTurned, 0, 0, BlitIndexedRotated, "BlitIndexedRotated"},
};

// The scaled copy of a draw, kept between draws so that a scaled picture
// does not cost a fresh allocation each frame.
thread_local std::vector<uint8_t> g_scaled;

}  // namespace

// Writes the row count into *count, which must not be null.
const DrawRule* DrawRules(size_t* count) {
    *count = sizeof kDrawRules / sizeof kDrawRules[0];
    return kDrawRules;
}

// Rows are tried in table order, so a row with mask 0 matches any pick and must come last for its
// kind. For kAlpha32, turned, pick SMOOTH|VISIBLE: both invert rows fail on the INVERT bit, the
// upright rows fail on the turn, and the next row matches to give BlitSmooth32.
const DrawRule* PickDrawRule(DrawKind kind, bool turned, uint32_t pick) {
    for (const DrawRule& r : kDrawRules) {
        if (r.kind != kind || (pick & r.mask) != r.value) continue;
        if (r.turned == DrawTurn::kEither || (r.turned == DrawTurn::kTurned) == turned) return &r;
    }
    return nullptr;  // not reached: every kind ends in a row for the rest
}

// Either palette flag makes the picture indexed, and IMAGE_ALPHA chooses between the two forms of
// each.
const DrawRule* PickDrawRule(const EngineImage& pic, const BlitPlacement& placement, double alpha) {
    const bool indexed = (pic.flags & (IMAGE_GLOBAL_PALETTE | IMAGE_LOCAL_PALETTE)) != 0;
    const bool has_alpha = (pic.flags & IMAGE_ALPHA) != 0;
    const DrawKind kind = indexed ? (has_alpha ? DrawKind::kIndexedAlpha : DrawKind::kIndexed)
                                  : (has_alpha ? DrawKind::kAlpha32 : DrawKind::kPlain32);
    // Pictures with alpha turn at any angle; the others only from a whole degree.
    const bool turned = has_alpha ? placement.angle != 0.0 : std::trunc(placement.angle) != 0.0;
    const uint32_t f = placement.draw_flags;
    uint32_t pick = 0;
    // Inversion counts only for colour-keyed pictures. VISIBLE is a separate bit, so a 32-bit
    // picture inverted at alpha 0 reaches the row that draws nothing.
    if ((f & DRAW_INVERT) && (pic.flags & IMAGE_COLOR_KEY)) pick |= DRAW_PICK_INVERT;
    if (alpha != 0.0) pick |= DRAW_PICK_VISIBLE;
    if (f & DRAW_OVER_OPAQUE) pick |= DRAW_PICK_OVER_OPAQUE;
    if (f & DRAW_SMOOTH) pick |= DRAW_PICK_SMOOTH;
    // Only the upright kPlain32 rows read this bit: with it set, BlitMasked32 is used instead of
    // BlitCopy32.
    if ((pic.flags & IMAGE_COLOR_KEY) || alpha < 1.0) pick |= DRAW_PICK_SEE_THROUGH;
    return PickDrawRule(kind, turned, pick);
}

void DrawImage(PixelBuffer* dest, BlitPlacement* placement, const EngineImage* pic, int sx, int sy, int width,
               int height, double alpha, uint32_t back_color, const BlitRect* bound) {
    // The blitters write 32-bit pixels, so any other buffer depth draws nothing.
    if (dest == nullptr || dest->pixels == nullptr || dest->bytes_per_pixel != 4) return;
    if (placement == nullptr || pic == nullptr || pic->pixels == nullptr) return;
    const int pw = placement->width, ph = placement->height;
    if (pw <= 0 || ph <= 0) return;

    const bool indexed = (pic->flags & (IMAGE_GLOBAL_PALETTE | IMAGE_LOCAL_PALETTE)) != 0;
    const bool has_alpha = (pic->flags & IMAGE_ALPHA) != 0;
    // Bytes per source pixel: 1 for an index, 2 for an (index, alpha) pair, 4 otherwise.
    const int bpp = indexed ? (has_alpha ? 2 : 1) : 4;
    // Frames count as one column of rows: 4 frames 32 high give 128 rows, and sy can reach any
    // frame.
    const int total_h = pic->frame_count > 1 ? pic->height * pic->frame_count : pic->height;
    // The product is taken in 64 bits so that a large picture cannot wrap. A 100 by 128 pair
    // picture needs 25600 bytes.
    if (static_cast<uint64_t>(pic->width) * total_h * bpp > pic->data_size) return;

    // 1. Clamp the source rectangle to the picture on all four sides.
    const int req_w = width, req_h = height;
    // The amount cut off on the left or top is kept for the corner shift below: sx -3 and width 10
    // become shift 3, width 7, sx 0.
    int shift_x = 0, shift_y = 0;
    if (sx < 0) {
        shift_x = -sx;
        width += sx;
        sx = 0;
    }
    if (sy < 0) {
        shift_y = -sy;
        height += sy;
        sy = 0;
    }
    // This cuts the right and bottom edges. A rectangle left empty by either cut draws nothing.
    if (height > total_h - sy) height = total_h - sy;
    if (width > pic->width - sx) width = pic->width - sx;
    if (width <= 0 || height <= 0) return;

    // 2. Top-left corner.
    const bool turned = placement->angle != 0.0;
    int x, y;
    // An upright picture's corner is the centre minus half the size, rounded up: pw 5 at view_x 10
    // gives x 7. A turned picture instead starts at the corner of a square of side twice the
    // radius.
    if (!turned) {
        x = placement->view_x - (pw + 1) / 2;
        y = placement->view_y - (ph + 1) / 2;
    } else {
        // The radius is computed only when not above 0 and is stored in the placement, so later
        // draws reuse it.
        if (placement->radius <= 0) placement->radius = BoundingRadius(pw, ph);
        x = placement->view_x - placement->radius;
        y = placement->view_y - placement->radius;
    }

    // 3. Indexed pictures need their palette.
    if (indexed && pic->palette == nullptr) {
        WriteGameLog(kLogNoPalette);
        return;
    }

    // The source starts as the whole picture, all frames included; the rectangle is set after
    // scaling.
    BlitArgs a;
    a.dst = dest->Pixels32();
    a.dst_width = dest->width;
    a.dst_height = dest->height;
    a.src = pic->pixels;
    a.src_width = pic->width;
    a.src_height = total_h;
    a.angle = placement->angle;
    a.palette = pic->palette;
    a.color_key = pic->color_key;
    a.alpha = alpha;
    a.back_color = back_color;

    // 4. Scaling into a temporary copy at the drawn size.
    if (pw != req_w || ph != req_h) {
        // The clamped rectangle is stretched to pw by ph, and the scaled copy becomes the source
        // from its origin, so no corner shift follows. If ScaleRect fails, nothing is drawn.
        if (!ScaleRect(&g_scaled, pic->pixels, pic->width, sx, sy, width, height, pw, ph, bpp)) return;
        a.src = g_scaled.data();
        a.src_width = pw;
        a.src_height = ph;
        sx = sy = 0;
        width = pw;
        height = ph;
    } else if (!turned) {
        // A rectangle cut on the left or top keeps its pixels where they were.
        x += shift_x;
        y += shift_y;
    }
    a.x = x;
    a.y = y;
    a.sx = sx;
    a.sy = sy;
    a.width = width;
    a.height = height;

    // 5. Clip rectangle.
    a.clip = {0, 0, dest->width, dest->height};
    // Without DRAW_CLIP the whole buffer is the clip.
    if (placement->draw_flags & DRAW_CLIP) a.clip = ClipRectOfPlacement(*dest, *placement);
    // bound can only narrow the clip, never widen it.
    if (bound != nullptr) {
        if (a.clip.left < bound->left) a.clip.left = bound->left;
        if (a.clip.top < bound->top) a.clip.top = bound->top;
        if (a.clip.right > bound->right) a.clip.right = bound->right;
        if (a.clip.bottom > bound->bottom) a.clip.bottom = bound->bottom;
        // A crossed or empty intersection becomes the all-zero rectangle, which leaves no pixel
        // inside the clip.
        if (a.clip.left >= a.clip.right || a.clip.top >= a.clip.bottom) a.clip = {0, 0, 0, 0};
    }

    // 6. The blitter of the table's first row that matches.
    const DrawRule* rule = PickDrawRule(*pic, *placement, alpha);
    if (rule->draw != nullptr) rule->draw(a);
}
