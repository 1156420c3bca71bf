// Point lists (kind ENTITY_POINTS): single pixels in layer coordinates, kept
// in a block pool and drawn by the renderer inside the item's area.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/entities/entity.h"
#include "engine/core/file_utils.h"

struct ListPoint {
    int x, y;  // layer coordinates
    uint8_t blue, green, red, alpha;
    ListPoint* next;
};

struct PointListData {
    MemPool pool;  // the points' storage
    ListPoint* head;
    ListPoint* tail;
    int count;
};

constexpr int kPointPoolCount = 32;
constexpr int kPointListDataSize = 36;
constexpr int kPointListKindExtra = 2;

namespace PointListEntity {

// The list's kind data (null when it has none or is not a point list).
PointListData* Data(Entity* entity);
// Makes the kind block and an empty list (an existing list is emptied).
// 0 when the entity is not a point list.
int Create(Entity* entity);
// Appends a point of colour 0x00BBGGRR with its own alpha; 0 when it could
// not be stored.
int AddPoint(Entity* entity, int x, int y, COLORREF color, uint8_t alpha);

}  // namespace PointListEntity
