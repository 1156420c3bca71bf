/*
 * Builds the face popup. On creation it makes a 20-pixel image list and scans the face folder for
 * "*.bmp" files. Each file whose name parses to a face number is loaded and scaled to the list's
 * size. It then gets an image button in a ten-column grid, with the face number as its id and its
 * tooltip read from face.ini. A click hides the popup and sends the number to the owner window.
 * Losing focus hides it unless the cursor is still over it.
 */
#include "shell/controls/face_picker.h"

#include <cstdlib>

#include "shell/controls/chat_messages.h"

IMPLEMENT_DYNAMIC(CFacePicker, CWnd)

const char kFaceIniName[] = "face.ini";
const char kFaceRemarkSection[] = "Remark";

BEGIN_MESSAGE_MAP(CFacePicker, CWnd)
    ON_WM_CREATE()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_COMMAND_RANGE(1, kMaxFaceButtons, OnFaceCommand)
END_MESSAGE_MAP()

namespace {

// The bitmap at the image list's size, so that it makes one image.
HBITMAP FitBitmap(HBITMAP bitmap) {
    BITMAP bm = {};
    // The caller owns whichever bitmap is returned. The input comes back unchanged when it cannot
    // be read or is already 20 by 20; otherwise it is deleted and the scaled copy is returned.
    if (!::GetObjectA(bitmap, sizeof bm, &bm)) return bitmap;
    if (bm.bmWidth == kFaceImageSize && bm.bmHeight == kFaceImageSize) return bitmap;
    HDC screen = ::GetDC(nullptr);
    HDC source = ::CreateCompatibleDC(screen), target = ::CreateCompatibleDC(screen);
    HBITMAP fitted = ::CreateCompatibleBitmap(screen, kFaceImageSize, kFaceImageSize);
    HGDIOBJ oldSource = ::SelectObject(source, bitmap), oldTarget = ::SelectObject(target, fitted);
    ::SetStretchBltMode(target, COLORONCOLOR);
    ::StretchBlt(target, 0, 0, kFaceImageSize, kFaceImageSize, source, 0, 0, bm.bmWidth, bm.bmHeight,
                 SRCCOPY);
    ::SelectObject(source, oldSource);
    ::SelectObject(target, oldTarget);
    ::DeleteDC(source);
    ::DeleteDC(target);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    return fitted;
}

}  // namespace

CFacePicker::CFacePicker() = default;
CFacePicker::~CFacePicker() {
    // The buttons' windows go while their objects still live.
    if (m_hWnd) DestroyWindow();
}

CSize CFacePicker::GetPopupSize() const {
    // For example, 23 faces make (23 + 9) / 10 = 3 rows, so the popup is 240 x 72.
    if (count_ <= 0) return CSize(0, 0);
    int rows = (count_ + kFacePickerColumns - 1) / kFacePickerColumns;
    return CSize(kFacePickerWidth, rows * kFaceButtonSize);
}

int CFacePicker::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // Emptying the list first lets a second creation start without stale images.
    images_.DeleteImageList();
    images_.Create(kFaceImageSize, kFaceImageSize, ILC_COLOR24 | ILC_MASK, 50, 1);
    count_ = LoadFaces();
    return 0;
}

int CFacePicker::LoadFaces() {
    int placed = 0;
    WIN32_FIND_DATAA found = {};
    HANDLE search = ::FindFirstFileA(folder_ + "*.bmp", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        // Folders are passed over; the button array is never overrun.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // atoi reads the leading digits, so "12.bmp" gives face 12, while a name such as
        // "smile.bmp" gives 0 and is skipped.
        int face = std::atoi(found.cFileName);
        if (face <= 0 || face > kMaxFaceNumber) continue;
        CString path;
        path.Format("%s%s", folder_.GetString(), found.cFileName);
        HBITMAP bitmap =
            static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (!bitmap) continue;
        // Positions advance only on success, so buttons stay packed in the order the search
        // returns files, not in face-number order. Ownership of the bitmap passes to AddFace.
        if (AddFace(placed, face, bitmap)) ++placed;
    } while (placed < kMaxFaceButtons && ::FindNextFileA(search, &found));
    ::FindClose(search);
    return placed;
}

bool CFacePicker::AddFace(int position, int face, HBITMAP bitmap) {
    if (position < 0 || position >= kMaxFaceButtons) {
        ::DeleteObject(bitmap);
        return false;
    }
    char remark[kFaceRemarkBytes] = {};
    CString key;
    key.Format("%d", face);
    ::GetPrivateProfileStringA(kFaceRemarkSection, key, "", remark, sizeof remark, folder_ + kFaceIniName);
    bitmap = FitBitmap(bitmap);
    // White pixels become transparent. The image list keeps its own copy, so the bitmap is deleted
    // right after.
    int image = ImageList_AddMasked(images_.m_hImageList, bitmap, RGB(255, 255, 255));
    ::DeleteObject(bitmap);
    if (image < 0) return false;
    // For example, position 13 is column 3, row 1, giving the rect (72,24)-(96,48).
    CRect r((position % kFacePickerColumns) * kFaceButtonSize,
            (position / kFacePickerColumns) * kFaceButtonSize, 0, 0);
    r.right = r.left + kFaceButtonSize;
    r.bottom = r.top + kFaceButtonSize;
    CImageButton& button = buttons_[position];
    // The face number becomes the button's control id, and that id is what OnFaceCommand later
    // receives.
    if (!button.Create("", WS_CHILD | WS_VISIBLE, r, this, UINT(face))) return false;
    button.SetIcon(ImageList_GetIcon(images_.m_hImageList, image, ILD_NORMAL), nullptr);
    button.SetTooltipText(remark, TRUE);
    button.SetColor(CImageButton::kBackHot, RGB(255, 255, 255), FALSE);
    button.SetColor(CImageButton::kBackNormal, RGB(255, 255, 255), FALSE);
    button.AdjustColor(CImageButton::kBackHot, -255, FALSE);
    return true;
}

void CFacePicker::OnFaceCommand(UINT id) {
    ShowWindow(SW_HIDE);
    if (!owner_) return;
    // SendMessage is synchronous, so the owner can read GetPickedFace while it handles
    // WM_CHAT_FACE; the value is back to 0 once it returns.
    picked_ = int(id);
    ::SendMessageA(owner_, WM_CHAT_FACE, WPARAM(id), 0);
    picked_ = 0;
}

void CFacePicker::OnKillFocus(CWnd* next) {
    CWnd::OnKillFocus(next);
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    CRect r;
    GetWindowRect(&r);
    // Focus that leaves while the cursor is over the popup, for example to one of its own buttons,
    // keeps it shown so the click can still arrive.
    if (!r.PtInRect(cursor)) ShowWindow(SW_HIDE);
}

BOOL CFacePicker::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    // Returning TRUE marks the background as erased, so the area behind the buttons stays white.
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}
