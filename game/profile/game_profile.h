// This game's profile: owns the game snapshot (also the application's game
// state buffer), the round result and the player details, and fills them.
#pragma once

#include "game/profile/mj_game_profile.h"

class CGameProfile : public CMJGameProfile {
public:
    CGameProfile();
    ~CGameProfile() override;

    // Needs kRoundStartBodySize bytes; a shorter body leaves the snapshot as it was.
    bool SetRoundStart(const void* body, size_t length) override;
    // Needs kRoundResultSize bytes plus one detail record per stored record
    // (n clamped to 0..kPlayerDetailCount); a shorter body leaves the result as it was.
    int SetRoundResult(const void* body, size_t length) override;
    uint8_t* GetRoundStart() override;
    const uint8_t* GetRoundStart() const override;
    uint8_t* GetRoundState() override;
    const uint8_t* GetRoundState() const override;
    const uint8_t* GetRoundResult() const override;
    const uint8_t* GetPlayerDetails() const override;
    int GetStateTiles(int* out) const override;
    int GetResultHand(int chair, int* out) const override;
    int GetStateValue(int index) const override;

    std::string GetFanUnit() const override;
    std::string GetResultLine() const override;
    int GetTableViewWidthHint() const override;

private:
    uint8_t m_snapshot[kGameSnapshotSize];
    uint8_t m_result[kRoundResultSize];
    uint8_t m_details[kPlayerDetailsSize];
};
