// The table scene's settlement dialog: opening it with the stored result,
// closing it, and the reset of the table when it closes.
#include "engine/core/app_services.h"
#include "engine/entities/entity.h"
#include "engine/core/file_utils.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"

void GameTableScene::ShowSettlement() {
    CGameProfile* profile = GetGameProfile();
    if (!profile) return;
    // Nothing is shown without a profile; otherwise the dialog gets the stored round result and
    // player details before it is shown.
    m_settlementDialog.SetData(profile->GetRoundResult(), profile->GetPlayerDetails(), kPlayerDetailsSize);
    AppServices* app = GetAppServices();
    TableHostPane* pane = app ? app->GetTableView() : nullptr;
    // Without app services or a table view, the dialog is shown with a null parent window.
    m_settlementDialog.Show(pane ? pane->GetPaneWindow() : nullptr);
}

void GameTableScene::CloseSettlement(int forced) { m_settlementDialog.Close(forced); }

void GameTableScene::OnStartButton() {
    // An open settlement dialog is closed unforced before the base start handling runs.
    if (m_settlementDialog.IsCreated()) m_settlementDialog.Close(0);
    MahjongTableScene::OnStartButton();
}

void GameTableScene::OnSettlementClosed() {
    HWND main = GetMainWindowHandle();
    if (!main || !IsWindow(main)) return;
    AppServices* app = GetAppServices();
    // The table is reset only while the main window still exists and neither a game nor a round is
    // running.
    if ((app && app->IsGamePlaying()) || IsRoundRunning()) return;
    HideVolumePanel();
    if (CGameProfile* profile = GetGameProfile()) profile->SetStateFlags(0);
    ResetTableDisplay();
    ShowEntity(Sprite(m_infoPlaneId), 0);
    ShowEntity(Sprite(m_clockSpriteIds[0]), 0);
    RefreshTable(kRefreshWholeTable);
    if (!app || !app->IsLookingOn()) {
        ShowButtonBars(0);
        ShowStartControl(1);
    }
    if (IsAutoPlayOn()) ToggleAutoPlay();
    m_restoringLayout = 0;
    m_mayDeclareOpening = 1;
    // -1 empties every shao key, both the round's and this turn's.
    for (int& k : m_shaoKeys) k = -1;
    for (int& k : m_shaoKeysThisTurn) k = -1;
}
