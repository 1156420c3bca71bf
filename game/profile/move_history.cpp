/*
 * Keeps up to kMoveHistoryCapacity move echoes of the listed ids, numbered from 1, and counts
 * those whose chair word matches the given chair; Clear resets the records and both counters.
 */
#include "game/profile/move_history.h"

#include <cstring>

#include "game/profile/mj_game_profile.h"  // ReadLE32

namespace {

// The discard id and the peng, chi and kong completion ids of notification_body.h.
const int kRecordedIds[] = {221170, 229080, 229185, 229190, 229195, 229197, 229199};

}  // namespace

bool MoveHistory::IsRecordedId(int echoId) {
    for (int id : kRecordedIds)
        if (id == echoId) return true;
    return false;
}

bool MoveHistory::Append(int echoId, const void* body, size_t length, int ownChair) {
    if (!IsRecordedId(echoId)) return false;
    if (m_records.size() >= kMoveHistoryCapacity) return false;
    if (!body) length = 0;
    MoveRecord record;
    std::memset(&record, 0, sizeof record);
    record.sequence = ++m_sequence;
    record.echoId = echoId;
    const size_t n = length < kMoveBodyBytes ? length : kMoveBodyBytes;
    if (n) std::memcpy(record.body, body, n);
    // The chair word is read only when the body holds bytes 44..47; a null body never counts.
    if (length >= kMoveChairOffset + 4 &&
        ReadLE32(static_cast<const uint8_t*>(body) + kMoveChairOffset) == ownChair)
        ++m_ownMoves;
    m_records.push_back(record);
    return true;
}

void MoveHistory::Clear() {
    m_records.clear();
    m_records.shrink_to_fit();
    m_sequence = 0;
    m_ownMoves = 0;
}

const MoveRecord* MoveHistory::At(size_t index) const {
    return index < m_records.size() ? &m_records[index] : nullptr;
}
