/*
 * Forwards each TableSceneServices call to the GameTableScene held in scene_. Integer flags are
 * read as bool, bools are passed back as 1 or 0, and message ids are narrowed to int. Some
 * operations reach a scene method of another name. scene_ is dereferenced without a check, so it
 * must be non-null whenever any method runs.
 */
#include "shell/final/table_scene_adapter.h"

#include "game/scene/game_table_scene.h"

int TableSceneAdapter::GetRenderMode() const { return scene_->GetRenderMode(); }

void TableSceneAdapter::SetPlayerCount(int count) { scene_->SetPlayerCount(count); }

// The seat layout count goes to the scene's SetSecondCount.
void TableSceneAdapter::SetSeatLayoutCount(int count) { scene_->SetSecondCount(count); }

// The operate style goes to the scene's SetMode.
void TableSceneAdapter::SetOperateStyle(int style) { scene_->SetMode(style); }

// Only a return of exactly 1 counts as running; any other value reads as false, unlike the != 0
// tests used elsewhere here.
bool TableSceneAdapter::IsRoundInProgress() const { return scene_->IsRoundRunning() == 1; }

void TableSceneAdapter::RefreshTable(int part) { scene_->RefreshTable(part); }

void TableSceneAdapter::AppendMoveRecord(uint32_t id, const uint8_t* body, size_t length) {
    // A uint32_t id above INT_MAX becomes negative here, so 0x80000000 arrives as -2147483648.
    scene_->AppendMoveRecord(static_cast<int>(id), body, length);
}

void TableSceneAdapter::SaveSettings() { scene_->SaveSettings(); }

void TableSceneAdapter::Relayout() { scene_->Relayout(); }

void TableSceneAdapter::LayoutButtons() { scene_->LayoutButtons(); }

void TableSceneAdapter::OnTimer(UINT_PTR timerId) { scene_->OnTimer(timerId); }

void TableSceneAdapter::OnLButtonDown(UINT keyFlags, int x, int y) { scene_->OnLButtonDown(keyFlags, x, y); }

int TableSceneAdapter::GetWaitState() const { return scene_->GetWaitState(); }

void TableSceneAdapter::ResetRound() { scene_->ResetRound(); }

void TableSceneAdapter::ResetTableDisplay() { scene_->ResetTableDisplay(); }

void TableSceneAdapter::ShowWaitAnimation() { scene_->ShowWaitAnimation(); }

bool TableSceneAdapter::IsVolumePanelShown() const { return scene_->IsVolumePanelShown() != 0; }

void TableSceneAdapter::DrawVolumePanel() { scene_->DrawVolumePanel(); }

void TableSceneAdapter::SaveScreenshot() { scene_->SaveScreenshot(); }

void TableSceneAdapter::StartTurnClock() { scene_->StartTurnClock(); }

int TableSceneAdapter::OnGdiRButtonUp(UINT keyFlags, int x, int y) {
    return scene_->OnGdiRButtonUp(keyFlags, x, y);
}

void TableSceneAdapter::LoadCommonPictures() { scene_->LoadCommonPictures(); }

// The scene takes an int, so true becomes 1 and false becomes 0.
void TableSceneAdapter::ShowSceneControls(bool show) { scene_->ShowSceneControls(show ? 1 : 0); }

bool TableSceneAdapter::IsHandVisible(int seatPosition) const {
    return scene_->IsHandVisible(seatPosition) != 0;
}

void TableSceneAdapter::SetThirdTableValue(int value) { scene_->SetThirdTableValue(value); }

// The tan flag is the scene's MayDeclareOpening value, and any nonzero value reads as true.
bool TableSceneAdapter::GetTanFlag() const { return scene_->MayDeclareOpening() != 0; }

void TableSceneAdapter::SetTanFlag(bool on) { scene_->SetMayDeclareOpening(on ? 1 : 0); }

void TableSceneAdapter::OnRoundStart() { scene_->OnRoundStart(); }

void TableSceneAdapter::OnWaitForTable() { scene_->OnWaitForTable(); }

void TableSceneAdapter::ShowReadyIcon(int chair) { scene_->ShowReadyIcon(chair); }

// The turn notification carries no body and reaches the scene's OnTimeOverNotify.
void TableSceneAdapter::OnTurnNotify() { scene_->OnTimeOverNotify(); }

// Unlike the body-only notifications below, a kong notification also passes its message id,
// narrowed to int as in AppendMoveRecord.
void TableSceneAdapter::OnKongNotify(uint32_t id, const uint8_t* body, size_t length) {
    scene_->OnKongNotify(static_cast<int>(id), body, length);
}

// Defines one forwarder per name listed below, passing body and length unchanged to the scene
// method of the same name; any parsing of the body happens in the scene.
#define FORWARD_NOTIFICATION(name) \
    void TableSceneAdapter::name(const uint8_t* body, size_t length) { scene_->name(body, length); }
FORWARD_NOTIFICATION(OnRoundResult)
FORWARD_NOTIFICATION(OnFlowerNotify)
FORWARD_NOTIFICATION(OnDiscardNotify)
FORWARD_NOTIFICATION(OnDrawNotify)
FORWARD_NOTIFICATION(OnPengDoneNotify)
FORWARD_NOTIFICATION(OnChiDoneNotify)
FORWARD_NOTIFICATION(OnPengNotify)
FORWARD_NOTIFICATION(OnChiNotify)
FORWARD_NOTIFICATION(OnGangNotify)
FORWARD_NOTIFICATION(OnHandNotify)
FORWARD_NOTIFICATION(OnSeeHandAnswer)
FORWARD_NOTIFICATION(OnSystemNotify)
FORWARD_NOTIFICATION(OnShaoNotify)
FORWARD_NOTIFICATION(OnTanNotify)
FORWARD_NOTIFICATION(OnTanTileNotify)
#undef FORWARD_NOTIFICATION
void TableSceneAdapter::OnStartButton() { scene_->OnStartButton(); }

// The button handlers take no arguments and hand the click straight to the scene.
void TableSceneAdapter::OnPengButton() { scene_->OnPengButton(); }

void TableSceneAdapter::OnGangButton() { scene_->OnGangButton(); }

void TableSceneAdapter::OnChiButton() { scene_->OnChiButton(); }

void TableSceneAdapter::OnHuButton() { scene_->OnHuButton(); }

void TableSceneAdapter::OnPassButton() { scene_->OnPassButton(); }
