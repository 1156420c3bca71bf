// TableSceneAdapter: the table scene as the shell uses it. Each operation
// goes to the scene's operation of the same meaning.
#pragma once
#include "shell/framework/table_game_services.h"

// A forward declaration is enough here, because only the .cpp file calls into the scene.
class GameTableScene;

class TableSceneAdapter : public TableSceneServices {
public:
    // Stores the pointer as given. The adapter never deletes the scene, so the scene must stay
    // alive and non-null for as long as the adapter is used.
    explicit TableSceneAdapter(GameTableScene* scene) : scene_(scene) {}

    // Gives shell code direct access to the scene for calls that TableSceneServices does not
    // cover.
    GameTableScene* Scene() const { return scene_; }

    int GetRenderMode() const override;
    void SetPlayerCount(int count) override;
    void SetSeatLayoutCount(int count) override;
    void SetOperateStyle(int style) override;
    void SetThirdTableValue(int value) override;
    bool IsRoundInProgress() const override;
    bool IsVolumePanelShown() const override;
    bool GetTanFlag() const override;
    void SetTanFlag(bool on) override;

    void ResetRound() override;
    void ResetTableDisplay() override;
    void RefreshTable(int part) override;
    // The id is a uint32_t here and is narrowed to int before it reaches the scene.
    void AppendMoveRecord(uint32_t id, const uint8_t* body, size_t length) override;
    void OnRoundStart() override;
    // This game's scene keeps the table as the result left it until the next round start.
    void PrepareNextRound() override {}
    void OnWaitForTable() override;
    void ShowWaitAnimation() override;
    void ShowReadyIcon(int chair) override;
    void DrawVolumePanel() override;
    void StartTurnClock() override;
    void SaveScreenshot() override;
    void SaveSettings() override;
    void Relayout() override;
    void LayoutButtons() override;
    void OnTimer(UINT_PTR timerId) override;
    void OnLButtonDown(UINT keyFlags, int x, int y) override;

    // Each notification receives the raw message body and its length, and the scene does the
    // decoding.
    void OnRoundResult(const uint8_t* body, size_t length) override;
    void OnFlowerNotify(const uint8_t* body, size_t length) override;
    void OnDiscardNotify(const uint8_t* body, size_t length) override;
    void OnDrawNotify(const uint8_t* body, size_t length) override;
    void OnTurnNotify() override;
    void OnPengDoneNotify(const uint8_t* body, size_t length) override;
    void OnChiDoneNotify(const uint8_t* body, size_t length) override;
    void OnPengNotify(const uint8_t* body, size_t length) override;
    void OnChiNotify(const uint8_t* body, size_t length) override;
    void OnGangNotify(const uint8_t* body, size_t length) override;
    // The only notification that also carries its message id.
    void OnKongNotify(uint32_t id, const uint8_t* body, size_t length) override;
    void OnHandNotify(const uint8_t* body, size_t length) override;
    void OnSeeHandAnswer(const uint8_t* body, size_t length) override;
    void OnSystemNotify(const uint8_t* body, size_t length) override;
    void OnShaoNotify(const uint8_t* body, size_t length) override;
    void OnTanNotify(const uint8_t* body, size_t length) override;
    void OnTanTileNotify(const uint8_t* body, size_t length) override;

    // The scene draws with sprites only: the GDI pane's operations are empty.
    void DrawTable(CDC*) override {}
    // Returns 0 without forwarding, so GDI mouse moves never reach the scene.
    int OnGdiMouseMove(UINT, int, int) override { return 0; }
    int OnGdiRButtonDown(UINT, int, int) override { return 0; }
    // The only GDI mouse operation that reaches the scene; its int result is the scene's own.
    int OnGdiRButtonUp(UINT keyFlags, int x, int y) override;
    void OnGdiLButtonDown(UINT, int, int) override {}
    // Passes the scene's wait state through unchanged.
    int GetWaitState() const override;
    // True for any nonzero value the scene returns for that seat position.
    bool IsHandVisible(int seatPosition) const override;
    void OnStartButton() override;
    void OnPengButton() override;
    void OnGangButton() override;
    void OnChiButton() override;
    void OnHuButton() override;
    void OnPassButton() override;
    void LoadCommonPictures() override;
    void ShowSceneControls(bool show) override;

private:
    // Never reassigned after construction.
    GameTableScene* scene_;
};
