/*
 * Forwards each shell-side profile call to the CGameProfile held in profile_ and keeps no state of
 * its own. Setters pass their value straight through, and the round-start and round-result bodies
 * go to the profile with their lengths. Text getters copy the profile's strings into CString
 * through c_str(). Several calls land on profile methods with other names, so a change on either
 * side must follow the mapping kept here.
 */
#include "shell/final/game_profile_adapter.h"

#include "game/profile/game_profile.h"

void GameProfileAdapter::SetPlayerCount(int count) { profile_->SetPlayerCount(count); }

// The seat layout count is stored as the profile's second count.
void GameProfileAdapter::SetSeatLayoutCount(int count) { profile_->SetSecondCount(count); }

void GameProfileAdapter::SetOperateStyle(int style) { profile_->SetMode(style); }

void GameProfileAdapter::SetTableViewStyle(int style) { profile_->SetTableViewStyle(style); }

// Returns the profile's round-start pointer as the game state, with no length attached.
uint8_t* GameProfileAdapter::GameState() { return profile_->GetRoundStart(); }

void GameProfileAdapter::StoreRoundStart(const uint8_t* body, size_t length) {
    profile_->SetRoundStart(body, length);
}

void GameProfileAdapter::StoreRoundResult(const uint8_t* body, size_t length) {
    profile_->SetRoundResult(body, length);
}

int GameProfileAdapter::GetTableViewWidth() const { return profile_->GetTableViewWidthHint(); }

int GameProfileAdapter::GetOperateHeight() const { return profile_->GetOperateViewHeight(); }

int GameProfileAdapter::GetPlayerListHeight() const { return profile_->GetPlayerViewHeight(); }

// The advert height is taken from the profile's player-rows height.
int GameProfileAdapter::GetAdvertHeight() const { return profile_->GetPlayerRowsHeight(); }

int GameProfileAdapter::GetLookCardButtonHeight() const { return profile_->GetLookCardButtonHeight(); }

int GameProfileAdapter::GetRoundNumber() const { return profile_->GetRoundNumber(); }

// Any non-zero value from the profile becomes true; IsPlayPhase below works the same way.
bool GameProfileAdapter::IsSilverStake() const { return profile_->IsSilverGame() != 0; }

int GameProfileAdapter::GetRoundFlags() const { return profile_->GetStateFlags(); }

void GameProfileAdapter::SetRoundFlags(int flags) { profile_->SetStateFlags(flags); }

bool GameProfileAdapter::IsPlayPhase() const { return profile_->IsRoundRunning() != 0; }

CString GameProfileAdapter::GetWelcomeChatText() const {
    return CString(profile_->GetWelcomeChatText().c_str());
}

CString GameProfileAdapter::GetRoundStartChatText() const {
    return CString(profile_->GetRoundStartChatText().c_str());
}

// The result chat text is the profile's result line.
CString GameProfileAdapter::GetRoundResultChatText() const {
    return CString(profile_->GetResultLine().c_str());
}
