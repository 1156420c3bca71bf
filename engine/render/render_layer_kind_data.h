// The leading fields of the kind data the renderer reads to draw and to hit
// test: the single-picture record, the mirror's source and the plane's
// surface. The entity kinds that own the data lay it out this way.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/pictures/engine_image.h"

// BIT_SINGLE kind data.
struct SinglePictureData {
    int pictureId;         // 0: none
    int sourceX, sourceY;  // top-left of the shown rectangle
    int width, height;
    COLORREF backColor;    // 0xff00ff: none
    uint16_t frame;        // current frame
    EngineImage* picture;  // cached when set; the renderer resolves the id instead
};

// ENTITY_MIRROR kind data.
struct MirrorData {
    int sourceItem;  // item handle of the mirrored entity
    int sourceLayer;
};

// ENTITY_PLANE kind data, the fields ahead of the text style.
struct PlaneSurfaceHead {
    int width, height;
    uint32_t* pixels;  // width x height, 0xAARRGGBB
    int pixelBytes;    // 0: not owned
    COLORREF backColor;
    COLORREF colorKey;
    COLORREF drawBackColor;  // blended onto when drawn; 0xff00ff: none
};

// Resolves a picture id (null when unknown).
using ImageLookupFn = const EngineImage* (*)(int pictureId, void* context);

struct ImageLookup {
    ImageLookupFn fn = nullptr;
    void* context = nullptr;
    const EngineImage* Find(int pictureId) const {
        return fn && pictureId != 0 ? fn(pictureId, context) : nullptr;
    }
};

// The records keep their sizes on 32 bits (pointers widen them on 64).
static_assert(sizeof(void*) != 4 || sizeof(SinglePictureData) == 32, "single-picture record");
static_assert(sizeof(MirrorData) == 8, "mirror record");
