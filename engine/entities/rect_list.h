// Rectangle lists (kind ENTITY_RECTS): an owned, growing array of rectangles.
// The renderer does not draw this kind.
#pragma once

#include <vector>

#include "engine/entities/entity.h"

struct RectListData {
    std::vector<int> values;  // four ints per rectangle: left, top, right, bottom
};

constexpr int kRectListKindExtra = 2;

namespace RectListEntity {

RectListData* Data(Entity* entity);
// Appends count rectangles of four ints; with own 1 the input (made with
// new[]) is deleted. 0 when the entity is not a rectangle list.
int Set(Entity* entity, int* rects, int count, int own);
// Rectangles held.
int Count(Entity* entity);

}  // namespace RectListEntity
