// Blitter throughput on 1024 x 768 surfaces, beside memcpy of the same bytes
// and GDI's AlphaBlend (msimg32) of the same surfaces, measured in this run.
// Twice: with the surfaces in the caches (one frame over and over), and from
// memory (a ring of frames larger than any last-level cache, each drawn once
// a lap), each beside memcpy under the same condition. Each figure is the
// median of its rounds, printed with its quartiles; each round times memcpy
// just before the row, and a row's memcpy times are those of its own rounds.
// The vector level is chosen as the client chooses it at start-up; the rows
// of the per-pixel blend show every level the processor runs.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_stats.h"
#include "engine/render/blit.h"
#include "engine/render/blit_draw_image.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kRounds = 31;      // each figure: the median of the rounds, with the quartiles
constexpr int kReps = 5;         // calls per round in the cache: memcpy and the row a moment apart
constexpr int kPlainRounds = 3;  // the plain loops, shown beside only
// Frames of the from-memory ring: 48 sources and 48 destinations of 3 MB,
// 288 MB, past the last-level caches of current processors (up to 128 MB).
constexpr int kRingFrames = 48;
constexpr int kRingReps = 8;  // calls per round from memory; the ring turns on from round to round

// A row's rounds beside its reference's (memcpy of the same bytes) in the same rounds.
struct Timed {
    std::vector<double> row, ref;
    double Seconds() const { return Quartiles(row).median; }
    Spread Times() const {  // row / reference, round by round
        std::vector<double> times;
        for (size_t i = 0; i < row.size(); ++i) times.push_back(row[i] / ref[i]);
        return Quartiles(times);
    }
};

Timed TimeBeside(const std::function<void()>& ref, const std::function<void()>& fn, int reps,
                 const std::function<void()>& before = nullptr) {
    Timed t;
    for (int r = 0; r < kRounds; ++r) {
        t.ref.push_back(MeanCallSeconds(ref, reps));
        t.row.push_back(MeanCallSeconds(fn, reps, before));
    }
    return t;
}

uint64_t Hash(const std::vector<uint32_t>& v) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t x : v) h = (h ^ x) * 1099511628211ull;
    return h;
}

// One row beside memcpy (median and quartiles), beside the plain loops when
// plain_s is above 0 and GDI's AlphaBlend when gdi_s is above 0.
void Print(const char* name, double pixels, const Timed& t, double plain_s, double gdi_s) {
    const double mp = pixels / 1e6, s = t.Seconds();
    const Spread times = t.Times();
    std::printf("%-30s %9.1f Mpx/s  %7.3f ms", name, mp / s, s * 1e3);
    if (plain_s > 0) std::printf("  (plain loops %7.1f Mpx/s)", mp / plain_s);
    std::printf("  %.2fx memcpy time (%.2f-%.2f)", times.median, times.low, times.high);
    if (gdi_s > 0) std::printf(", %.2fx GDI AlphaBlend speed", gdi_s / s);
    std::printf("\n");
}

// The per-pixel blend's goal at each vector level, in memcpy times of the
// same bytes: SSE2 (the 32-bit baseline) 3.0x, the wider paths 2.5x.
void PrintGoal(int level, const Spread& times, const char* where) {
    const double goal = level == 1 ? 3.0 : 2.5;
    std::printf("    goal (%s, %s): within %.2fx memcpy time: %s (%.2fx, quartiles %.2f-%.2f)\n",
                BlitSimdName(level), where, goal, AtMost(times, goal), times.median, times.low, times.high);
}

// A row's name: the case, and the level when it is not the chosen one.
std::string RowName(const char* what, int level, int chosen) {
    return std::string(what) + ", " + BlitSimdName(level) + (level == chosen ? " (chosen)" : "");
}

// The w x h picture drawn pw x ph at the surface's centre, turned by angle degrees.
void DrawCentred(PixelBuffer* buf, const EngineImage& img, int w, int h, int pw, int ph, double angle) {
    BlitPlacement p;
    std::memset(&p, 0, sizeof(p));
    p.angle = angle;
    p.view_x = p.x = kW / 2;
    p.view_y = p.y = kH / 2;
    p.width = pw;
    p.height = ph;
    DrawImage(buf, &p, &img, 0, 0, w, h, 1.0, kNoBackColor);
}

}  // namespace

int main() {
    std::mt19937 rng(1234);
    const size_t n = static_cast<size_t>(kW) * kH;
    std::vector<uint32_t> opaque(n), keyed(n), alpha(n), sprites(n), dst(n), work(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = rng() & 0xFFFFFF;
        opaque[i] = 0xFF000000u | c;
        keyed[i] = ((i / 7) % 4 == 0) ? c : (0xFF000000u | c);  // a quarter transparent
        const uint32_t pick = rng() % 4;
        const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
        alpha[i] = (a << 24) | c;
        // 48-pixel sprites side by side: a clear margin, a soft edge, an opaque inside.
        const uint32_t x = static_cast<uint32_t>(i % 48);
        const uint32_t sprite_a = x < 8 || x >= 40 ? 0
                                  : x < 12         ? 40 + 50 * (x - 8)
                                  : x < 36         ? 255
                                                   : 40 + 50 * (39 - x);
        sprites[i] = (sprite_a << 24) | c;
        dst[i] = 0xFF000000u | (rng() & 0xFFFFFF);
    }
    PixelBuffer buf = {reinterpret_cast<uint8_t*>(work.data()), kW, kH, 4, 0xff00ff};
    auto picture = [&](std::vector<uint32_t>& px, int w, int h, uint32_t flags) {
        EngineImage img;
        std::memset(&img, 0, sizeof(img));
        img.width = static_cast<uint16_t>(w);
        img.height = static_cast<uint16_t>(h);
        img.pixels = reinterpret_cast<uint8_t*>(px.data());
        img.data_size = static_cast<uint32_t>(w * h * 4);
        img.frame_count = 1;
        img.flags = flags;
        img.color_key = 0xff00ff;
        return img;
    };
    auto reset = [&] { std::memcpy(work.data(), dst.data(), n * 4); };
    auto draw = [&](EngineImage img, int w, int h, int pw, int ph, double angle) {
        return [&buf, img, w, h, pw, ph, angle] { DrawCentred(&buf, img, w, h, pw, ph, angle); };
    };

    std::vector<uint32_t> copy_dst(n);
    auto copy = [&] { std::memcpy(copy_dst.data(), opaque.data(), n * 4); };

    // As the client at start-up: the fastest vector level of this processor.
    const BlitPathChoice choice = ChooseBlitPath();
    char chosen_text[160];
    BlitPathText(choice, chosen_text, sizeof chosen_text);
    const int chosen = choice.level, best_level = BlitSimdSupported();

    // GDI AlphaBlend: per-pixel alpha (premultiplied by contract; the cost is the same).
    HDC screen = GetDC(nullptr);
    HDC src_dc = CreateCompatibleDC(screen), dst_dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* src_bits = nullptr;
    void* dst_bits = nullptr;
    HBITMAP src_bm = CreateDIBSection(src_dc, &bi, DIB_RGB_COLORS, &src_bits, nullptr, 0);
    HBITMAP dst_bm = CreateDIBSection(dst_dc, &bi, DIB_RGB_COLORS, &dst_bits, nullptr, 0);
    Timed gdi;
    if (src_bm && dst_bm) {
        std::memcpy(src_bits, alpha.data(), n * 4);
        SelectObject(src_dc, src_bm);
        SelectObject(dst_dc, dst_bm);
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        gdi = TimeBeside(
            copy,
            [&] {
                AlphaBlend(dst_dc, 0, 0, kW, kH, src_dc, 0, 0, kW, kH, bf);
                GdiFlush();
            },
            kReps, [&] { std::memcpy(dst_bits, dst.data(), n * 4); });
    }
    const double gdi_s = gdi.row.empty() ? 0 : gdi.Seconds();

    EngineImage img_opaque = picture(opaque, kW, kH, 0);
    EngineImage img_keyed = picture(keyed, kW, kH, IMAGE_COLOR_KEY);
    EngineImage img_alpha = picture(alpha, kW, kH, IMAGE_ALPHA);
    std::vector<uint32_t> half(static_cast<size_t>(kW / 2) * (kH / 2));
    for (size_t i = 0; i < half.size(); ++i) half[i] = alpha[i * 2];
    EngineImage img_half = picture(half, kW / 2, kH / 2, IMAGE_ALPHA);

    EngineImage img_sprites = picture(sprites, kW, kH, IMAGE_ALPHA);

    struct Case {
        const char* name;
        std::function<void()> fn;
        bool levels;  // also each other vector level, with its goal
    };
    const Case cases[] = {
        {"opaque copy", draw(img_opaque, kW, kH, kW, kH, 0), false},
        {"colour-keyed copy", draw(img_keyed, kW, kH, kW, kH, 0), false},
        {"per-pixel alpha blend", draw(img_alpha, kW, kH, kW, kH, 0), true},
        {"alpha blend, sprite runs", draw(img_sprites, kW, kH, kW, kH, 0), true},
        {"scaled 2x alpha (512x384)", draw(img_half, kW / 2, kH / 2, kW, kH, 0), false},
        {"rotated 37 deg alpha", draw(img_alpha, kW, kH, kW, kH, 37.0), false},
        {"rotated 37 deg keyed", draw(img_keyed, kW, kH, kW, kH, 37.0), false},
    };

    std::printf(
        "Surfaces %d x %d, 32-bit; one core; each figure the median of %d rounds, memcpy times with\n"
        "their quartiles (each round times memcpy just before the row).\n",
        kW, kH, kRounds);
    std::printf("Vector levels this processor runs (CPUID): up to %s; chosen at start-up: %s\n",
                BlitSimdName(best_level), chosen_text);
    Timed memcpy_alone = TimeBeside(copy, copy, kReps);
    std::printf("%-30s %9.1f Mpx/s  %7.3f ms\n", "memcpy (same bytes)", n / 1e6 / memcpy_alone.Seconds(),
                memcpy_alone.Seconds() * 1e3);
    if (gdi_s > 0) Print("GDI AlphaBlend (msimg32)", static_cast<double>(n), gdi, 0, 0);
    bool exact = true;
    for (const Case& c : cases) {
        SetBlitFastPaths(false);
        double plain_s = 1e9;
        for (int r = 0; r < kPlainRounds; ++r) plain_s = std::min(plain_s, MeanCallSeconds(c.fn, 3, reset));
        reset();
        c.fn();
        const uint64_t h_plain = Hash(work);
        // The chosen level first, then (the blends) every other level, the widest first.
        std::vector<int> levels = {chosen};
        for (int level = best_level; c.levels && level >= 1; --level)
            if (level != chosen) levels.push_back(level);
        for (int level : levels) {
            SetBlitSimdLevel(level);
            const Timed t = TimeBeside(copy, c.fn, kReps, reset);
            reset();
            c.fn();
            if (Hash(work) != h_plain) exact = false;
            const std::string name = c.levels ? RowName(c.name, level, chosen) : std::string(c.name);
            Print(name.c_str(), static_cast<double>(n), t, level == chosen ? plain_s : 0, gdi_s);
            if (c.levels) PrintGoal(level, t.Times(), "in cache");
        }
        SetBlitFastPaths(true);
    }
    std::printf("fast paths (every level) bit-exact with the plain loops: %s\n", exact ? "yes" : "NO");

    // From memory: each call draws the next frame of the ring onto its own destination, so
    // every byte it reads comes from memory. The destinations stay opaque; the blend's
    // results were checked above.
    std::vector<std::vector<uint32_t>> ring_src(kRingFrames), ring_dst(kRingFrames);
    for (int k = 0; k < kRingFrames; ++k) {
        ring_src[k] = alpha;
        ring_dst[k] = dst;
    }
    int next = 0;
    auto ring_copy = [&] {
        std::memcpy(ring_dst[next].data(), ring_src[(next + 1) % kRingFrames].data(), n * 4);
        next = (next + 1) % kRingFrames;
    };
    std::printf("\nFrom memory: a ring of %d frames (%d MB), each drawn once a lap.\n", kRingFrames,
                static_cast<int>(2 * kRingFrames * n * 4 >> 20));
    const Timed ring_memcpy = TimeBeside(ring_copy, ring_copy, kRingReps);
    std::printf("%-30s %9.1f Mpx/s  %7.3f ms\n", "memcpy (same bytes)", n / 1e6 / ring_memcpy.Seconds(),
                ring_memcpy.Seconds() * 1e3);
    std::vector<EngineImage> ring_img(kRingFrames);
    std::vector<PixelBuffer> ring_buf(kRingFrames);
    for (int k = 0; k < kRingFrames; ++k) {
        ring_img[k] = picture(ring_src[k], kW, kH, IMAGE_ALPHA);
        ring_buf[k] = {reinterpret_cast<uint8_t*>(ring_dst[k].data()), kW, kH, 4, 0xff00ff};
    }
    auto ring_blend = [&] {
        DrawCentred(&ring_buf[next], ring_img[next], kW, kH, kW, kH, 0);
        next = (next + 1) % kRingFrames;
    };
    std::vector<int> levels = {chosen};
    for (int level = best_level; level >= 1; --level)
        if (level != chosen) levels.push_back(level);
    for (int level : levels) {
        SetBlitSimdLevel(level);
        const Timed t = TimeBeside(ring_copy, ring_blend, kRingReps);
        Print(RowName("per-pixel alpha", level, chosen).c_str(), static_cast<double>(n), t, 0,
              0);  // GDI was timed in cache only
        PrintGoal(level, t.Times(), "from memory");
    }
    SetBlitFastPaths(true);
    DeleteDC(src_dc);
    DeleteDC(dst_dc);
    if (src_bm) DeleteObject(src_bm);
    if (dst_bm) DeleteObject(dst_bm);
    ReleaseDC(nullptr, screen);
    return exact ? 0 : 1;
}
