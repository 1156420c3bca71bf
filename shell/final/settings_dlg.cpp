/*
 * Runs the settings dialog on its own copy of the game settings. OnInitDialog sets the three check
 * boxes from that copy. OnOK reads them back into it, and only when Silence changed does it push
 * the new value to the application's settings and redraw the scene's volume panel.
 */
#include "shell/final/settings_dlg.h"

#include "shell/framework/table_game_services.h"

CSettingsDlg::CSettingsDlg(CWnd* parent) : CDialog(kSettingsTemplate, parent) {}

BOOL CSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendDlgItemMessage(kSettingsQuickCatchId, BM_SETCHECK, WPARAM(settings_.QuickCatch), 0);
    SendDlgItemMessage(kSettingsSilenceId, BM_SETCHECK, WPARAM(settings_.Silence), 0);
    SendDlgItemMessage(kSettingsRejectLookId, BM_SETCHECK, WPARAM(settings_.RejectKanPaiAsk), 0);
    return TRUE;
}

void CSettingsDlg::OnOK() {
    int silence = int(IsDlgButtonChecked(kSettingsSilenceId));
    // Taken before settings_.Silence is overwritten, so the comparison is against the value the
    // box showed at open.
    bool silenceChanged = silence != settings_.Silence;
    settings_.QuickCatch = int(IsDlgButtonChecked(kSettingsQuickCatchId));
    settings_.Silence = silence;
    settings_.RejectKanPaiAsk = int(IsDlgButtonChecked(kSettingsRejectLookId));
    EndDialog(IDOK);
    if (!silenceChanged) return;
    // Either live target may be null, and then that update is skipped.
    if (appSettings_) appSettings_->Silence = silence;
    if (scene_ && scene_->IsVolumePanelShown()) scene_->DrawVolumePanel();
}
