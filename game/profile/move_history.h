// The own accepted moves of the current round, as the request sender echoes
// them back after the reply to a waiting request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of an echoed body that a record keeps.
const size_t kMoveBodyBytes = 64;
// Offset of the acting chair in the echoed bodies.
const size_t kMoveChairOffset = 44;
// Records kept per round; later echoes are dropped.
const size_t kMoveHistoryCapacity = 4096;

struct MoveRecord {
    int32_t unused[2];
    int32_t sequence;  // 1 for the first record of a round
    int32_t echoId;
    uint8_t body[kMoveBodyBytes];
};
static_assert(sizeof(MoveRecord) == 80, "a move record is 80 bytes");

class MoveHistory {
public:
    // Whether echoes of this id are recorded.
    static bool IsRecordedId(int echoId);

    // Appends a record of a recorded id: the next sequence number, the id and
    // the first kMoveBodyBytes of the body (zero-filled past `length`). A body
    // whose chair word equals `ownChair` counts as an own move. False when
    // nothing was recorded.
    bool Append(int echoId, const void* body, size_t length, int ownChair);
    // Empties the history; the sequence number and own-move count become 0.
    void Clear();

    size_t Count() const { return m_records.size(); }
    // Null for an index outside 0..Count()-1.
    const MoveRecord* At(size_t index) const;
    int GetSequence() const { return m_sequence; }
    int GetOwnMoveCount() const { return m_ownMoves; }

private:
    int m_sequence = 0;
    int m_ownMoves = 0;
    std::vector<MoveRecord> m_records;
};
