/*
 * Stores rectangles for rectangle-list entities as a flat vector of ints, four per rectangle, and
 * counts them. Set creates the kind block, an empty RectListData and the FreeRectList free
 * callback on its first call. Each later call appends to the same vector.
 */
#include "engine/entities/rect_list.h"

#include <new>

namespace {

void FreeRectList(void* data, int) { delete static_cast<RectListData*>(data); }

}  // namespace

namespace RectListEntity {

RectListData* Data(Entity* entity) {
    if (!entity || entity->GetKind() != ENTITY_RECTS || !entity->GetKindBlock()) return nullptr;
    return static_cast<RectListData*>(entity->GetKindBlock()->data);
}

int Set(Entity* entity, int* rects, int count, int own) {
    int result = 0;
    if (entity && entity->GetKind() == ENTITY_RECTS) {
        EntityKindBlock* block = entity->GetKindBlock();
        if (!block) {
            block = new EntityKindBlock{};
            block->kind = ENTITY_RECTS;
            block->dataSize = 4;
            block->data = new RectListData{};
            block->extra = kRectListKindExtra;
            entity->SetFreeFn(FreeRectList);
            entity->SetKindBlock(block);
        }
        auto* d = static_cast<RectListData*>(block->data);
        if (rects && count > 0)
            d->values.insert(d->values.end(), rects, rects + 4 * static_cast<size_t>(count));
        result = 1;
    }
    // The input is deleted with own 1 whatever the result, even when the entity is not a rectangle
    // list.
    if (own == 1) delete[] rects;
    return result;
}

int Count(Entity* entity) {
    RectListData* d = Data(entity);
    // Returns whole rectangles: a vector of 12 ints gives 3.
    return d ? static_cast<int>(d->values.size() / 4) : 0;
}

}  // namespace RectListEntity
