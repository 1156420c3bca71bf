#include "shell/final/table_scene_adapter.h"

#include "game/game_table_scene.h"

int TableSceneAdapter::GetRenderMode() const { return scene_->GetRenderMode(); }

void TableSceneAdapter::SetPlayerCount(int count) { scene_->SetPlayerCount(count); }

void TableSceneAdapter::SetSeatLayoutCount(int count) { scene_->SetSecondCount(count); }

bool TableSceneAdapter::IsRoundInProgress() const { return scene_->IsRoundRunning() == 1; }

void TableSceneAdapter::RefreshTable(int part) { scene_->RefreshTable(part); }

void TableSceneAdapter::AppendMoveRecord(uint32_t id, const uint8_t* body, size_t length)
{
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

int TableSceneAdapter::OnGdiRButtonUp(UINT keyFlags, int x, int y) { return scene_->OnGdiRButtonUp(keyFlags, x, y); }

bool TableSceneAdapter::IsHandVisible(int seatPosition) const { return scene_->IsHandVisible(seatPosition) != 0; }

void TableSceneAdapter::OnStartButton() { scene_->OnStartButton(); }

void TableSceneAdapter::OnPengButton() { scene_->OnPengButton(); }

void TableSceneAdapter::OnGangButton() { scene_->OnGangButton(); }

void TableSceneAdapter::OnChiButton() { scene_->OnChiButton(); }

void TableSceneAdapter::OnHuButton() { scene_->OnHuButton(); }

void TableSceneAdapter::OnPassButton() { scene_->OnPassButton(); }
