/*
 * Owns the game snapshot, the fixed round-result record and the player-detail records, and fills
 * them from notification bodies. SetRoundStart clears the snapshot and scatters the body into it
 * from a piece table. SetRoundResult copies the fixed record, then up to kPlayerDetailCount detail
 * records. The base class reads these buffers through the overridden accessors, so its getters
 * give 0 until a body is stored.
 */
#include "game/profile/game_profile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/chat_escape.h"
#include "game/rules/screen_metrics.h"

namespace {

// Where the pieces of a round-start body go in the snapshot.
struct RoundStartPiece {
    size_t bodyOffset;
    size_t snapshotOffset;
    size_t size;
};

// Body pieces run end to end (0, 196, 208, 336, 912, ending at 928); body byte 200 lands at
// kStateValuesOffset + 4.
const RoundStartPiece kRoundStartPieces[] = {
    {0, 0, kRoundHeaderSize},
    {196, kStateValuesOffset, kStateValueCount * 4},
    {208, kStateTilesOffset, kTileListSize * 4},
    {336, kShownTilesOffset, kShownTilesSize},
    {912, kShownCountsOffset, kShownCountsSize},
};

const size_t kResultHandSize = kTileListSize * 4;
// Three 128-byte hands from offset 844 end at exactly 1228, so the hands and the names meet
// without overlap.
static_assert(kResultHandsOffset + kResultHandChairs * kResultHandSize <= kResultNamesOffset,
              "result hands end before the score-item names");
static_assert(912 + kShownCountsSize == kRoundStartBodySize, "round-start body size");
static_assert(kStateTilesOffset + kTileListSize * 4 <= kGameSnapshotSize, "state tiles fit");

// Copies a 32-entry TileList and counts the entries before the first -1.
int CopyTileList(const uint8_t* list, int* out) {
    // Starts at 32, so a list without -1 reports 32; only the first -1 sets it. Entries 5, 7, -1,
    // 9 give 2, yet all 32 values are copied.
    int used = kTileListSize;
    for (int i = 0; i < kTileListSize; ++i) {
        out[i] = ReadLE32(list + 4 * i);
        if (out[i] == -1 && used == kTileListSize) used = i;
    }
    return used;
}

}  // namespace

CGameProfile::CGameProfile() {
    std::memset(m_snapshot, 0, sizeof(m_snapshot));
    std::memset(m_result, 0, sizeof(m_result));
    std::memset(m_details, 0, sizeof(m_details));
}

CGameProfile::~CGameProfile() = default;

bool CGameProfile::SetRoundStart(const void* body, size_t length) {
    // A null or short body returns before the snapshot is touched.
    if (!body || length < kRoundStartBodySize) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(body);
    // Snapshot bytes that no piece covers, and any state written since the last start, return to
    // zero.
    std::memset(m_snapshot, 0, sizeof(m_snapshot));
    for (const RoundStartPiece& piece : kRoundStartPieces)
        std::memcpy(m_snapshot + piece.snapshotOffset, bytes + piece.bodyOffset, piece.size);
    return true;
}

int CGameProfile::SetRoundResult(const void* body, size_t length) {
    if (!body || length < kRoundResultSize) return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(body);
    const int n = ReadLE32(bytes + kResultDetailCountOffset);
    int stored = n < 0 ? 0 : n;
    if (stored > kPlayerDetailCount) stored = kPlayerDetailCount;
    // length is at least kRoundResultSize here, so this cannot wrap; n = 2 needs 1520 + 352 = 1872
    // bytes.
    if (length - kRoundResultSize < static_cast<size_t>(stored) * kPlayerDetailSize) return -1;
    std::memcpy(m_result, bytes, kRoundResultSize);
    std::memset(m_details, 0, sizeof(m_details));
    std::memcpy(m_details, bytes + kRoundResultSize, static_cast<size_t>(stored) * kPlayerDetailSize);
    // Returns the body's count, not the clamped one: a count of 6 stores 4 records yet still
    // returns 6.
    return n < 0 ? 0 : n;
}

uint8_t* CGameProfile::GetRoundStart() { return m_snapshot; }

const uint8_t* CGameProfile::GetRoundStart() const { return m_snapshot; }

uint8_t* CGameProfile::GetRoundState() { return m_snapshot + kRoundStateOffset; }

const uint8_t* CGameProfile::GetRoundState() const { return m_snapshot + kRoundStateOffset; }

const uint8_t* CGameProfile::GetRoundResult() const { return m_result; }

const uint8_t* CGameProfile::GetPlayerDetails() const { return m_details; }

int CGameProfile::GetStateTiles(int* out) const { return CopyTileList(m_snapshot + kStateTilesOffset, out); }

int CGameProfile::GetResultHand(int chair, int* out) const {
    if (chair < 0 || chair >= kResultHandChairs) {
        for (int i = 0; i < kTileListSize; ++i) out[i] = -1;
        return 0;
    }
    return CopyTileList(m_result + kResultHandsOffset + chair * kResultHandSize, out);
}

int CGameProfile::GetStateValue(int index) const {
    if (index < 0 || index >= kStateValueCount) return 0;
    // Indices 0..2 read snapshot offsets 4852, 4856 and 4860, copied from body bytes 196, 200 and
    // 204.
    return ReadLE32(m_snapshot + kStateValuesOffset + 4 * index);
}

std::string CGameProfile::GetFanUnit() const { return "番"; }

std::string CGameProfile::GetResultLine() const {
    std::string names;
    if (!IsDrawnGame()) {
        for (int chair = 0; chair < kResultWinFlagChairs; ++chair) {
            if (ResultInt(kResultWinFlagsOffset + 4 * chair) > 0) {
                names += EscapeChatMarkup(SeatName(chair).c_str(), "<c=255>");
                names += ",";
            }
        }
        if (!names.empty()) names.erase(names.size() - 1);
    }
    // Room for the names plus 64 bytes of fixed text; snprintf truncates anything longer.
    std::vector<char> line(names.size() + 64);
    if (IsDrawnGame())
        std::snprintf(line.data(), line.size(), "【第%d局】流局。<>\r\n", GetRoundNumber());
    else
        std::snprintf(line.data(), line.size(), "【第%d局】胡：<c=255>%s <>\r\n", GetRoundNumber(),
                      names.c_str());
    return line.data();
}

// Integer division truncates: a small 800-pixel screen gives 711, a 1024-pixel one 910 and a
// 1280-pixel one 995.
int CGameProfile::GetTableViewWidthHint() const {
    const int w = GetScreenSize().width;
    if (IsSmallScreen()) return w * 16 / 18;
    return w == 1024 ? 910 : w * 14 / 18;
}
