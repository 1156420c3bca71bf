// The Mahjong layer of the game profile: what the server said about the
// current round (round-start header, round-state block, round result) read
// through getters, plus the chat texts and pane sizes of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/app_services.h"
#include "game/rules/seat_map.h"

// Game snapshot (kGameSnapshotSize bytes): the round-start header, then the
// round-state block.
const size_t kRoundHeaderSize = 196;
const size_t kRoundStateOffset = 196;
const size_t kShownTilesOffset = 4228;  // 36 TileIds per chair, 4 chairs
const size_t kShownTilesSize = 576;
const size_t kShownCountsOffset = 4804;  // one int per chair, 4 chairs
const size_t kShownCountsSize = 16;
const size_t kStateValuesOffset = 4852;  // three ints
const int kStateValueCount = 3;
const size_t kStateTilesOffset = 4864;  // a 32-entry TileList
const int kTileListSize = 32;

// Round-start notification 211040.
const size_t kRoundStartBodySize = 928;

// Round-result notification 211080: the fixed record, then player details.
const size_t kRoundResultSize = 1520;
const size_t kResultDetailCountOffset = 724;
const size_t kResultWinFlagsOffset = 660;  // one int per chair, 4 chairs
const int kResultWinFlagChairs = 4;
const size_t kResultWinnerOffset = 680;
const size_t kResultHandsOffset = 844;  // a TileList per chair
const int kResultHandChairs = 3;        // three chairs, ending at the names
const size_t kResultNamesOffset = 1228;
const size_t kPlayerDetailSize = 176;
const int kPlayerDetailCount = 4;
const size_t kPlayerDetailsSize = kPlayerDetailSize * kPlayerDetailCount;

// Bits of the state word (snapshot offset 56).
const int kStateRoundRunning = 0x1;
const int kStateTanFengPhase = 0x2;
const int kStateDiscardPhase = 0x100;

// Bits of the result flags (result offset 0).
const int kResultDrawn = 0x2;
const int kResultBit24 = 0x1000000;
const int kResultWinningTileApart = 0x2000000;
const int kResultBit26 = 0x4000000;

// The GDI table pane's look-card button is this high in every layout.
const int kLookCardButtonHeight = 24;

// Reads a little-endian 32-bit int.
int32_t ReadLE32(const uint8_t* p);

class CMJGameProfile : public CMJSeatMap {
public:
    CMJGameProfile();
    ~CMJGameProfile() override;

    // Storage, empty in this layer. The stores take the body's length and
    // refuse a body too short for its layout.
    // Stores a 211040 body; false when it was refused.
    virtual bool SetRoundStart(const void* body, size_t length);
    // Stores a 211080 body and returns its record count n (0 for a negative
    // one), or -1 when the body was refused.
    virtual int SetRoundResult(const void* body, size_t length);
    // The game snapshot (kGameSnapshotSize bytes), or null.
    virtual uint8_t* GetRoundStart();
    virtual const uint8_t* GetRoundStart() const;
    // The round-state block inside the snapshot, or null.
    virtual uint8_t* GetRoundState();
    virtual const uint8_t* GetRoundState() const;
    // The stored round result (kRoundResultSize bytes), or null.
    virtual const uint8_t* GetRoundResult() const;
    // The stored player details (kPlayerDetailsSize bytes), or null.
    virtual const uint8_t* GetPlayerDetails() const;
    // Copies the round-start tile list; returns the entries before the first -1.
    virtual int GetStateTiles(int* out) const;
    // Copies chair's result hand; returns the entries before the first -1.
    // A chair outside 0..kResultHandChairs-1 gives an empty list and 0.
    virtual int GetResultHand(int chair, int* out) const;
    // Round-start value 0..2; 0 for another index.
    virtual int GetStateValue(int index) const;

    // Header getters.
    int GetHeaderInt112() const;
    int HasHeaderInt144() const;
    int IsDiscardPhase() const;
    int IsRoundRunning() const;
    int GetQuickPass() const;
    int GetHandFaceMode() const;
    int IsSilverGame() const;
    int KeepJokerPlace() const;
    int KeepSubstituteFace() const;
    int GetHeaderInt88() const;
    int GetStateFlags() const;
    void SetStateFlags(int word);
    int GetDealerChair() const;
    int GetHeaderInt48() const;
    int GetCurrentChair() const;
    int GetWallDrawPos() const;
    int GetWallHead() const;
    int GetWallTailTaken() const;
    void GetDice(int* out) const;  // four ints
    int GetBaseScore() const;
    int GetBaseSilver() const;
    int GetRoundNumber() const;
    int GetHeaderInt144() const;
    int GetHeaderInt132() const;
    int GetJokerTile1() const;
    int GetJokerTile2() const;
    int GetFirstTurnOptions() const;
    int GetHeaderInt76() const;
    int GetDiscardSeconds() const;
    int GetClaimSeconds() const;
    int GetHeaderInt160() const;

    // Result getters.
    int IsDrawnGame() const;
    int IsWinningTileApart() const;
    int IsResultBit24() const;
    int IsResultBit26() const;
    int GetWinnerChair() const;

    // Texts (GBK).
    virtual std::string GetFanUnit() const;
    virtual std::string GetKongWord() const;
    // The chat mark-up printed once the game has been entered.
    virtual std::string GetWelcomeChatText() const;
    // The chat line of the stored round start: the round, the dealer and the
    // stake, in 两 (silver) or 分 (points).
    virtual std::string GetRoundStartChatText() const;
    virtual std::string GetResultLine() const;

    // Pane sizes.
    virtual int GetNamePlateWidth() const;
    virtual int GetBigTileGap() const;
    virtual int GetTableViewWidthHint() const;
    virtual int GetScreenHeightSixth() const;
    virtual int GetOperateViewHeight() const;
    virtual int GetPlayerViewHeight() const;
    virtual int GetPlayerRowsHeight() const;
    // The GDI table pane's look-card button height, the same in every layout.
    virtual int GetLookCardButtonHeight() const;

protected:
    int HeaderInt(size_t offset) const;
    int ResultInt(size_t offset) const;
    static bool IsSmallScreen();
    static std::string SeatName(int chair);
};
