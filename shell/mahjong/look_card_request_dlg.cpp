/*
 * Carries the look-card popup from the asker's portrait and name to a single posted answer.
 * OnInitDialog binds the name and the two answer links through DoDataExchange, loads the asker's
 * portrait and shows the asker's name from the roster. Because both steps read asker_, SetAsker
 * must come before the dialog is initialised. A click on either link reaches Answer, which records
 * the choice once, plays the answer sound, starts the popup's closing and posts to the answer
 * window if that window still exists. The dialog owns the portrait bitmap and deletes it when
 * destroyed.
 */
#include <winsock2.h>

#include "shell/mahjong/look_card_request_dlg.h"

#include "net/client_helpers.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/player_records.h"

// Draws a grey head and shoulders into a new screen-compatible bitmap that the caller owns. The
// second ellipse runs from half the height to one and a half times it, so only its top half shows:
// at 32x32 the shoulders span y 16 to 48, clipped at 32.
HBITMAP MakeFallbackPortrait(int width, int height) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    HBRUSH back = ::CreateSolidBrush(RGB(160, 160, 160));
    ::FillRect(dc, &all, back);
    ::DeleteObject(back);
    HBRUSH head = ::CreateSolidBrush(RGB(96, 96, 96));
    HGDIOBJ oldBrush = ::SelectObject(dc, head);
    ::Ellipse(dc, width / 4, height / 8, width * 3 / 4, height / 2);
    ::Ellipse(dc, width / 8, height / 2, width * 7 / 8, height + height / 2);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(head);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

IMPLEMENT_DYNAMIC(CLookCardRequestDlg, CPopupNotifyDlg)

BEGIN_MESSAGE_MAP(CLookCardRequestDlg, CPopupNotifyDlg)
    ON_STN_CLICKED(kLookCardAgreeId, OnAgree)
    ON_STN_CLICKED(kLookCardRefuseId, OnRefuse)
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kAnswerLinkColour = 0x000000;
constexpr COLORREF kAnswerHoverColour = 0xFFFFFF;
constexpr COLORREF kNameColour = 0xFFFFFF;
constexpr int kFallbackPortraitSize = 32;
}  // namespace

CLookCardRequestDlg::CLookCardRequestDlg(CWnd* answerWindow, const TableRoster* roster,
                                         const CAppServices* services)
    : answerWindow_(answerWindow), roster_(roster), services_(services) {}

// Lets a derived popup of another template name its own portrait control and answer message; the
// three-argument constructor keeps the look-card defaults.
CLookCardRequestDlg::CLookCardRequestDlg(CWnd* answerWindow, const TableRoster* roster,
                                         const CAppServices* services, UINT portraitId, UINT answerMessage)
    : portraitId_(portraitId),
      answerMessage_(answerMessage),
      answerWindow_(answerWindow),
      roster_(roster),
      services_(services) {}

// portrait_ is the bitmap handed to the static control, kept here so it is freed with the dialog.
CLookCardRequestDlg::~CLookCardRequestDlg() {
    if (portrait_) ::DeleteObject(portrait_);
}

void CLookCardRequestDlg::DoDataExchange(CDataExchange* dx) {
    CPopupNotifyDlg::DoDataExchange(dx);
    DDX_Control(dx, kLookCardNameId, name_);
    DDX_Control(dx, kLookCardRefuseId, refuse_);
    DDX_Control(dx, kLookCardAgreeId, agree_);
}

BOOL CLookCardRequestDlg::OnInitDialog() {
    CPopupNotifyDlg::OnInitDialog();
    LoadPortrait();
    agree_.SetLinkColours(kAnswerLinkColour, kAnswerLinkColour, kAnswerHoverColour);
    refuse_.SetLinkColours(kAnswerLinkColour, kAnswerLinkColour, kAnswerHoverColour);
    name_.SetLinkColours(kNameColour, kNameColour, kNameColour);
    name_.SetCursorHandle(nullptr);
    // Without a roster the name link stays empty.
    name_.SetWindowText(roster_ ? roster_->GetUserName(asker_).GetString() : "");
    return TRUE;
}

// Tries three sources in order: the file at the services' path for the asker's picture id, used
// only if the file exists; then the fallback bitmap resource; then a drawn 32x32 figure.
// STM_SETIMAGE returns the image the control held before, which is deleted unless it is the same
// bitmap.
void CLookCardRequestDlg::LoadPortrait() {
    int32_t pictureId = roster_ ? roster_->GetUserPictureId(asker_) : 0;
    HBITMAP bitmap = nullptr;
    if (services_) {
        CString path = services_->GetPortraitPath(pictureId);
        if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    if (!bitmap) bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_FALLBACK_PORTRAIT));
    if (!bitmap) bitmap = MakeFallbackPortrait(kFallbackPortraitSize, kFallbackPortraitSize);
    portrait_ = bitmap;
    HBITMAP previous = reinterpret_cast<HBITMAP>(
        SendDlgItemMessage(portraitId_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (previous && previous != bitmap) ::DeleteObject(previous);
}

// ReleaseCapture runs before the answered check, so every click releases the mouse, even one that
// is ignored.
void CLookCardRequestDlg::Answer(bool allow) {
    ::ReleaseCapture();
    // One answer per ask, whatever is clicked while the popup sinks.
    if (answered_) return;
    answered_ = true;
    answer_ = allow;
    PlayWaveResource(kLookCardAnswerSound);
    StartClosing();
    // The post goes only to a live window: wParam carries the asker's id, lParam 1 for allow and 0
    // for refuse.
    if (answerWindow_ && ::IsWindow(answerWindow_->GetSafeHwnd()))
        answerWindow_->PostMessage(answerMessage_, WPARAM(asker_), allow ? 1 : 0);
}
