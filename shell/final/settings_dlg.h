// CSettingsDlg: the modal settings dialog on a copy of the game's settings:
// quick drawing, refusing look-card requests, silence. The volumes pass
// through unchanged.
#pragma once
#include <winsock2.h>

#include "engine/core/app_services.h"
#include "platform/classlib/classlib.h"
#include "resources/resource_ids.h"

class TableSceneServices;

constexpr UINT kSettingsTemplate = IDD_SETTINGS;
constexpr UINT kSettingsQuickCatchId = IDC_SETTINGS_QUICK_CATCH;
constexpr UINT kSettingsRejectLookId = IDC_SETTINGS_REJECT_LOOK;
constexpr UINT kSettingsSilenceId = IDC_SETTINGS_SILENCE;

class CSettingsDlg : public CDialog {
public:
    explicit CSettingsDlg(CWnd* parent = nullptr);

    GameSettings& Settings() { return settings_; }
    // Where a changed Silence goes at once, and the scene whose volume panel shows it.
    void SetLiveTargets(GameSettings* appSettings, TableSceneServices* scene) {
        appSettings_ = appSettings;
        scene_ = scene;
    }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    GameSettings settings_;
    GameSettings* appSettings_ = nullptr;
    TableSceneServices* scene_ = nullptr;
};
