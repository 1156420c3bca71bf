// Helpers shared by the scene renderer tests: pictures served by id, sprites
// made through the core manager, and a 32-bit DIB target to read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/core_manager.h"
#include "engine/render/render_layer_kind_data.h"
#include "engine/render/scene_renderer.h"

namespace render_test {

// Pictures by id for the renderer's image lookup.
class PictureStore {
public:
    // Add fills the picture row by row from pixel(x, y) and describes it in an EngineImage. Adding
    // an id again replaces that entry's pixels and fields. Width and height are narrowed to 16
    // bits.
    EngineImage* Add(int id, int w, int h, uint32_t flags, const std::function<uint32_t(int, int)>& pixel) {
        auto& pic = pictures_[id];
        pic.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pic.pixels[static_cast<size_t>(y) * w + x] = pixel(x, y);
        // The image is cleared first, so no field from an earlier Add of the same id remains.
        pic.image = {};
        pic.image.resource_id = static_cast<uint32_t>(id);
        pic.image.width = static_cast<uint16_t>(w);
        pic.image.height = static_cast<uint16_t>(h);
        // The pointer is taken after the resize, so it refers to the current pixel storage.
        pic.image.pixels = reinterpret_cast<uint8_t*>(pic.pixels.data());
        pic.image.data_size = static_cast<uint32_t>(pic.pixels.size() * 4);
        // Every picture gets the same key value; the flags passed in are stored as given.
        pic.image.color_key = 0xff00ff;
        pic.image.frame_count = 1;
        pic.image.flags = flags;
        return &pic.image;
    }
    // map::at throws for an unknown id. x and y are not checked.
    uint32_t At(int id, int x, int y) const {
        const Picture& p = pictures_.at(id);
        return p.pixels[static_cast<size_t>(y) * p.image.width + x];
    }
    // The lookup pairs the static Find with this store, so the store must stay alive while the
    // renderer can call it.
    ImageLookup Lookup() { return {&PictureStore::Find, this}; }

private:
    static const EngineImage* Find(int id, void* self) {
        auto* store = static_cast<PictureStore*>(self);
        auto it = store->pictures_.find(id);
        // An unknown id yields null rather than an image.
        return it == store->pictures_.end() ? nullptr : &it->second.image;
    }
    struct Picture {
        EngineImage image;
        std::vector<uint32_t> pixels;
    };
    // std::map nodes do not move on insert, so pointers from Add and Find stay valid as more
    // pictures are added.
    std::map<int, Picture> pictures_;
};

// A sprite showing the whole of picture `pictureId`.
inline Entity* MakeSprite(CoreManager* core, int layer, int pictureId, int x, int y, int w, int h, int z,
                          double angle = 0, double alpha = 1.0, int visible = 1) {
    Entity* e = core->CreateEntity(BIT_SINGLE, "", x, y, w, h, angle, z, visible, alpha);
    // The data is allocated as zeroed raw bytes and handed to the kind block.
    auto* data = new uint8_t[sizeof(SinglePictureData)]();
    auto* sprite = reinterpret_cast<SinglePictureData*>(data);
    sprite->pictureId = pictureId;
    // The picture's source size is set to the entity size. OversizeSpritesAreClippedOnAllSides
    // overwrites it afterwards.
    sprite->width = w;
    sprite->height = h;
    sprite->backColor = 0xff00ff;
    // The fields are kind, picture id, data size, width, height, data and key, the same order the
    // mirror and plane tests use.
    auto* block = new EntityKindBlock{BIT_SINGLE,
                                      static_cast<uintptr_t>(pictureId),
                                      static_cast<int>(sizeof(SinglePictureData)),
                                      w,
                                      h,
                                      data,
                                      0xff00ff};
    e->SetKindBlock(block);
    // The kind block is in place before the entity joins its layer in the core's renderer.
    e->AddToLayer(core->GetRenderer(), layer);
    return e;
}

// A memory DC holding a top-down DIB section.
class DibTarget {
public:
    DibTarget(int w, int h, int bits = 32) : width(w), height(h), bits_(bits) {
        // The masks follow the header directly, so a 16-bit BI_BITFIELDS header can carry its
        // three 5-6-5 masks.
        struct {
            BITMAPINFOHEADER h;
            DWORD masks[3];
        } info = {};
        info.h.biSize = sizeof info.h;
        info.h.biWidth = w;
        // A negative height makes the DIB top-down, so row 0 is the top row, as in the work
        // buffer.
        info.h.biHeight = -h;
        info.h.biPlanes = 1;
        info.h.biBitCount = static_cast<WORD>(bits);
        info.h.biCompression = BI_RGB;
        if (bits == 16) {
            info.h.biCompression = BI_BITFIELDS;
            info.masks[0] = 0xF800;
            info.masks[1] = 0x07E0;
            info.masks[2] = 0x001F;
        }
        dc = CreateCompatibleDC(nullptr);
        bitmap =
            CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_ptr, nullptr, 0);
        old = SelectObject(dc, bitmap);
        // Rows are rounded up to 4 bytes. For 7 pixels at 24 bits, (168 + 31) / 32 x 4 gives 24
        // bytes, not 21.
        stride = ((w * bits + 31) / 32) * 4;
    }
    ~DibTarget() {
        // The first bitmap is selected back in before this one is deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t Pixel(int x, int y) const {
        // GdiFlush makes pending GDI drawing reach the bits before they are read.
        GdiFlush();
        const uint8_t* row = static_cast<const uint8_t*>(bits_ptr) + static_cast<size_t>(y) * stride;
        if (bits_ == 16) return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
        // 24-bit rows hold blue, green, red, which are assembled here into 0xRRGGBB. At 16 bits
        // the raw 5-6-5 word is returned instead.
        if (bits_ == 24) return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
    }
    // Each pixel is written as a 32-bit word, which matches the layout of 32-bit targets.
    void Fill32(uint32_t v) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits_ptr) +
                                            static_cast<size_t>(y) * stride)[x] = v;
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits_ptr = nullptr;
    int stride = 0;

private:
    // The bit depth chooses how Pixel decodes a row.
    int bits_;
};

}  // namespace render_test
