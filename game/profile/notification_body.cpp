/*
 * Bounded reads over a notification body, with logging of dropped ids and range checks for table
 * tiles and chairs.
 */
#include "game/profile/notification_body.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "game/rules/tile_rules.h"

bool NotificationBody::Fits(int id, size_t size) const {
    if (data_ && length_ >= size) return true;
    WriteGameLogF("notification %d dropped: %u bytes, %u needed", id, unsigned(length_), unsigned(size));
    return false;
}

int NotificationBody::Int(size_t offset) const {
    // offset is checked against length before subtracting, so the difference cannot wrap; memcpy
    // allows unaligned fields.
    if (!data_ || offset > length_ || length_ - offset < 4) return 0;
    int32_t v;
    std::memcpy(&v, data_ + offset, 4);
    return v;
}

bool IsTableTile(int tile) { return (tile >= 0 && tile < kTileIdCount) || tile == kFaceDownTile; }

bool IsChairOf(int chair, int players) { return chair >= 0 && chair < players; }
