// The settings dialog, run modally: the check boxes filled from the copy,
// changed, and read back at OK; a changed silence reaches the application and
// the open volume panel at once; Cancel changes nothing; it opens centred
// over its owner, inside the work area.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "fake_table_game.h"
#include "shell/final/settings_dlg.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Sets the boxes to the wanted states once the dialog is up, then presses a button.
class DrivenSettingsDlg : public CSettingsDlg {
public:
    // The box states to force once the dialog is up, and the button whose click is posted
    // afterwards; each state is 0 or 1, the value BM_SETCHECK takes.
    int wantQuick = 0, wantReject = 0, wantSilence = 0;
    UINT button = IDOK;
    // These start at -1, a value no check box reports, so a dialog whose OnInitDialog never ran
    // fails the comparison with the 0 or 1 of the input.
    int shownQuick = -1, shownReject = -1, shownSilence = -1;

    // The base runs first so the boxes hold the copy's values before they are read; the click is
    // posted rather than sent, so it is handled by the modal loop after initialisation has
    // returned.
    BOOL OnInitDialog() override {
        BOOL result = CSettingsDlg::OnInitDialog();
        shownQuick = int(IsDlgButtonChecked(kSettingsQuickCatchId));
        shownReject = int(IsDlgButtonChecked(kSettingsRejectLookId));
        shownSilence = int(IsDlgButtonChecked(kSettingsSilenceId));
        SendDlgItemMessage(kSettingsQuickCatchId, BM_SETCHECK, WPARAM(wantQuick), 0);
        SendDlgItemMessage(kSettingsRejectLookId, BM_SETCHECK, WPARAM(wantReject), 0);
        SendDlgItemMessage(kSettingsSilenceId, BM_SETCHECK, WPARAM(wantSilence), 0);
        PostMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return result;
    }
};

// The arguments run silence, reject, quick, volume, background volume, which is not the order of
// the fields in the cases' table.
GameSettings Settings(int silence, int reject, int quick, int volume, int bkVolume) {
    GameSettings s;
    s.Silence = silence;
    s.RejectKanPaiAsk = reject;
    s.QuickCatch = quick;
    s.Volume = volume;
    s.BKVolume = bkVolume;
    return s;
}

TEST(SettingsDlgTest, FilledChangedAndReadBack) {
    struct Case {
        const char* name;
        GameSettings in;
        int quick, reject, silence;
        UINT button;
        bool panelShown;
        INT_PTR result;
        GameSettings out;  // the dialog's copy afterwards
        int appSilence;    // the application's Silence afterwards (it starts at in.Silence)
        int panelDraws;
    };
    // Example: "silence with the panel open" turns Silence from 0 to 1 with the panel shown, so
    // the application's Silence becomes 1 and the panel is drawn once. "Silence off, panel closed"
    // turns it from 1 to 0 with no draw. The first case leaves Silence at 0, so no draw even with
    // the panel shown. "Cancel" sets the boxes but the copy and the application stay as they were.
    const Case cases[] = {
        {"quick draw only", Settings(0, 0, 1, 37, 64), 0, 0, 0, IDOK, true, IDOK, Settings(0, 0, 0, 37, 64),
         0, 0},
        {"silence with the panel open", Settings(0, 1, 1, 5, 99), 1, 1, 1, IDOK, true, IDOK,
         Settings(1, 1, 1, 5, 99), 1, 1},
        {"silence off, panel closed", Settings(1, 0, 0, 0, 100), 1, 1, 0, IDOK, false, IDOK,
         Settings(0, 1, 1, 0, 100), 0, 0},
        {"cancel", Settings(0, 0, 1, 50, 50), 0, 1, 1, IDCANCEL, true, IDCANCEL, Settings(0, 0, 1, 50, 50), 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTableScene scene;
        scene.isVolumePanelShownResult = c.panelShown;
        // A separate settings value stands for the application's settings; SetLiveTargets points
        // the dialog at it and at the fake scene, so changes applied before the dialog returns
        // land here.
        GameSettings app = c.in;
        DrivenSettingsDlg dlg;
        dlg.Settings() = c.in;
        dlg.SetLiveTargets(&app, &scene);
        dlg.wantQuick = c.quick;
        dlg.wantReject = c.reject;
        dlg.wantSilence = c.silence;
        dlg.button = c.button;
        // DoModal returns the id of the posted button, IDOK or IDCANCEL.
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.shownQuick, c.in.QuickCatch);
        EXPECT_EQ(dlg.shownReject, c.in.RejectKanPaiAsk);
        EXPECT_EQ(dlg.shownSilence, c.in.Silence);
        const GameSettings& out = dlg.Settings();
        EXPECT_EQ(out.QuickCatch, c.out.QuickCatch);
        EXPECT_EQ(out.RejectKanPaiAsk, c.out.RejectKanPaiAsk);
        EXPECT_EQ(out.Silence, c.out.Silence);
        EXPECT_EQ(out.Volume, c.out.Volume);
        EXPECT_EQ(out.BKVolume, c.out.BKVolume);
        EXPECT_EQ(app.Silence, c.appSilence);
        EXPECT_EQ(app.QuickCatch, c.in.QuickCatch) << "only Silence is applied before the dialog returns";
        EXPECT_EQ(scene.Count("DrawVolumePanel"), c.panelDraws);
    }
}

// Notes where it stands once it is up, then ends.
class PlacedSettingsDlg : public CSettingsDlg {
public:
    using CSettingsDlg::CSettingsDlg;
    // The dialog's screen rectangle, zero until OnCancel fills it.
    RECT shown = {};
    BOOL OnInitDialog() override {
        BOOL result = CSettingsDlg::OnInitDialog();
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return result;
    }
    // The rectangle is read before the base OnCancel ends the dialog, while its window still
    // exists.
    void OnCancel() override {
        ::GetWindowRect(m_hWnd, &shown);
        CSettingsDlg::OnCancel();
    }
};

TEST(SettingsDlgTest, OpensCentredOverItsOwnerInsideTheWorkArea) {
    CWnd* owner = PaneTestParent();  // a shown top-level window
    HWND ownerWnd = owner->GetSafeHwnd();
    // The owner's rectangle, put back after the loop so later tests find the window where it was.
    RECT kept;
    ::GetWindowRect(ownerWnd, &kept);
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int ownerW = 800, ownerH = 600;
    struct Case {
        const char* name;
        int ownerX, ownerY;
        enum { Centred, AtBottomRight, AtTopLeft } where;
    };
    // Centred means left = ownerX + (800 - w) / 2, for example 100 + (800 - 300) / 2 = 350 for a
    // dialog 300 wide. In the other two cases the owner hangs past an edge of the work area, so
    // the dialog is expected against that edge instead.
    const Case cases[] = {
        {"owner inside the screen", 100, 50, Case::Centred},
        {"owner past the bottom right", work.right - 200, work.bottom - 100, Case::AtBottomRight},
        {"owner past the top left", work.left - 700, work.top - 500, Case::AtTopLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetWindowPos(ownerWnd, nullptr, c.ownerX, c.ownerY, ownerW, ownerH, SWP_NOZORDER | SWP_NOACTIVATE);
        PlacedSettingsDlg dlg(owner);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        const RECT& r = dlg.shown;
        const int w = r.right - r.left, h = r.bottom - r.top;
        ASSERT_GT(w, 0);
        // The dialog must be smaller than the owner for centring over it to be a real check.
        ASSERT_LT(w, ownerW);
        ASSERT_LT(h, ownerH);
        switch (c.where) {
            case Case::Centred:
                EXPECT_EQ(r.left, c.ownerX + (ownerW - w) / 2);
                EXPECT_EQ(r.top, c.ownerY + (ownerH - h) / 2);
                break;
            case Case::AtBottomRight:
                EXPECT_EQ(r.right, work.right);
                EXPECT_EQ(r.bottom, work.bottom);
                break;
            case Case::AtTopLeft:
                EXPECT_EQ(r.left, work.left);
                EXPECT_EQ(r.top, work.top);
                break;
        }
    }
    ::SetWindowPos(ownerWnd, nullptr, kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace
