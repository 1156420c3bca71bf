/*
 * Implements single-picture sprites, whose kind data is a SinglePictureData kept in the entity's
 * kind block. Every frame call resolves the picture id again through a replaceable lookup, which
 * defaults to the resource manager. Frames come from a vertical strip, with durations taken from
 * the picture's table or 100 ms each. SelectFrame and NextFrame move the source position and
 * commit the entity. The duration helpers and SelectFrameAtTime use the same durations to work out
 * which frame is due at a given time.
 */
#include "engine/entities/picture_entity.h"

#include <new>

#include "engine/media/resource_manager.h"

namespace {

// The default lookup; its context argument is unused.
const EngineImage* ResourceLookup(int pictureId, void*) {
    return ResourceManager::GetInstance()->GetImageData(pictureId);
}

ImageLookup g_lookup = {ResourceLookup, nullptr};

// The sprite's picture, or null.
const EngineImage* PictureOf(SinglePictureData* data) {
    // Picture id 0 means no picture and is never looked up.
    return data && data->pictureId != 0 ? LookupPicture(data->pictureId) : nullptr;
}

bool HasDurations(const EngineImage* image) {
    return image && (image->flags & IMAGE_DURATIONS) && image->durations;
}

// An out-of-range index gives 0; a picture without a duration table gives kDefaultFrameDuration
// for every frame.
int DurationOf(const EngineImage* image, int index) {
    if (!image || index < 0 || index >= image->frame_count) return 0;
    if (!HasDurations(image)) return kDefaultFrameDuration;
    return static_cast<int>(image->durations[index]);
}

// Frame `frame` becomes current (source at its top-left).
void PlaceFrame(Entity* entity, SinglePictureData* data, const EngineImage* image, int frame) {
    // Frames are stacked vertically, image->height rows each: frame 2 of a 32-row picture starts
    // at sourceY 64.
    data->frame = static_cast<uint16_t>(frame);
    data->sourceX = 0;
    data->sourceY = frame * image->height;
    (void)entity;
}

}  // namespace

// A null fn also drops the context, so the default lookup never receives a stale one.
void SetPictureLookup(ImageLookupFn fn, void* context) {
    g_lookup.fn = fn ? fn : ResourceLookup;
    g_lookup.context = fn ? context : nullptr;
}

const EngineImage* LookupPicture(int pictureId) { return g_lookup.Find(pictureId); }

namespace BitSingle {

SinglePictureData* Data(Entity* entity) {
    if (!entity || entity->GetKind() != BIT_SINGLE) return nullptr;
    EntityKindBlock* block = entity->GetKindBlock();
    return block ? static_cast<SinglePictureData*>(block->data) : nullptr;
}

int SetImage(Entity* entity, int pictureId, int sourceX, int sourceY, int width, int height,
             COLORREF backColor) {
    if (!entity || entity->GetKind() != BIT_SINGLE) return 0;
    EntityKindBlock* block = entity->GetKindBlock();
    // The block and zeroed data are created only when the entity has none; an existing block is
    // refilled in place and keeps its address.
    if (!block) {
        block = new EntityKindBlock{};
        // Kind data is a byte array (freed by the default callback).
        uint8_t* bytes = new uint8_t[sizeof(SinglePictureData)]();
        block->data = new (bytes) SinglePictureData{};
    }
    auto* data = static_cast<SinglePictureData*>(block->data);
    data->pictureId = pictureId;
    data->sourceX = sourceX;
    data->sourceY = sourceY;
    data->width = width;
    data->height = height;
    data->backColor = backColor;
    data->frame = 0;
    // The picture pointer is also stored in the data, although the frame calls here look the id up
    // again each time.
    data->picture = pictureId != 0 ? const_cast<EngineImage*>(LookupPicture(pictureId)) : nullptr;
    block->kind = BIT_SINGLE;
    block->resource = static_cast<uintptr_t>(static_cast<uint32_t>(pictureId));
    block->dataSize = static_cast<int>(sizeof(SinglePictureData));
    block->width = width;
    block->height = height;
    // The back colour is mirrored in the block's extra field; SetBackColor keeps the two in step.
    block->extra = static_cast<int>(backColor);
    entity->SetKindBlock(block);
    return 1;
}

int SetPicture(Entity* entity, int pictureId, int sourceX, int sourceY, int width, int height, int ignored,
               COLORREF backColor) {
    (void)ignored;
    return SetImage(entity, pictureId, sourceX, sourceY, width, height, backColor);
}

COLORREF GetBackColor(Entity* entity) {
    SinglePictureData* data = Data(entity);
    return data ? data->backColor : kNoBackColor;
}

void SetBackColor(Entity* entity, COLORREF color) {
    SinglePictureData* data = Data(entity);
    if (!data) return;
    data->backColor = color;
    entity->GetKindBlock()->extra = static_cast<int>(color);
}

int GetFrame(Entity* entity) {
    SinglePictureData* data = Data(entity);
    return data ? data->frame : 0;
}

int GetFrameCount(Entity* entity) {
    const EngineImage* image = PictureOf(Data(entity));
    return image ? image->frame_count : 0;
}

// The index is cut to 16 bits before the modulo, so -1 with 3 frames becomes 65535 % 3 = 0. The
// entity is always committed. The return value is the raw table entry, which is 0 without a table,
// unlike GetFrameDuration's default of 100.
int SelectFrame(Entity* entity, int index) {
    SinglePictureData* data = Data(entity);
    const EngineImage* image = PictureOf(data);
    if (!image || image->frame_count == 0) return 0;
    int frame = static_cast<uint16_t>(index) % image->frame_count;
    PlaceFrame(entity, data, image, frame);
    entity->Commit();
    return HasDurations(image) ? static_cast<int>(image->durations[frame]) : 0;
}

// Wraps from the last frame to 0. It commits only when the entity is visible and has the
// culled-visible flags, so hidden sprites still advance.
int NextFrame(Entity* entity) {
    SinglePictureData* data = Data(entity);
    const EngineImage* image = PictureOf(data);
    if (!image || image->frame_count == 0) return 0;
    int frame = (data->frame + 1) % image->frame_count;
    PlaceFrame(entity, data, image, frame);
    if (entity->IsVisible() && entity->IsCulledVisible()) entity->Commit();
    return HasDurations(image) ? static_cast<int>(image->durations[frame]) : 0;
}

int GetFrameDuration(Entity* entity, int index) { return DurationOf(PictureOf(Data(entity)), index); }

// Sums frames first .. end - 1, with first clamped to 0. For example, durations 100, 200, 300 with
// first 0 and end 2 give 300. A single-frame picture, or end at or past the frame count, gives 0.
int SumDurations(Entity* entity, int first, int end) {
    const EngineImage* image = PictureOf(Data(entity));
    if (!image || image->frame_count < 2 || end >= image->frame_count) return 0;
    int sum = 0;
    for (int i = first < 0 ? 0 : first; i < end; ++i) sum += DurationOf(image, i);
    return sum;
}

int TotalDuration(Entity* entity) {
    const EngineImage* image = PictureOf(Data(entity));
    if (!image || image->frame_count < 2) return 0;
    int sum = 0;
    for (int i = 0; i < image->frame_count; ++i) sum += DurationOf(image, i);
    return sum;
}

// Time wraps over the total duration. With durations 100, 200, 300 and t 750, r is 150, and frame
// 1 is the first whose running sum (300) passes it. Returns 0 when that frame is already current,
// so calling this every tick commits only on a change; t 0 selects nothing.
int SelectFrameAtTime(Entity* entity, uint32_t t) {
    SinglePictureData* data = Data(entity);
    const EngineImage* image = PictureOf(data);
    if (t == 0 || !image || image->frame_count < 2) return 0;
    uint32_t total = 0;
    for (int i = 0; i < image->frame_count; ++i) total += static_cast<uint32_t>(DurationOf(image, i));
    if (total == 0) return 0;  // nothing to time the frames by
    uint32_t r = t % total;
    uint32_t running = 0;
    int due = image->frame_count - 1;
    for (int i = 0; i < image->frame_count; ++i) {
        running += static_cast<uint32_t>(DurationOf(image, i));
        if (running > r) {
            due = i;
            break;
        }
    }
    if (due == data->frame) return 0;
    return SelectFrame(entity, due);
}

}  // namespace BitSingle
