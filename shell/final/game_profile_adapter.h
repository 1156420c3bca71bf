// GameProfileAdapter: the application's game profile as the shell uses it.
// Each operation goes to the profile's operation of the same meaning.
#pragma once
#include "shell/framework/table_game_services.h"

// A declaration is enough here because only a pointer is held; the .cpp includes the profile's
// header.
class CGameProfile;

// Implements GameProfileServices over one CGameProfile that it neither creates nor deletes.
class GameProfileAdapter : public GameProfileServices {
public:
    // The pointer is kept as given and used by every forwarding method without a check, so it must
    // be non-null and outlive the adapter.
    explicit GameProfileAdapter(CGameProfile* profile) : profile_(profile) {}

    CGameProfile* Profile() const { return profile_; }

    void SetPlayerCount(int count) override;
    void SetSeatLayoutCount(int count) override;
    void SetOperateStyle(int style) override;
    void SetTableViewStyle(int style) override;
    uint8_t* GameState() override;

    void StoreRoundStart(const uint8_t* body, size_t length) override;
    void StoreRoundResult(const uint8_t* body, size_t length) override;
    int GetTableViewWidth() const override;
    int GetOperateHeight() const override;
    int GetPlayerListHeight() const override;
    int GetAdvertHeight() const override;
    int GetLookCardButtonHeight() const override;
    int GetRoundNumber() const override;
    bool IsSilverStake() const override;
    int GetRoundFlags() const override;
    void SetRoundFlags(int flags) override;
    bool IsPlayPhase() const override;
    CString GetWelcomeChatText() const override;
    CString GetRoundStartChatText() const override;
    CString GetRoundResultChatText() const override;

private:
    // Borrowed: CMainApp creates the profile and deletes it in its destructor.
    CGameProfile* profile_;
};
