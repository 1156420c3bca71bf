// Single-picture sprites (kind BIT_SINGLE): one rectangle of a picture
// resource, stepping through the picture's frames with their durations.
// The picture is looked up by its id at each use.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/render/blit.h"  // kNoBackColor
#include "engine/entities/entity.h"
#include "engine/render/render_layer_kind_data.h"

// Duration of a frame of a picture without a duration table.
constexpr int kDefaultFrameDuration = 100;

// Where picture ids are resolved; the default is the resource manager.
// Null restores it.
void SetPictureLookup(ImageLookupFn fn, void* context);
const EngineImage* LookupPicture(int pictureId);

namespace BitSingle {

// The sprite's kind data (null when it has none or is not a sprite).
SinglePictureData* Data(Entity* entity);
int SetImage(Entity* entity, int pictureId, int sourceX, int sourceY, int width, int height,
             COLORREF backColor);
int SetPicture(Entity* entity, int pictureId, int sourceX, int sourceY, int width, int height, int ignored,
               COLORREF backColor);
COLORREF GetBackColor(Entity* entity);
void SetBackColor(Entity* entity, COLORREF color);
int GetFrame(Entity* entity);
int GetFrameCount(Entity* entity);
// Each returns the selected frame's duration (0 without durations).
int SelectFrame(Entity* entity, int index);
int NextFrame(Entity* entity);
int GetFrameDuration(Entity* entity, int index);
int SumDurations(Entity* entity, int first, int end);
int TotalDuration(Entity* entity);
int SelectFrameAtTime(Entity* entity, uint32_t t);

}  // namespace BitSingle
