// Scene renderer on a 1024 x 768 table-like scene: a pre-drawn table picture
// and a few hundred tile sprites (colour-keyed and per-pixel alpha) on two
// layers. Prints ms per full redraw, ms per frame when one sprite moves, ms
// per typical table frame (the turn clock's hand turning while one tile slides
// in), and memcpy of the frame's bytes as the reference, all measured in this run.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "bench/bench_clock.h"
#include "engine/core/core_manager.h"
#include "engine/entities/picture_entity.h"
#include "engine/render/blit.h"
#include "engine/render/render_layer_kind_data.h"
#include "engine/render/scene_renderer.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kTileW = 36, kTileH = 52;
constexpr int kBigTileW = 54, kBigTileH = 77;  // the own hand's tiles at 1024 x 768
constexpr int kHandCell = 76, kHandCells = 8;  // the clock hand's strip: eight 76 x 76 cells
constexpr int kSlideStep = 6;                  // pixels a sliding tile moves per frame
constexpr int kRounds = 7;                     // best of
constexpr int kReps = 20;

// Best mean time of one call, in seconds.
double Time(const std::function<void()>& fn, const std::function<void()>& before = nullptr) {
    double best = 1e9;
    for (int r = 0; r < kRounds; ++r) best = std::min(best, MeanCallSeconds(fn, kReps, before));
    return best;
}

struct Picture {
    EngineImage image = {};
    std::vector<uint32_t> pixels;
};
std::map<int, Picture> gPictures;

const EngineImage* Find(int id, void*) {
    auto it = gPictures.find(id);
    return it == gPictures.end() ? nullptr : &it->second.image;
}

void AddPicture(int id, int w, int h, uint32_t flags, uint32_t (*pixel)(int, int, int)) {
    Picture& p = gPictures[id];
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[static_cast<size_t>(y) * w + x] = pixel(x, y, id);
    p.image.resource_id = static_cast<uint32_t>(id);
    p.image.width = static_cast<uint16_t>(w);
    p.image.height = static_cast<uint16_t>(h);
    p.image.pixels = reinterpret_cast<uint8_t*>(p.pixels.data());
    p.image.data_size = static_cast<uint32_t>(p.pixels.size() * 4);
    p.image.color_key = 0xff00ff;
    p.image.frame_count = 1;
    p.image.flags = flags;
}

Entity* Sprite(CoreManager* core, int layer, int picture, int x, int y, int z, double alpha, int w = kTileW,
               int h = kTileH) {
    Entity* e = core->CreateEntity(BIT_SINGLE, "", x, y, w, h, 0, z, 1, alpha);
    auto* data = new uint8_t[sizeof(SinglePictureData)]();
    auto* s = reinterpret_cast<SinglePictureData*>(data);
    s->pictureId = picture;
    s->width = w;
    s->height = h;
    s->backColor = 0xff00ff;
    e->SetKindBlock(new EntityKindBlock{BIT_SINGLE, static_cast<uintptr_t>(picture),
                                        static_cast<int>(sizeof(SinglePictureData)), w, h, data, 0xff00ff});
    e->AddToLayer(core->GetRenderer(), layer);
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    // --profile-move N: only the one-sprite frames, N of them (for a profiler).
    long profileFrames = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--profile-move") == 0) profileFrames = std::atol(argv[i + 1]);

    // As the client at start-up: the fastest vector level of the blitters.
    char blitPath[160];
    BlitPathText(ChooseBlitPath(), blitPath, sizeof blitPath);

    // Table picture and tile faces.
    AddPicture(1, kW, kH, 0, [](int x, int y, int) { return 0xFF000000u | ((x ^ y) & 0xFF) << 8 | 0x2010; });
    AddPicture(2, kTileW, kTileH, IMAGE_COLOR_KEY, [](int x, int y, int) {
        const bool corner = (x < 2 || x >= kTileW - 2) && (y < 2 || y >= kTileH - 2);
        return corner ? 0x00FF00FFu : 0xFFF0F0E0u - static_cast<uint32_t>(x + y);
    });
    AddPicture(3, kTileW, kTileH, IMAGE_ALPHA, [](int x, int y, int) {
        const uint32_t a = (x == 0 || y == 0 || x == kTileW - 1 || y == kTileH - 1) ? 0x60 : 0xFF;
        return a << 24 | (0x00D0E0F0u - static_cast<uint32_t>(x * y));
    });
    // The clock hand: cell i points at i * 45 degrees, a soft-edged bar on a clear ground.
    AddPicture(4, kHandCell * kHandCells, kHandCell, IMAGE_ALPHA, [](int x, int y, int) {
        const double angle = (x / kHandCell) * 3.14159265358979 / 4;
        const double dx = x % kHandCell - kHandCell / 2.0, dy = y - kHandCell / 2.0;
        const double along = dx * std::cos(angle) + dy * std::sin(angle);
        const double across = std::fabs(dy * std::cos(angle) - dx * std::sin(angle));
        const double a = along < 0 || along > kHandCell / 2.0 - 4 ? 0 : std::max(0.0, 255 - across * 64);
        return static_cast<uint32_t>(a) << 24 | 0x00302010u;
    });
    AddPicture(5, kBigTileW, kBigTileH, IMAGE_COLOR_KEY, [](int x, int y, int) {
        const bool corner = (x < 3 || x >= kBigTileW - 3) && (y < 3 || y >= kBigTileH - 3);
        return corner ? 0x00FF00FFu : 0xFFF8F0D8u - static_cast<uint32_t>(x ^ y);
    });

    // Target: a memory DC with a top-down 32-bit DIB section, like the back buffer.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = -kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);

    int spriteCount = 0;
    double fullMs = 0, moveMs = 0, cleanUs = 0, memcpyMs = 0, typicalMs = 0;
    size_t moveRects = 0, moveDrawn = 0, fullDrawn = 0, typicalRects = 0, typicalDrawn = 0;
    {
        CoreManager core;
        SceneRenderer* r = core.GetRenderer();
        r->SetImageLookup({&Find, nullptr});
        SetPictureLookup(&Find, nullptr);
        r->AttachScreen(dc, kW, kH);
        r->SetBackgroundImage(1, 0, 0, kW, kH, kBackgroundPredrawn);

        // Walls, hands and discard rows: rows of touching tiles, half keyed, half alpha.
        std::vector<Entity*> sprites;
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 25; ++col) {
                const int x = 60 + col * kTileW + (row % 2) * 8;
                const int y = 60 + row * (kTileH + 4);
                const bool keyed = (row + col) % 2 == 0;
                sprites.push_back(Sprite(&core, keyed ? 1 : 2, keyed ? 2 : 3, x, y, row, keyed ? 1.0 : 0.9));
            }
        spriteCount = static_cast<int>(sprites.size());
        r->RenderFrame(0, dc);
        if (profileFrames > 0) {
            Entity* moving = sprites[spriteCount / 2];
            const double t0 = Now();
            for (long i = 0; i < profileFrames; ++i) {
                moving->MoveBy((i % 2) ? -3 : 3, (i % 2) ? -1 : 1);
                moving->Commit();
                r->RenderFrame(static_cast<uint32_t>(30 * (i + 1)), dc);
            }
            std::printf("profile: %ld one-sprite frames, %.3f ms each (commit included)\n", profileFrames,
                        1e3 * (Now() - t0) / profileFrames);
            return 0;
        }

        uint32_t now = 0;
        fullMs = 1e3 * Time([&] { r->RenderFrame(now += 30, dc); }, [&] { r->InvalidateAll(); });
        fullDrawn = r->GetDrawnItemCount();

        Entity* moving = sprites[spriteCount / 2];
        int step = 0;
        moveMs = 1e3 * Time([&] { r->RenderFrame(now += 30, dc); },
                            [&] {
                                moving->MoveBy((step++ % 2) ? -3 : 3, 1);
                                moving->Commit();
                            });
        moving->MoveBy(5, 0);
        moving->Commit();
        r->RenderFrame(now += 30, dc);
        moveRects = r->GetDirtyRects().size();
        moveDrawn = r->GetDrawnItemCount();
        cleanUs = 1e6 * Time([&] { r->RenderFrame(now += 30, dc); });

        // The typical table frame: the clock hand (at the centre, above the tiles) shows its
        // next cell and a tile slides along the own hand's row, back and forth.
        Entity* hand = Sprite(&core, 2, 4, kW / 2, kH / 2, 1000, 1.0, kHandCell, kHandCell);
        Entity* slider = Sprite(&core, 2, 5, kW - 200, kH - 90, 1001, 1.0, kBigTileW, kBigTileH);
        hand->Commit();
        slider->Commit();
        r->RenderFrame(now += 30, dc);
        int cell = 0, slide = 0;
        auto turnAndSlide = [&] {
            cell = (cell + 1) % kHandCells;
            BitSingle::SetImage(hand, 4, cell * kHandCell, 0, kHandCell, kHandCell, 0xff00ff);
            hand->Commit();
            slider->MoveBy((slide++ / 40) % 2 ? kSlideStep : -kSlideStep, 0);
            slider->Commit();
        };
        typicalMs = 1e3 * Time([&] { r->RenderFrame(now += 30, dc); }, turnAndSlide);
        turnAndSlide();
        r->RenderFrame(now += 30, dc);
        typicalRects = r->GetDirtyRects().size();
        typicalDrawn = r->GetDrawnItemCount();
    }

    std::vector<uint32_t> from(static_cast<size_t>(kW) * kH, 0x12345678), to(from.size());
    memcpyMs = 1e3 * Time([&] { std::memcpy(to.data(), from.data(), from.size() * 4); });

    std::printf(
        "render_bench: %d x %d, %d tile sprites (%d x %d, keyed and alpha), table picture pre-drawn\n", kW,
        kH, spriteCount, kTileW, kTileH);
    std::printf("  blitters' vector path, chosen as the client chooses it: %s\n", blitPath);
    std::printf("  full redraw (whole view dirty)   %8.3f ms  (%.1fx memcpy; %zu items drawn)\n", fullMs,
                fullMs / memcpyMs, fullDrawn);
    std::printf(
        "  one sprite moves                 %8.3f ms  (%.2fx memcpy; %zu dirty rects, %zu items drawn)\n",
        moveMs, moveMs / memcpyMs, moveRects, moveDrawn);
    std::printf("  goal: one sprite moves at most 0.20x memcpy: %s\n",
                moveMs / memcpyMs <= 0.2 ? "met" : "NOT met");
    std::printf(
        "  clock hand turns, tile slides    %8.3f ms  (%.2fx memcpy; %zu dirty rects, %zu items drawn)\n",
        typicalMs, typicalMs / memcpyMs, typicalRects, typicalDrawn);
    std::printf("  unchanged frame                  %8.3f us\n", cleanUs);
    std::printf("  memcpy of the frame (%d bytes)  %8.3f ms\n", kW * kH * 4, memcpyMs);

    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    (void)bits;
    return 0;
}
