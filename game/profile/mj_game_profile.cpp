/*
 * Supplies the Mahjong layer's readers without storage: every storage hook here returns null,
 * false or 0, and a derived profile provides the buffers. Header and result getters read
 * little-endian 32-bit fields at fixed offsets through HeaderInt and ResultInt, which give 0 when
 * there is no buffer or the field would run past its end. SetStateFlags writes the state word back
 * in the same byte order. Chat texts combine these reads with seat names from the application
 * services, and pane sizes follow from the screen, the player count and the operate mode.
 */
#include "game/profile/mj_game_profile.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/chat_escape.h"
#include "engine/core/app_services.h"
#include "game/rules/screen_metrics.h"

namespace {

// Round-start header fields.
const size_t kRoundNumber = 32;
const size_t kBaseSilver = 36;
const size_t kBaseScore = 40;
const size_t kDealerChair = 44;
const size_t kHeaderInt48 = 48;
const size_t kCurrentChair = 52;
const size_t kStateWord = 56;
const size_t kFirstTurnOptions = 60;
const size_t kDiscardSeconds = 72;
const size_t kHeaderInt76 = 76;
const size_t kSilverGame = 84;
const size_t kHeaderInt88 = 88;
const size_t kDice = 92;
// Four dice ints fill offsets 92..107, ending just before kQuickPass at 108.
const int kDiceCount = 4;
const size_t kQuickPass = 108;
const size_t kHeaderInt112 = 112;
const size_t kHandFaceMode = 116;
const size_t kKeepJokerPlace = 120;
const size_t kKeepSubstituteFace = 124;
const size_t kWallHead = 128;
const size_t kHeaderInt132 = 132;
const size_t kJokerTile1 = 136;
const size_t kJokerTile2 = 140;
const size_t kHeaderInt144 = 144;
const size_t kWallTailTaken = 148;
const size_t kWallDrawPos = 152;
const size_t kClaimSeconds = 156;
// Every header field ends by offset 164, inside kRoundHeaderSize (196), so these reads land in the
// header part of the snapshot.
const size_t kHeaderInt160 = 160;

// Result record fields.
const size_t kResultFlags = 0;

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // vsnprintf consumes a va_list, so the size pass uses a copy and args stays fresh for the
    // write; a failing or empty format gives an empty string.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    return text;
}

}  // namespace

int32_t ReadLE32(const uint8_t* p) {
    // Assembled in unsigned arithmetic, so a byte shifted into bit 31 stays defined and the host's
    // byte order does not matter; bytes FF FF FF FF give -1.
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

CMJGameProfile::CMJGameProfile() = default;

CMJGameProfile::~CMJGameProfile() = default;

// ---- storage: empty in this layer ----

bool CMJGameProfile::SetRoundStart(const void*, size_t) { return false; }

int CMJGameProfile::SetRoundResult(const void*, size_t) { return 0; }

uint8_t* CMJGameProfile::GetRoundStart() { return nullptr; }

const uint8_t* CMJGameProfile::GetRoundStart() const { return nullptr; }

uint8_t* CMJGameProfile::GetRoundState() { return nullptr; }

const uint8_t* CMJGameProfile::GetRoundState() const { return nullptr; }

const uint8_t* CMJGameProfile::GetRoundResult() const { return nullptr; }

const uint8_t* CMJGameProfile::GetPlayerDetails() const { return nullptr; }

int CMJGameProfile::GetStateTiles(int*) const { return 0; }

int CMJGameProfile::GetResultHand(int, int*) const { return 0; }

int CMJGameProfile::GetStateValue(int) const { return 0; }

// ---- readers ----

int CMJGameProfile::HeaderInt(size_t offset) const {
    const uint8_t* snapshot = GetRoundStart();
    // A field is read only when all four bytes fit, so the last readable offset is
    // kGameSnapshotSize - 4; without a snapshot, as in this layer, the result is 0.
    return snapshot && offset + 4 <= kGameSnapshotSize ? ReadLE32(snapshot + offset) : 0;
}

int CMJGameProfile::ResultInt(size_t offset) const {
    const uint8_t* result = GetRoundResult();
    // Same rule against kRoundResultSize, so offsets up to 1516 are read.
    return result && offset + 4 <= kRoundResultSize ? ReadLE32(result + offset) : 0;
}

// ---- header getters ----

int CMJGameProfile::GetHeaderInt112() const { return HeaderInt(kHeaderInt112); }
// Reports 1 for any value but -1, including the 0 read when there is no snapshot.
int CMJGameProfile::HasHeaderInt144() const { return HeaderInt(kHeaderInt144) != -1 ? 1 : 0; }
// Both flags test bits of the state word at offset 56: 0x100 for the discard phase, 0x1 for a
// running round.
int CMJGameProfile::IsDiscardPhase() const { return (GetStateFlags() & kStateDiscardPhase) ? 1 : 0; }
int CMJGameProfile::IsRoundRunning() const { return (GetStateFlags() & kStateRoundRunning) ? 1 : 0; }
int CMJGameProfile::GetQuickPass() const { return HeaderInt(kQuickPass); }
int CMJGameProfile::GetHandFaceMode() const { return HeaderInt(kHandFaceMode); }
int CMJGameProfile::IsSilverGame() const { return HeaderInt(kSilverGame); }
int CMJGameProfile::KeepJokerPlace() const { return HeaderInt(kKeepJokerPlace); }
int CMJGameProfile::KeepSubstituteFace() const { return HeaderInt(kKeepSubstituteFace); }
int CMJGameProfile::GetHeaderInt88() const { return HeaderInt(kHeaderInt88); }
int CMJGameProfile::GetStateFlags() const { return HeaderInt(kStateWord); }

void CMJGameProfile::SetStateFlags(int word) {
    uint8_t* snapshot = GetRoundStart();
    if (!snapshot) return;
    const uint32_t v = static_cast<uint32_t>(word);
    // Low byte first, the order ReadLE32 reads, so GetStateFlags returns word unchanged; a later
    // round-start store that copies the header replaces it.
    for (int i = 0; i < 4; ++i) snapshot[kStateWord + i] = static_cast<uint8_t>(v >> (8 * i));
}

int CMJGameProfile::GetDealerChair() const { return HeaderInt(kDealerChair); }
int CMJGameProfile::GetHeaderInt48() const { return HeaderInt(kHeaderInt48); }
int CMJGameProfile::GetCurrentChair() const { return HeaderInt(kCurrentChair); }
int CMJGameProfile::GetWallDrawPos() const { return HeaderInt(kWallDrawPos); }
int CMJGameProfile::GetWallHead() const { return HeaderInt(kWallHead); }
int CMJGameProfile::GetWallTailTaken() const { return HeaderInt(kWallTailTaken); }

void CMJGameProfile::GetDice(int* out) const {
    // out must hold four ints; all four are written, as zeros when there is no snapshot.
    for (int i = 0; i < kDiceCount; ++i) out[i] = HeaderInt(kDice + 4 * i);
}

int CMJGameProfile::GetBaseScore() const { return HeaderInt(kBaseScore); }
int CMJGameProfile::GetBaseSilver() const { return HeaderInt(kBaseSilver); }
int CMJGameProfile::GetRoundNumber() const { return HeaderInt(kRoundNumber); }
int CMJGameProfile::GetHeaderInt144() const { return HeaderInt(kHeaderInt144); }
int CMJGameProfile::GetHeaderInt132() const { return HeaderInt(kHeaderInt132); }
int CMJGameProfile::GetJokerTile1() const { return HeaderInt(kJokerTile1); }
int CMJGameProfile::GetJokerTile2() const { return HeaderInt(kJokerTile2); }
int CMJGameProfile::GetFirstTurnOptions() const { return HeaderInt(kFirstTurnOptions); }
int CMJGameProfile::GetHeaderInt76() const { return HeaderInt(kHeaderInt76); }
int CMJGameProfile::GetDiscardSeconds() const { return HeaderInt(kDiscardSeconds); }
int CMJGameProfile::GetClaimSeconds() const { return HeaderInt(kClaimSeconds); }
int CMJGameProfile::GetHeaderInt160() const { return HeaderInt(kHeaderInt160); }

// ---- result getters ----

int CMJGameProfile::IsDrawnGame() const { return (ResultInt(kResultFlags) & kResultDrawn) ? 1 : 0; }
// The result flags are the int at result offset 0; each of these tests maps its set bit to 1.
int CMJGameProfile::IsWinningTileApart() const {
    return (ResultInt(kResultFlags) & kResultWinningTileApart) ? 1 : 0;
}
int CMJGameProfile::IsResultBit24() const { return (ResultInt(kResultFlags) & kResultBit24) ? 1 : 0; }
int CMJGameProfile::IsResultBit26() const { return (ResultInt(kResultFlags) & kResultBit26) ? 1 : 0; }
int CMJGameProfile::GetWinnerChair() const { return ResultInt(kResultWinnerOffset); }

// ---- texts ----

std::string CMJGameProfile::GetFanUnit() const { return std::string(); }

std::string CMJGameProfile::GetKongWord() const { return "杠"; }

std::string CMJGameProfile::GetWelcomeChatText() const { return std::string(); }

std::string CMJGameProfile::SeatName(int chair) {
    std::string name;
    AppServices* app = GetAppServices();
    // An empty name comes back for a chair outside 0..kSeatCount-1 or when there are no
    // application services.
    if (app && chair >= 0 && chair < kSeatCount) app->GetSeatName(name, chair);
    return name;
}

std::string CMJGameProfile::GetRoundStartChatText() const {
    const std::string dealer = EscapeChatMarkup(SeatName(GetDealerChair()).c_str(), "<c=255>");
    // A silver game shows the base silver with 两, any other the base score with 分; the label
    // before it is GetFanUnit, empty in this layer.
    const bool silver = IsSilverGame() != 0;
    return Format("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> %s\r\n", GetRoundNumber(),
                  dealer.c_str(), GetFanUnit().c_str(), silver ? GetBaseSilver() : GetBaseScore(),
                  silver ? "两" : "分");
}

std::string CMJGameProfile::GetResultLine() const { return std::string(); }

// ---- pane sizes ----

bool CMJGameProfile::IsSmallScreen() {
    AppServices* app = GetAppServices();
    return app && app->IsSmallScreen() != 0;
}

int CMJGameProfile::GetNamePlateWidth() const { return 250; }

int CMJGameProfile::GetBigTileGap() const { return 24; }

int CMJGameProfile::GetTableViewWidthHint() const { return 0; }

int CMJGameProfile::GetScreenHeightSixth() const { return GetScreenSize().height / 6; }

// 72 only on a small screen in operate mode 2; the mode defaults to 1, giving 36.
int CMJGameProfile::GetOperateViewHeight() const { return IsSmallScreen() && GetMode() == 2 ? 72 : 36; }

int CMJGameProfile::GetPlayerViewHeight() const {
    // Four players give 4 * 32 + 72 = 200 pixels, or 4 * 16 + 56 = 120 on a small screen; three
    // players give 168 or 104.
    return IsSmallScreen() ? GetPlayerCount() * 16 + 56 : GetPlayerCount() * 32 + 72;
}

int CMJGameProfile::GetPlayerRowsHeight() const {
    // Four players give 4 * 24 + 68 = 164, or 132 on a small screen.
    return IsSmallScreen() ? GetPlayerCount() * 16 + 68 : GetPlayerCount() * 24 + 68;
}

int CMJGameProfile::GetLookCardButtonHeight() const { return kLookCardButtonHeight; }
