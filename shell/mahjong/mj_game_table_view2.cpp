/*
 * Backs the sprite-engine Mahjong table pane. Each service getter resolves the pane's own
 * TableGameServices on every call, falling back to the application's. The pane's hooks forward to
 * the scene, the seat plates and the frame's advert pane, each only when present. CreateTableFonts
 * and EnableTableActionButton hold the font set-up and button enabling that both Mahjong panes
 * share.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_game_table_view2.h"

#include "shell/controls/image_button.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/advert_bet_view.h"
#include "shell/mahjong/mj_game_app.h"

const char kTableFontFace[] = "楷体_GB2312";
const char kTableFont2Face[] = "System";

// Both fonts come from one LOGFONTA. The first is bold GB2312 with a negative height, so 16 is the
// character height rather than the cell height. The second keeps weight, charset and precision but
// takes a positive cell height of 40, a width of 24 and the second face.
void CreateTableFonts(CFont* font1, CFont* font2) {
    LOGFONTA font = {};
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = GB2312_CHARSET;
    font.lfOutPrecision = OUT_STROKE_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = DRAFT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH;
    lstrcpynA(font.lfFaceName, kTableFontFace, LF_FACESIZE);
    // Each CFont is emptied before it is created, so CreateFonts can run again without a font
    // already attached.
    font1->DeleteObject();
    font1->CreateFontIndirect(&font);
    font.lfHeight = 40;
    font.lfWidth = 24;
    lstrcpynA(font.lfFaceName, kTableFont2Face, LF_FACESIZE);
    font2->DeleteObject();
    font2->CreateFontIndirect(&font);
}

void EnableTableActionButton(CWnd* button, BOOL enable) {
    if (!button) return;
    // Only an image button gets colours; any other window goes straight to the enable step.
    if (auto* image = dynamic_cast<CImageButton*>(button)) {
        if (enable) {
            for (int slot : {CImageButton::kBackNormal, CImageButton::kBackHot, CImageButton::kBackFocus})
                image->SetColor(slot, kActionButtonOnColor, FALSE);
        } else {
            image->SetDefaultColors(FALSE);
        }
    }
    // The enable step needs a real window, so a call made before the control exists only sets the
    // colours.
    if (button->GetSafeHwnd()) button->EnableWindow(enable);
}

// Works on a copy. A service given to the pane wins, and each null one is filled from the
// application only when it is a CMJGameApp, so any field can still come back null and callers test
// each.
TableGameServices ResolveTableServices(const TableGameServices& own) {
    TableGameServices services = own;
    auto* app = dynamic_cast<CMJGameApp*>(GetGameApp());
    if (!services.scene && app) services.scene = app->GetTableScene();
    if (!services.plates && app) services.plates = app->GetSeatPlates();
    if (!services.profile && app) services.profile = app->GetProfileServices();
    return services;
}

IMPLEMENT_DYNCREATE(CMJGameTableView2, CVNGameTableView)

// The live pane takes exactly these messages; the engine host's double
// click, wheel and middle button stay out.
BEGIN_MESSAGE_MAP(CMJGameTableView2, CGameTableView)
    ON_TABLE_PANE_MESSAGES()
END_MESSAGE_MAP()

CMJGameTableView2::CMJGameTableView2() : CVNGameTableView(kTablePaneTemplate) { SetInitOnFirstUpdate(1); }

CMJGameTableView2::~CMJGameTableView2() {}

// Resolved anew on every call, so a pane with no scene of its own returns the application's
// current scene each time.
TableSceneServices* CMJGameTableView2::GetScene() { return ResolveTableServices(services_).scene; }

SeatPlateServices* CMJGameTableView2::GetSeatPlates() { return ResolveTableServices(services_).plates; }

GameProfileServices* CMJGameTableView2::GetProfile() { return ResolveTableServices(services_).profile; }

void CMJGameTableView2::StartClockTimer() { SetClockTimer(kTurnClockTimerId); }

void CMJGameTableView2::StopClockTimer() { CGameTableView::StopClockTimer(); }

void CMJGameTableView2::RestartClockTimer() { RestartRunningClock(); }

// The dispatcher calls this on a round result before the scene gets that result, so the turn clock
// stops first.
void CMJGameTableView2::OnRoundStopped() { StopClockTimer(); }

void CMJGameTableView2::OnPlayerSeated(const PlayerRecord* record) {
    NamePlate(GetSeatPlates(), record, true);
    if (CAdvertBetView* advert = GetFrameAdvertPane()) advert->AddPlayerRow(record);
}

void CMJGameTableView2::OnPlayerLeft(const PlayerRecord* record) {
    NamePlate(GetSeatPlates(), record, false);
    if (CAdvertBetView* advert = GetFrameAdvertPane()) advert->RemovePlayerRow(record);
}

void CMJGameTableView2::OnTableAssigned() {
    if (SeatPlateServices* plates = GetSeatPlates()) plates->RefreshFromSeats();
    if (CAdvertBetView* advert = GetFrameAdvertPane()) advert->RebuildRows();
}

bool CMJGameTableView2::IsRoundRunning() {
    TableSceneServices* scene = GetScene();
    return scene && scene->IsRoundInProgress();
}

void CMJGameTableView2::PrepareNextRound() {
    if (TableSceneServices* scene = GetScene()) scene->PrepareNextRound();
}

void CMJGameTableView2::LayoutControls(int, int) {
    if (GameProfileServices* profile = GetProfile()) profile->GetLookCardButtonHeight();
    if (TableSceneServices* scene = GetScene()) scene->LayoutButtons();
}

void CMJGameTableView2::EnableActionButton(CWnd* button, BOOL enable) {
    EnableTableActionButton(button, enable);
}

void CMJGameTableView2::OnTableClosing() {}

void CMJGameTableView2::CreateFonts() { CreateTableFonts(&font1_, &font2_); }

void CMJGameTableView2::OnSkinChanged() {
    if (SeatPlateServices* plates = GetSeatPlates()) plates->LoadDealerMarker();
}
