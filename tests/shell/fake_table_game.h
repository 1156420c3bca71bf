// Call-recording fakes of the table game's services for shell tests.
#pragma once
#include <string>
#include <vector>

#include "shell/framework/table_game_services.h"

// Each call appends its name; results come from the public fields.
struct FakeCallLog {
    // Names in call order, with repeats kept. A test reads order from here and counts through
    // Count.
    std::vector<std::string> calls;
    // Counts exact matches of the whole string. "ShowSceneControls" alone matches nothing, because
    // that call is logged together with its argument.
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }
};

// Each override appends its own name and ignores its arguments. Those with a result return the
// public field named after them, read at call time, so a test may change it between calls.
class FakeTableScene : public TableSceneServices, public FakeCallLog {
public:
    // Const overrides log too, through Record's const_cast.
    int GetRenderMode() const override {
        Record("GetRenderMode");
        return getRenderModeResult;
    }
    // The same setter names appear in FakeGameProfile and FakeSeatPlates. Each fake keeps its own
    // calls, so one fake's counts never include another's.
    void SetPlayerCount(int) override { Record("SetPlayerCount"); }
    void SetSeatLayoutCount(int) override { Record("SetSeatLayoutCount"); }
    void SetOperateStyle(int) override { Record("SetOperateStyle"); }
    void SetThirdTableValue(int) override { Record("SetThirdTableValue"); }
    bool IsRoundInProgress() const override {
        Record("IsRoundInProgress");
        return isRoundInProgressResult;
    }
    bool IsVolumePanelShown() const override {
        Record("IsVolumePanelShown");
        return isVolumePanelShownResult;
    }
    bool GetTanFlag() const override {
        Record("GetTanFlag");
        return getTanFlagResult;
    }
    void SetTanFlag(bool) override { Record("SetTanFlag"); }
    void ResetRound() override { Record("ResetRound"); }
    void ResetTableDisplay() override { Record("ResetTableDisplay"); }
    void RefreshTable(int) override { Record("RefreshTable"); }
    // The payload's pointer and length are never read, so any bytes, or none, may be passed.
    void AppendMoveRecord(uint32_t, const uint8_t*, size_t) override { Record("AppendMoveRecord"); }
    void OnRoundStart() override { Record("OnRoundStart"); }
    void PrepareNextRound() override { Record("PrepareNextRound"); }
    void OnWaitForTable() override { Record("OnWaitForTable"); }
    void ShowWaitAnimation() override { Record("ShowWaitAnimation"); }
    void ShowReadyIcon(int) override { Record("ShowReadyIcon"); }
    void DrawVolumePanel() override { Record("DrawVolumePanel"); }
    void StartTurnClock() override { Record("StartTurnClock"); }
    void SaveScreenshot() override { Record("SaveScreenshot"); }
    void SaveSettings() override { Record("SaveSettings"); }
    void Relayout() override { Record("Relayout"); }
    void LayoutButtons() override { Record("LayoutButtons"); }
    // Timer ids and mouse positions are dropped like every other argument; only the fact of the
    // call is kept.
    void OnTimer(UINT_PTR) override { Record("OnTimer"); }
    void OnLButtonDown(UINT, int, int) override { Record("OnLButtonDown"); }
    void OnRoundResult(const uint8_t*, size_t) override { Record("OnRoundResult"); }
    void OnFlowerNotify(const uint8_t*, size_t) override { Record("OnFlowerNotify"); }
    void OnDiscardNotify(const uint8_t*, size_t) override { Record("OnDiscardNotify"); }
    void OnDrawNotify(const uint8_t*, size_t) override { Record("OnDrawNotify"); }
    void OnTurnNotify() override { Record("OnTurnNotify"); }
    void OnPengDoneNotify(const uint8_t*, size_t) override { Record("OnPengDoneNotify"); }
    void OnChiDoneNotify(const uint8_t*, size_t) override { Record("OnChiDoneNotify"); }
    void OnPengNotify(const uint8_t*, size_t) override { Record("OnPengNotify"); }
    void OnChiNotify(const uint8_t*, size_t) override { Record("OnChiNotify"); }
    void OnGangNotify(const uint8_t*, size_t) override { Record("OnGangNotify"); }
    void OnKongNotify(uint32_t, const uint8_t*, size_t) override { Record("OnKongNotify"); }
    void OnHandNotify(const uint8_t*, size_t) override { Record("OnHandNotify"); }
    void OnSeeHandAnswer(const uint8_t*, size_t) override { Record("OnSeeHandAnswer"); }
    void OnSystemNotify(const uint8_t*, size_t) override { Record("OnSystemNotify"); }
    void OnShaoNotify(const uint8_t*, size_t) override { Record("OnShaoNotify"); }
    void OnTanNotify(const uint8_t*, size_t) override { Record("OnTanNotify"); }
    void OnTanTileNotify(const uint8_t*, size_t) override { Record("OnTanTileNotify"); }
    // The device context is neither drawn on nor kept.
    void DrawTable(CDC*) override { Record("DrawTable"); }
    // The three Gdi mouse handlers return their int fields, 0 by default, whatever the position.
    int OnGdiMouseMove(UINT, int, int) override {
        Record("OnGdiMouseMove");
        return onGdiMouseMoveResult;
    }
    int OnGdiRButtonDown(UINT, int, int) override {
        Record("OnGdiRButtonDown");
        return onGdiRButtonDownResult;
    }
    int OnGdiRButtonUp(UINT, int, int) override {
        Record("OnGdiRButtonUp");
        return onGdiRButtonUpResult;
    }
    void OnGdiLButtonDown(UINT, int, int) override { Record("OnGdiLButtonDown"); }
    int GetWaitState() const override {
        Record("GetWaitState");
        return getWaitStateResult;
    }
    bool IsHandVisible(int) const override {
        Record("IsHandVisible");
        return isHandVisibleResult;
    }
    void OnStartButton() override { Record("OnStartButton"); }
    void OnPengButton() override { Record("OnPengButton"); }
    void OnGangButton() override { Record("OnGangButton"); }
    void OnChiButton() override { Record("OnChiButton"); }
    void OnHuButton() override { Record("OnHuButton"); }
    void OnPassButton() override { Record("OnPassButton"); }
    void LoadCommonPictures() override { Record("LoadCommonPictures"); }
    // The only override that logs its argument, as "ShowSceneControls 1" or "ShowSceneControls 0",
    // so a test can tell showing from hiding.
    void ShowSceneControls(bool show) override {
        Record(show ? "ShowSceneControls 1" : "ShowSceneControls 0");
    }
    // Results start at zero, false or empty. A test sets only those that the code under test
    // reads.
    int getRenderModeResult = 0;
    bool isRoundInProgressResult = false;
    bool isVolumePanelShownResult = false;
    bool getTanFlagResult = false;
    int onGdiMouseMoveResult = 0;
    int onGdiRButtonDownResult = 0;
    int onGdiRButtonUpResult = 0;
    int getWaitStateResult = 0;
    bool isHandVisibleResult = false;

private:
    // Casts away const so that the const overrides can append to calls.
    void Record(const char* name) const { const_cast<FakeTableScene*>(this)->calls.push_back(name); }
};

// Follows the same scheme as FakeTableScene for the profile services.
class FakeGameProfile : public GameProfileServices, public FakeCallLog {
public:
    void SetPlayerCount(int) override { Record("SetPlayerCount"); }
    void SetSeatLayoutCount(int) override { Record("SetSeatLayoutCount"); }
    void SetOperateStyle(int) override { Record("SetOperateStyle"); }
    void SetTableViewStyle(int) override { Record("SetTableViewStyle"); }
    // Hands back gameStateResult as it stands. The fake allocates nothing, so the result is null
    // until a test points it at a buffer of its own.
    uint8_t* GameState() override {
        Record("GameState");
        return gameStateResult;
    }
    // Round data is neither stored nor read back, so GameState returns the same pointer after
    // either call.
    void StoreRoundStart(const uint8_t*, size_t) override { Record("StoreRoundStart"); }
    void StoreRoundResult(const uint8_t*, size_t) override { Record("StoreRoundResult"); }
    // The width and the heights come from the fields below, 0 by default.
    int GetTableViewWidth() const override {
        Record("GetTableViewWidth");
        return getTableViewWidthResult;
    }
    int GetOperateHeight() const override {
        Record("GetOperateHeight");
        return getOperateHeightResult;
    }
    int GetPlayerListHeight() const override {
        Record("GetPlayerListHeight");
        return getPlayerListHeightResult;
    }
    int GetAdvertHeight() const override {
        Record("GetAdvertHeight");
        return getAdvertHeightResult;
    }
    int GetLookCardButtonHeight() const override {
        Record("GetLookCardButtonHeight");
        return getLookCardButtonHeightResult;
    }
    int GetRoundNumber() const override {
        Record("GetRoundNumber");
        return getRoundNumberResult;
    }
    bool IsSilverStake() const override {
        Record("IsSilverStake");
        return isSilverStakeResult;
    }
    int GetRoundFlags() const override {
        Record("GetRoundFlags");
        return getRoundFlagsResult;
    }
    // SetRoundFlags leaves getRoundFlagsResult alone, so GetRoundFlags returns what the test set,
    // whatever was passed here.
    void SetRoundFlags(int) override { Record("SetRoundFlags"); }
    bool IsPlayPhase() const override {
        Record("IsPlayPhase");
        return isPlayPhaseResult;
    }
    // Returns a copy of its field, empty unless a test fills it.
    CString GetWelcomeChatText() const override {
        Record("GetWelcomeChatText");
        return getWelcomeChatTextResult;
    }
    CString GetRoundStartChatText() const override {
        Record("GetRoundStartChatText");
        return getRoundStartChatTextResult;
    }
    CString GetRoundResultChatText() const override {
        Record("GetRoundResultChatText");
        return getRoundResultChatTextResult;
    }
    // Not owned: the fake never frees it.
    uint8_t* gameStateResult = nullptr;
    int getTableViewWidthResult = 0;
    int getOperateHeightResult = 0;
    int getPlayerListHeightResult = 0;
    int getAdvertHeightResult = 0;
    int getLookCardButtonHeightResult = 0;
    int getRoundNumberResult = 0;
    bool isSilverStakeResult = false;
    int getRoundFlagsResult = 0;
    bool isPlayPhaseResult = false;
    CString getWelcomeChatTextResult;
    CString getRoundStartChatTextResult;
    CString getRoundResultChatTextResult;

private:
    // The same const_cast as in FakeTableScene, for the const getters above.
    void Record(const char* name) const { const_cast<FakeGameProfile*>(this)->calls.push_back(name); }
};

// Follows the same scheme for the seat plates, with two results a test can set.
class FakeSeatPlates : public SeatPlateServices, public FakeCallLog {
public:
    void SetPlayerCount(int) override { Record("SetPlayerCount"); }
    void SetSeatLayoutCount(int) override { Record("SetSeatLayoutCount"); }
    void SetOperateStyle(int) override { Record("SetOperateStyle"); }
    void SetTableViewStyle(int) override { Record("SetTableViewStyle"); }
    // The name is neither read nor copied, so the pointer need only be valid for the call.
    void SetPlateName(int, const char*) override { Record("SetPlateName"); }
    void RedrawAll() override { Record("RedrawAll"); }
    int GetPlateIndex(int) const override {
        Record("GetPlateIndex");
        return getPlateIndexResult;
    }
    void RedrawPlate(int) override { Record("RedrawPlate"); }
    void RefreshFromSeats() override { Record("RefreshFromSeats"); }
    void ResetForRound() override { Record("ResetForRound"); }
    // Returns markReadyResult for every seat; which seat was asked is not logged.
    int MarkReady(int) override {
        Record("MarkReady");
        return markReadyResult;
    }
    void LoadDealerMarker() override { Record("LoadDealerMarker"); }
    void DrawPlates(CDC*) override { Record("DrawPlates"); }
    void SetRoundMarks(int) override { Record("SetRoundMarks"); }
    void RefreshRound() override { Record("RefreshRound"); }
    int getPlateIndexResult = 0;
    int markReadyResult = 0;

private:
    // The same const_cast, so GetPlateIndex can log although it is const.
    void Record(const char* name) const { const_cast<FakeSeatPlates*>(this)->calls.push_back(name); }
};
