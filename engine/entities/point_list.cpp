/*
 * Creates the point-list kind data for an entity and appends points to it. Create builds a
 * PointListData whose pool holds ListPoint-sized items and attaches it to the entity's kind block.
 * AddPoint cuts each point straight out of a free chunk in one of the pool's blocks and links it
 * at the tail, so the list keeps the order the points were added in. Points are never released one
 * at a time: FreePointList, the entity's free callback, deletes the whole PointListData, pool
 * included.
 */
#include "engine/entities/point_list.h"

#include <new>

namespace {

void FreePointList(void* data, int) { delete static_cast<PointListData*>(data); }

// Takes `size` bytes from the front of a block's free chunk. Points are only
// freed with the whole pool, so each block's free chunk only shrinks.
void* Carve(MemPool::Block* block, int size) {
    MemPool::Chunk* chunk = block->freeList;
    // Only the first free chunk of a block is tried; if it is missing or too small, the block is
    // skipped.
    if (!chunk) return nullptr;
    // A chunk's length does not count its header, so the header is added back to get the bytes
    // usable from the chunk's start.
    const int span = chunk->length + MemPool::kChunkHeader;  // bytes from the chunk's start
    if (span < size) return nullptr;
    MemPool::Chunk* next = chunk->next;
    const int rest = span - size;
    uint8_t* at = reinterpret_cast<uint8_t*>(chunk);
    // The leftover bytes become a new free chunk only when they can hold a Chunk and more than a
    // header. Otherwise they are dropped, and the list moves on to the chunk after this one.
    if (rest >= static_cast<int>(sizeof(MemPool::Chunk)) && rest > MemPool::kChunkHeader) {
        auto* left = reinterpret_cast<MemPool::Chunk*>(at + size);
        left->length = rest - MemPool::kChunkHeader;
        left->next = next;
        block->freeList = left;
    } else {
        block->freeList = next;
    }
    return at;
}

}  // namespace

namespace PointListEntity {

PointListData* Data(Entity* entity) {
    // Null is returned for a null entity, another kind, or a point list that Create has not run on
    // yet.
    if (!entity || entity->GetKind() != ENTITY_POINTS || !entity->GetKindBlock()) return nullptr;
    return static_cast<PointListData*>(entity->GetKindBlock()->data);
}

int Create(Entity* entity) {
    if (!entity || entity->GetKind() != ENTITY_POINTS) return 0;
    auto* d = new PointListData{};
    // On failure the new data is deleted and 0 is returned before the entity is touched, so an
    // existing list stays as it was.
    if (!d->pool.Init(static_cast<int>(sizeof(ListPoint)), kPointPoolCount)) {
        delete d;
        return 0;
    }
    // A renderer item may point at the block: it is kept, its data replaced.
    EntityKindBlock* block = entity->GetKindBlock();
    // The old data goes through the same free callback, so its pool and points are released with
    // it.
    if (block)
        FreePointList(block->data, block->dataSize);
    else
        block = new EntityKindBlock{};
    entity->SetFreeFn(FreePointList);
    block->kind = ENTITY_POINTS;
    block->dataSize = kPointListDataSize;
    block->width = entity->GetWidth();
    block->height = entity->GetHeight();
    block->data = d;
    block->extra = kPointListKindExtra;
    entity->SetKindBlock(block);
    return 1;
}

int AddPoint(Entity* entity, int x, int y, COLORREF color, uint8_t alpha) {
    PointListData* d = Data(entity);
    if (!d) return 0;
    // The item size is rounded up to the alignment. For example, a sizeof of 20 with an alignment
    // of 8 gives (20 + 7) / 8 * 8 = 24.
    const int size = static_cast<int>((sizeof(ListPoint) + alignof(ListPoint) - 1) / alignof(ListPoint) *
                                      alignof(ListPoint));
    void* at = nullptr;
    // First fit: every existing block is tried in order before a new one is asked for.
    for (MemPool::Block* b = d->pool.GetFirstBlock(); b && !at; b = b->next) at = Carve(b, size);
    if (!at) {
        MemPool::Block* b = d->pool.NewBlock(-1);
        if (b) at = Carve(b, size);
    }
    // When no block, old or new, has room, nothing is linked and the count stays the same.
    if (!at) return 0;
    // Value-initialising sets next to null, so the new point correctly ends the list.
    auto* p = new (at) ListPoint{};
    p->x = x;
    p->y = y;
    p->red = GetRValue(color);
    p->green = GetGValue(color);
    p->blue = GetBValue(color);
    p->alpha = alpha;
    // An empty list has no tail, so the first point becomes the head as well.
    if (d->tail)
        d->tail->next = p;
    else
        d->head = p;
    d->tail = p;
    ++d->count;
    return 1;
}

}  // namespace PointListEntity
