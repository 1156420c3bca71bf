// CMJOperateView: the operate strip above the player list: four buttons the
// skin library paints (rules page, settings, a spare one, exit) on the skin's
// "OperateBK" background.
#pragma once
#include "resources/resource_ids.h"
#include "shell/framework/game_form_view.h"

constexpr UINT kOperateTemplate = IDD_OPERATE_STRIP;
constexpr UINT kRulesButtonId = IDC_OPERATE_RULES;
constexpr UINT kSettingsButtonId = IDC_OPERATE_SETTINGS;
constexpr UINT kSpareButtonId = IDC_OPERATE_SPARE;
constexpr UINT kExitButtonId = IDC_OPERATE_EXIT;
constexpr int kOperateButtonCount = 4;
constexpr int kDefaultOperateButtonWidth = 50;
constexpr int kDefaultOperateButtonHeight = 36;
constexpr int kOperateColumnStyle = 2;
extern const char kOperateBackgroundBitmap[];  // "OperateBK"

class CMJOperateView : public CGameFormView {
    DECLARE_DYNCREATE(CMJOperateView)
public:
    CMJOperateView();
    ~CMJOperateView() override;

    // The skin's background and button size (the frame calls it at every skin change).
    virtual void LoadSkin();
    virtual void LayoutButtons(int cx, int cy);

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* dx) override;

    int GetButtonWidth() const { return buttonWidth_; }
    int GetButtonHeight() const { return buttonHeight_; }
    HBITMAP GetBackgroundBitmap() const { return background_; }
    CButton& Button(int index) { return buttons_[index]; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnGameEntered(WPARAM, LPARAM);
    void OnRulesButton();
    void OnSettingsButton();
    void OnSpareButton();
    void OnExitButton();
    // The operate style and screen that pick the column layout.
    virtual bool UseColumnLayout() const;

    CButton buttons_[kOperateButtonCount];
    HBITMAP background_ = nullptr;
    int buttonWidth_ = kDefaultOperateButtonWidth;
    int buttonHeight_ = kDefaultOperateButtonHeight;

    DECLARE_MESSAGE_MAP()
};
