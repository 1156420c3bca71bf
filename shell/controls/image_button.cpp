/*
 * An owner-drawn push button that paints a hot and an optional normal image (icons or colour-keyed
 * bitmaps) beside a caption, in a raised 3D or a flat look, and on click toggles a check, drops a
 * popup menu or opens a web address. PreSubclassWindow records the check-box and default styles
 * and then makes the control owner-drawn. DrawItem turns the DRAWITEMSTRUCT state into pressed_,
 * focused_ and disabled_, then paints background, edge, images, caption and focus in that order.
 * Hover (hovered_) is tracked only in flat mode: OnMouseMove sets it and asks for WM_MOUSELEAVE,
 * and CancelHover clears it on leave, focus loss, deactivation, disabling and cancel-mode. Images,
 * cursor and menu handed to the setters are destroyed by this button.
 */
#include "shell/controls/image_button.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The map reflects BN_CLICKED in its _EX form, so OnClicked returning FALSE lets the parent get
// the click as well. BM_SETSTYLE, BM_SETCHECK and BM_GETCHECK are caught so that the control stays
// owner-drawn and its check state lives in checked_.
IMPLEMENT_DYNAMIC(CImageButton, CButton)

BEGIN_MESSAGE_MAP(CImageButton, CButton)
    ON_WM_SETCURSOR()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_SYSCOLORCHANGE()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_CANCELMODE()
    ON_WM_GETDLGCODE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
    ON_WM_MOUSELEAVE()
    ON_MESSAGE(BM_SETCHECK, OnSetCheckMessage)
    ON_MESSAGE(BM_GETCHECK, OnGetCheckMessage)
END_MESSAGE_MAP()

namespace {

bool IsHttpLink(const char* link) {
    bool http = _strnicmp(link, "http://", 7) == 0, https = _strnicmp(link, "https://", 8) == 0;
    if (!http && !https) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(link); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '"') return false;
    return true;
}

// A monochrome mask of a bitmap: 1 where the pixel has the transparent colour.
HBITMAP MakeMask(HBITMAP bitmap, COLORREF transparent, int width, int height) {
    // Converting a colour bitmap to a monochrome one turns pixels equal to the source DC's
    // background colour white and all others black, which is why SetBkColor comes before the first
    // blit. The second blit writes into the caller's bitmap itself.
    HDC screen = ::GetDC(nullptr);
    HDC source = ::CreateCompatibleDC(screen), target = ::CreateCompatibleDC(screen);
    HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldSource = ::SelectObject(source, bitmap), oldTarget = ::SelectObject(target, mask);
    ::SetBkColor(source, transparent);
    ::BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // Transparent pixels of the image become black, so SRCPAINT leaves the background.
    ::BitBlt(source, 0, 0, width, height, target, 0, 0, 0x220326);  // DSna
    ::SelectObject(source, oldSource);
    ::SelectObject(target, oldTarget);
    ::DeleteDC(source);
    ::DeleteDC(target);
    ::ReleaseDC(nullptr, screen);
    // The caller owns the mask; FreeImages deletes it together with its bitmap.
    return mask;
}

}  // namespace

// No window exists yet, so neither call repaints. Style 0 gives the pressed offset (1, 1).
CImageButton::CImageButton() {
    SetDefaultColors(FALSE);
    SetPressedOffset(0, FALSE);
}

// The cursor and menu passed to SetBtnCursor and SetMenu belong to the button from then on, so
// they are destroyed here.
CImageButton::~CImageButton() {
    DropBackgroundCache();
    FreeImages();
    if (cursor_) ::DestroyCursor(cursor_);
    if (menu_) ::DestroyMenu(menu_);
}

// ---- images

bool CImageButton::IconSize(HICON icon, int* width, int* height) {
    // The size is taken as twice the hotspot, which for an icon lies at its centre: a 32x32 icon
    // with hotspot (16, 16) gives 32x32. GetIconInfo makes copies of the bitmaps, so both must be
    // deleted before returning.
    ICONINFO info = {};
    if (!icon || !::GetIconInfo(icon, &info)) return false;
    *width = int(info.xHotspot) * 2;
    *height = int(info.yHotspot) * 2;
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return true;
}

void CImageButton::FreeImages() {
    for (IconImage& icon : icons_) {
        if (icon.icon) ::DestroyIcon(icon.icon);
        icon = IconImage();
    }
    for (BitmapImage& bitmap : bitmaps_) {
        if (bitmap.bitmap) ::DeleteObject(bitmap.bitmap);
        if (bitmap.mask) ::DeleteObject(bitmap.mask);
        bitmap = BitmapImage();
    }
}

// Both ids are looked up in the class library's resource module. When the hot id has no icon group
// there, both are loaded from the executable instead. A normalId of 0 means no normal image;
// kGrayIconId asks for a greyed copy of the hot icon.
DWORD CImageButton::SetIcon(int hotId, int normalId) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC group = ::FindResourceA(module, MAKEINTRESOURCEA(hotId), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (!group) module = ::GetModuleHandleA(nullptr);
    HICON hot =
        static_cast<HICON>(::LoadImageA(module, MAKEINTRESOURCEA(hotId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    HICON normal = nullptr;
    if (normalId == kGrayIconId)
        normal = GrayIcon();
    else if (normalId != 0)
        normal = static_cast<HICON>(
            ::LoadImageA(module, MAKEINTRESOURCEA(normalId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    return SetIcon(hot, normal);
}

// Slot 0 holds the hot icon and slot 1 the normal one. The previous images are freed first, so a
// null hot icon leaves the button without an icon. kIconInfoFailed is returned when either size
// cannot be read.
DWORD CImageButton::SetIcon(HICON hot, HICON normal) {
    FreeImages();
    DWORD result = kOk;
    if (hot) {
        icons_[0].icon = hot;
        if (!IconSize(hot, &icons_[0].width, &icons_[0].height)) result = kIconInfoFailed;
        if (result == kOk && normal) {
            // Passing the GrayIcon() value asks for a greyscale copy of the hot icon, which this
            // button creates and later destroys.
            icons_[1].icon = normal == GrayIcon() ? MakeGrayIcon(hot) : normal;
            if (!IconSize(icons_[1].icon, &icons_[1].width, &icons_[1].height)) result = kIconInfoFailed;
        }
        if (result != kOk) {
            // The handles that did not answer are not ours to destroy.
            for (IconImage& icon : icons_) {
                if (icon.icon && icon.width > 0) ::DestroyIcon(icon.icon);
                icon = IconImage();
            }
        }
    }
    if (m_hWnd) Invalidate();
    return result;
}

// Reads the colour bitmap as top-down 32-bit pixels (negative height) and replaces each pixel by
// its luma. For example (200, 100, 50) gives 59.8 + 58.7 + 5.7 = 124.2, truncated to 124. The
// pixels are written back into a new bitmap of the original depth, and the icon is built with the
// original mask. Returns null for an icon without a colour bitmap or on any failure.
HICON CImageButton::MakeGrayIcon(HICON icon) {
    ICONINFO info = {};
    if (!icon || !::GetIconInfo(icon, &info)) return nullptr;
    HICON gray = nullptr;
    BITMAP bm = {};
    if (info.hbmColor && ::GetObjectA(info.hbmColor, sizeof bm, &bm)) {
        int w = bm.bmWidth, h = bm.bmHeight;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<RGBQUAD> pixels(size_t(w) * size_t(h));
        HDC screen = ::GetDC(nullptr);
        if (::GetDIBits(screen, info.hbmColor, 0, UINT(h), pixels.data(), &bi, DIB_RGB_COLORS)) {
            for (RGBQUAD& p : pixels) {
                // Black needs no change, since its grey value is 0.
                if (p.rgbRed == 0 && p.rgbGreen == 0 && p.rgbBlue == 0) continue;
                BYTE g = BYTE(0.299 * p.rgbRed + 0.587 * p.rgbGreen + 0.114 * p.rgbBlue);
                p.rgbRed = p.rgbGreen = p.rgbBlue = g;
            }
            HBITMAP colour = ::CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, nullptr);
            if (colour && ::SetDIBits(screen, colour, 0, UINT(h), pixels.data(), &bi, DIB_RGB_COLORS)) {
                ICONINFO made = info;
                made.fIcon = TRUE;
                made.hbmColor = colour;
                gray = ::CreateIconIndirect(&made);
            }
            // CreateIconIndirect copies the bitmaps it is given, so the temporary colour bitmap
            // can be deleted at once.
            if (colour) ::DeleteObject(colour);
        }
        ::ReleaseDC(nullptr, screen);
    }
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return gray;
}

// Slot 0 is hot and slot 1 normal. A null or unreadable bitmap leaves its slot empty. Each bitmap
// gets a mask from its own transparent colour and is owned by the button afterwards. The result is
// always kOk.
DWORD CImageButton::SetBitmaps(HBITMAP hot, COLORREF hotTransparent, HBITMAP normal,
                               COLORREF normalTransparent) {
    FreeImages();
    HBITMAP images[2] = {hot, normal};
    COLORREF keys[2] = {hotTransparent, normalTransparent};
    for (int i = 0; i < 2; ++i) {
        BITMAP bm = {};
        if (!images[i] || !::GetObjectA(images[i], sizeof bm, &bm)) continue;
        bitmaps_[i].bitmap = images[i];
        bitmaps_[i].width = bm.bmWidth;
        bitmaps_[i].height = bm.bmHeight;
        bitmaps_[i].mask = MakeMask(images[i], keys[i], bm.bmWidth, bm.bmHeight);
    }
    if (m_hWnd) Invalidate();
    return kOk;
}

// ---- colours

DWORD CImageButton::SetColor(int slot, COLORREF colour, BOOL repaint) {
    if (slot < 0 || slot >= kColourSlots) return kBadSlot;
    colours_[slot] = colour;
    if (repaint && m_hWnd) Invalidate();
    return kOk;
}

DWORD CImageButton::GetColor(int slot, COLORREF* colour) const {
    if (slot < 0 || slot >= kColourSlots) return kBadSlot;
    if (colour) *colour = colours_[slot];
    return kOk;
}

// Moves all three channels by one shared amount, cut down so that no channel leaves 0..255; the
// differences between the channels are kept. For (250, 100, 0) with +20 the red channel allows
// only 5, which gives (255, 105, 5). With -20 the zero blue channel allows 0, so the colour does
// not change.
DWORD CImageButton::AdjustColor(int slot, int offset, BOOL repaint) {
    if (slot < 0 || slot >= kColourSlots) return kBadSlot;
    if (offset < -255 || offset > 255) return kBadOffset;
    COLORREF c = colours_[slot];
    int channels[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    int room = offset;
    for (int value : channels) {
        if (offset > 0) {
            int fits = value + offset <= 255 ? offset : 255 - value;
            room = std::min(room, fits);
        } else {
            int fits = value + offset >= 0 ? offset : -value;
            room = std::max(room, fits);
        }
    }
    colours_[slot] = RGB(channels[0] + room, channels[1] + room, channels[2] + room);
    if (repaint && m_hWnd) Invalidate();
    return kOk;
}

// Even slots get the button face colour and odd slots the button text colour, so the slots
// alternate between background and text.
DWORD CImageButton::SetDefaultColors(BOOL repaint) {
    for (int slot = 0; slot < kColourSlots; ++slot)
        colours_[slot] = ::GetSysColor(slot % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
    if (repaint && m_hWnd) Invalidate();
    return kOk;
}

// Any other style is rejected and leaves the offset as it was.
DWORD CImageButton::SetPressedOffset(int style, BOOL repaint) {
    if (style == 0)
        pressedOffset_ = CPoint(1, 1);
    else if (style == 1)
        pressedOffset_ = CPoint(0, 2);
    else
        return kBadPressedStyle;
    if (repaint && m_hWnd) Invalidate();
    return kOk;
}

// Ignored for a push button, yet still returns kOk.
DWORD CImageButton::SetCheck(int state, BOOL repaint) {
    if (checkBox_) {
        checked_ = state != 0;
        if (repaint && m_hWnd) Invalidate();
    }
    return kOk;
}

void CImageButton::SetFlat(bool flat, BOOL repaint) {
    flat_ = flat;
    if (repaint && m_hWnd) Invalidate();
}

// ---- tooltip, link, menu, sounds, cursor

void CImageButton::CreateTooltip() {
    // The tooltip is created once, and only after the window exists. PreTranslateMessage calls
    // this for every message, so the early return is the common path.
    if (tooltip_.m_hWnd || !m_hWnd) return;
    tooltip_.Create(this);
    tooltip_.Activate(FALSE);
    tooltip_.SetMaxTipWidth(kTooltipWidth);
}

DWORD CImageButton::SetTooltipText(const char* text, BOOL activate) {
    if (!text || !m_hWnd) return kOk;
    CreateTooltip();
    if (!tooltip_.m_hWnd) return kOk;
    // The tool (id 1) is registered once, over the client area at that moment; later calls only
    // change its text.
    if (tooltip_.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        tooltip_.AddTool(this, text, &client, 1);
    }
    tooltip_.UpdateTipText(text, this, 1);
    tooltip_.Activate(activate);
    return kOk;
}

// The buffer is zeroed first and at most size - 1 characters are copied, so the link always ends
// in a terminator. A null text clears it.
DWORD CImageButton::SetLink(const char* text) {
    std::memset(link_, 0, sizeof link_);
    if (text) std::strncpy(link_, text, sizeof link_ - 1);
    return kOk;
}

// The button takes the menu and destroys the previous one. OnClicked shows its first submenu and
// posts the chosen command to owner.
DWORD CImageButton::SetMenu(HMENU menu, HWND owner, BOOL repaint) {
    if (menu_) ::DestroyMenu(menu_);
    menu_ = menu;
    menuOwner_ = owner;
    if (repaint && m_hWnd) Invalidate();
    return kOk;
}

// OnClicked sends this message just before the popup opens, with the popup handle as wParam and
// value as lParam.
DWORD CImageButton::SetMenuCallback(HWND window, UINT message, LPARAM value) {
    callbackWindow_ = window;
    callbackMessage_ = message;
    callbackValue_ = value;
    return kOk;
}

// Slot 0 plays on hover and slot 1 on click. A resource id is kept as the pointer itself, while a
// path is copied into the slot's buffer. A null sound empties the slot.
DWORD CImageButton::SetSound(const char* sound, HMODULE module, bool hover, DWORD flags) {
    Sound& s = sounds_[hover ? 0 : 1];
    s = Sound();
    if (sound) {
        if (IS_INTRESOURCE(sound)) {
            s.name = sound;
        } else {
            std::strncpy(s.path, sound, sizeof s.path - 1);
            s.name = s.path;
        }
        s.module = module;
        s.flags = flags;
    }
    return kOk;
}

// An empty slot plays nothing. Hover passes SND_NOSTOP, so it does not cut off a sound that is
// already playing.
void CImageButton::PlaySoundOf(const Sound& sound, DWORD extraFlags) {
    if (sound.name) ::PlaySoundA(sound.name, sound.module, sound.flags | extraFlags);
}

// The button takes the cursor and destroys the previous one.
DWORD CImageButton::SetBtnCursor(HCURSOR cursor) {
    if (cursor_) ::DestroyCursor(cursor_);
    cursor_ = cursor;
    return kOk;
}

// ---- class library overridables

void CImageButton::PreSubclassWindow() {
    // The check-box and default flags must be read before the type bits are replaced with
    // BS_OWNERDRAW. The check test matches any type that has the BS_CHECKBOX bit, such as
    // BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3). SWP_FRAMECHANGED applies the new style.
    UINT style = UINT(GetStyle());
    UINT type = style & BS_TYPEMASK;
    if (style & BS_CHECKBOX) checkBox_ = true;
    if (type == BS_DEFPUSHBUTTON) default_ = true;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, LONG_PTR((style & ~UINT(BS_TYPEMASK)) | BS_OWNERDRAW));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

// Passes mouse messages to the tooltip. A double-click is turned into a button-down, so every fast
// click presses the button again.
BOOL CImageButton::PreTranslateMessage(MSG* msg) {
    CreateTooltip();
    if (tooltip_.m_hWnd) tooltip_.RelayEvent(msg);
    if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

// ---- messages

BOOL CImageButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // Without a custom cursor, the class library's default handling chooses it.
    if (cursor_) {
        ::SetCursor(cursor_);
        return TRUE;
    }
    return CButton::OnSetCursor(wnd, hitTest, message);
}

void CImageButton::OnKillFocus(CWnd* next) {
    CButton::OnKillFocus(next);
    CancelHover();
}

// Hover exists only in flat mode, so this does nothing for a raised button.
void CImageButton::CancelHover() {
    if (flat_ && hovered_) {
        hovered_ = false;
        if (m_hWnd) Invalidate();
    }
}

// Hover begins only in flat mode, when the window under the cursor is this button, and when
// alwaysTrack_ is set or the calling thread has an active window. A move made while the left
// button is down and the button is not already hot, such as a drag started elsewhere, starts no
// hover.
void CImageButton::OnMouseMove(UINT flags, CPoint point) {
    CButton::OnMouseMove(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    HWND under = ::WindowFromPoint(screen);
    if (((flags & MK_LBUTTON) && !hovered_) || !flat_) return;
    if (under == m_hWnd && (alwaysTrack_ || ::GetActiveWindow())) {
        // Returning here keeps every further move from repainting and replaying the hover sound.
        if (hovered_) return;
        hovered_ = true;
        Invalidate();
        PlaySoundOf(sounds_[0], SND_NOSTOP);
        // TME_LEAVE asks for one WM_MOUSELEAVE, and OnMouseLeave turns it into CancelHover.
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
        ::_TrackMouseEvent(&track);
        return;
    }
    CancelHover();
}

// The cached parent image and any custom colours are replaced, because both depend on the old
// system colours.
void CImageButton::OnSysColorChange() {
    CButton::OnSysColorChange();
    DropBackgroundCache();
    SetDefaultColors(TRUE);
}

// Only one action runs, in this order of priority: toggle a check box, show the menu, open the
// link. Returning FALSE lets the reflected BN_CLICKED also reach the parent.
BOOL CImageButton::OnClicked() {
    SetFocus();
    PlaySoundOf(sounds_[1], 0);
    if (checkBox_) {
        checked_ = !checked_;
        Invalidate();
    } else if (menu_) {
        // menuShowing_ makes DrawItem paint the button pressed, and UpdateWindow paints it before
        // the modal popup starts.
        menuShowing_ = true;
        Invalidate();
        UpdateWindow();
        HMENU popup = ::GetSubMenu(menu_, 0);
        if (popup) {
            if (callbackWindow_)
                ::SendMessageA(callbackWindow_, callbackMessage_, reinterpret_cast<WPARAM>(popup),
                               callbackValue_);
            CRect r;
            GetWindowRect(&r);
            // With TPM_RETURNCMD the popup returns the chosen command instead of sending it. It
            // opens at the button's lower-left corner.
            UINT command =
                UINT(::TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, r.left,
                                        r.bottom, menuOwner_ ? menuOwner_ : m_hWnd, nullptr));
            menuShowing_ = false;
            Invalidate();
            // The command is posted only when an owner was given; otherwise the choice is dropped.
            if (command && menuOwner_) ::PostMessageA(menuOwner_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        } else {
            menuShowing_ = false;
            Invalidate();
        }
    } else if (link_[0] && IsHttpLink(link_)) {
        // Only a web address is opened: nothing a button holds can start a program.
        SHELLEXECUTEINFOA info = {};
        // SEE_MASK_FLAG_NO_UI keeps the shell from showing error dialogs when the link cannot be
        // opened.
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = "open";
        info.lpFile = link_;
        info.nShow = SW_SHOWMAXIMIZED;
        ::ShellExecuteExA(&info);
    }
    return FALSE;
}

void CImageButton::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CButton::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE) CancelHover();
}

// When the button is disabled, focus moves to the parent's next tab stop, or to the parent when
// there is none, so that it does not stay on a disabled control.
void CImageButton::OnEnable(BOOL enable) {
    CButton::OnEnable(enable);
    if (!enable) {
        HWND parent = ::GetParent(m_hWnd);
        HWND next = parent ? ::GetNextDlgTabItem(parent, m_hWnd, FALSE) : nullptr;
        if (next && next != m_hWnd)
            ::SetFocus(next);
        else if (parent)
            ::SetFocus(parent);
        CancelHover();
    }
}

void CImageButton::OnCancelMode() {
    CButton::OnCancelMode();
    CancelHover();
}

// Tells the dialog manager whether this button is the default one, which affects Enter handling
// and how default status moves between buttons.
UINT CImageButton::OnGetDlgCode() {
    UINT code = UINT(Default());
    return code | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// The reflected colour request is answered with the hollow stock brush.
HBRUSH CImageButton::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)); }

// The dialog manager sends BM_SETSTYLE to move default status between buttons. The new status is
// recorded here, and the style is forwarded with BS_OWNERDRAW set so the control stays
// owner-drawn.
LRESULT CImageButton::OnSetStyle(WPARAM wParam, LPARAM lParam) {
    UINT type = UINT(wParam) & BS_TYPEMASK;
    if (type == BS_DEFPUSHBUTTON)
        default_ = true;
    else if (type == BS_PUSHBUTTON)
        default_ = false;
    return DefWindowProc(BM_SETSTYLE, (wParam & ~WPARAM(0x14)) | BS_OWNERDRAW, lParam);
}

void CImageButton::OnMouseLeave() { CancelHover(); }

// Checked and indeterminate both count as checked.
LRESULT CImageButton::OnSetCheckMessage(WPARAM wParam, LPARAM) {
    SetCheck(wParam == BST_CHECKED || wParam == BST_INDETERMINATE ? 1 : 0, TRUE);
    return 0;
}

LRESULT CImageButton::OnGetCheckMessage(WPARAM, LPARAM) { return GetCheck(); }

// ---- painting

CRect CImageButton::PlaceImage(bool hasCaption, const CRect& item, CRect* caption, bool pressed, int width,
                               int height) const {
    // Returns the image rectangle and narrows *caption to the space left. With the image on the
    // left, item 0..100, margin 4 and width 16 give image 4..20 and caption 20..100. With the
    // image on the right, the caption becomes 4..80 and the image 80..96. Without a caption the
    // image is centred.
    CRect image = item;
    CRect client(0, 0, item.Width(), item.Height());
    if (m_hWnd) GetClientRect(&client);
    switch (align_) {
        case kImageTop:
            image.left = item.left + (item.Width() - width) / 2;
            if (hasCaption) {
                image.top = margin_.y;
                if (caption) caption->top += height;
            } else {
                image.top = item.top + (item.Height() - height) / 2;
            }
            break;
        case kImageRight:
            if (!hasCaption) {
                image.left = item.left + (item.Width() - width) / 2;
            } else {
                if (caption) {
                    caption->right = caption->right - (caption->left + margin_.x + width);
                    caption->left = margin_.x;
                }
                image.left = client.right - margin_.x - width;
            }
            image.top = item.top + (item.Height() - height) / 2;
            break;
        default:
            if (!hasCaption) {
                image.left = item.left + (item.Width() - width) / 2;
            } else {
                image.left = item.left + margin_.x;
                if (caption) caption->left += width + margin_.x;
            }
            image.top = item.top + (item.Height() - height) / 2;
            break;
    }
    image.right = image.left + width;
    image.bottom = image.top + height;
    // A check box keeps its image in place while pressed.
    if (pressed && !checkBox_) image.OffsetRect(pressedOffset_.x, pressedOffset_.y);
    return image;
}

// Hovered or pressed takes the hot colour, then focused the focus colour, otherwise the normal
// colour.
void CImageButton::DrawBackground(CDC* dc, const CRect& rect) {
    COLORREF colour = hovered_ || pressed_ ? colours_[kBackHot]
                      : focused_           ? colours_[kBackFocus]
                                           : colours_[kBackNormal];
    dc->FillSolidRect(&rect, colour);
}

void CImageButton::DrawBorder(CDC*, const CRect&) {}

void CImageButton::DrawIconImage(CDC* dc, bool hasCaption, const CRect& item, CRect* caption, bool pressed,
                                 bool disabled) {
    // A check box looks hot only while pressed or checked. The hot image is also used whenever
    // there is no normal image.
    bool hot = checkBox_ ? pressed : (pressed || hovered_);
    const IconImage& icon = hot || !icons_[1].icon ? icons_[0] : icons_[1];
    if (!icon.icon) return;
    CRect image = PlaceImage(hasCaption, item, caption, pressed, icon.width, icon.height);
    ::DrawStateA(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon.icon), 0, image.left, image.top,
                 image.Width(), image.Height(), DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
}

// Unless disabled greying applies, the image is drawn transparently. ANDing the mask clears the
// opaque area and keeps the background where the mask is 1. ORing the image, whose transparent
// pixels MakeMask turned black, then fills only the opaque area.
void CImageButton::DrawBitmapImage(CDC* dc, bool hasCaption, const CRect& item, CRect* caption, bool pressed,
                                   bool disabled) {
    bool hot = checkBox_ ? pressed : (pressed || hovered_);
    const BitmapImage& bitmap = hot || !bitmaps_[1].bitmap ? bitmaps_[0] : bitmaps_[1];
    if (!bitmap.bitmap) return;
    CRect image = PlaceImage(hasCaption, item, caption, pressed, bitmap.width, bitmap.height);
    if (disabled && grayBitmaps_) {
        ::DrawStateA(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap.bitmap), 0, image.left,
                     image.top, image.Width(), image.Height(), DST_BITMAP | DSS_DISABLED);
        return;
    }
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, bitmap.mask);
    ::BitBlt(dc->m_hDC, image.left, image.top, bitmap.width, bitmap.height, memory, 0, 0, SRCAND);
    ::SelectObject(memory, bitmap.bitmap);
    ::BitBlt(dc->m_hDC, image.left, image.top, bitmap.width, bitmap.height, memory, 0, 0, SRCPAINT);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

// Measures the wrapped text with DT_CALCRECT and centres that rectangle inside the caption box. A
// box of 20..100 with 60-pixel-wide text shifts it by 10, to 30..90. Disabled text ignores the
// custom colours and is drawn twice, highlight offset by (1, 1) and then shadow, for an etched
// look.
void CImageButton::DrawCaption(CDC* dc, const char* text, const CRect&, CRect* caption, bool pressed,
                               bool disabled) {
    CRect box = *caption;
    if (pressed && !checkBox_) box.OffsetRect(pressedOffset_.x, pressedOffset_.y);
    CRect measured = box;
    dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    measured.OffsetRect((box.Width() - measured.Width()) / 2 + (box.left - measured.left),
                        (box.Height() - measured.Height()) / 2 + (box.top - measured.top));
    dc->SetBkMode(TRANSPARENT);
    if (disabled) {
        CRect shifted = measured;
        shifted.OffsetRect(1, 1);
        dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, -1, &shifted, DT_WORDBREAK | DT_CENTER);
        dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
        return;
    }
    bool hot = hovered_ || pressed_;
    dc->SetTextColor(colours_[hot ? kTextHot : kTextNormal]);
    dc->SetBkColor(colours_[hot ? kBackHot : kBackNormal]);
    dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
}

// The original bitmap is selected back first, because a bitmap selected into a DC cannot be
// deleted. The next transparent paint builds the cache again.
void CImageButton::DropBackgroundCache() {
    if (cacheDc_.m_hDC && cacheOld_) ::SelectObject(cacheDc_.m_hDC, cacheOld_);
    cacheOld_ = nullptr;
    cacheBitmap_.DeleteObject();
    cacheDc_.DeleteDC();
}

// On first use, copies the parent's pixels under the button into a cached bitmap. Every later
// paint blits the asked-for part from that cache, until DropBackgroundCache discards it.
void CImageButton::PaintParentBackground(CDC* dc, const CRect& rect) {
    CRect client;
    GetClientRect(&client);
    if (!cacheDc_.m_hDC) {
        HWND parent = ::GetParent(m_hWnd);
        CRect inParent = client;
        ::MapWindowPoints(m_hWnd, parent, reinterpret_cast<LPPOINT>(&inParent), 2);
        HDC parentDc = ::GetDC(parent);
        cacheDc_.Attach(::CreateCompatibleDC(dc->m_hDC));
        cacheBitmap_.Attach(::CreateCompatibleBitmap(dc->m_hDC, client.Width(), client.Height()));
        cacheOld_ = ::SelectObject(cacheDc_.m_hDC, cacheBitmap_.m_hObject);
        ::BitBlt(cacheDc_.m_hDC, 0, 0, client.Width(), client.Height(), parentDc, inParent.left, inParent.top,
                 SRCCOPY);
        ::ReleaseDC(parent, parentDc);
    }
    ::BitBlt(dc->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), cacheDc_.m_hDC, rect.left, rect.top,
             SRCCOPY);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    UINT state = item->itemState;
    // A check box is pressed while held or checked; a push button is pressed while held or while
    // its menu is showing.
    pressed_ = checkBox_ ? ((state & ODS_SELECTED) || checked_) : ((state & ODS_SELECTED) || menuShowing_);
    focused_ = (state & ODS_FOCUS) != 0;
    disabled_ = (state & ODS_DISABLED) != 0;
    dc->SetBkMode(TRANSPARENT);

    CRect rect = item->rcItem;
    // A raised button that is focused or default gets a one-pixel black frame, and the rest is
    // drawn inside it.
    if (!flat_ && (focused_ || default_)) {
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&rect, &black);
        rect.DeflateRect(1, 1);
    }
    if (transparent_)
        PaintParentBackground(dc, rect);
    else
        DrawBackground(dc, rect);

    if (pressed_) {
        if (flat_) {
            if (drawBorder_) DrawBorder(dc, rect);
        } else {
            CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            dc->FrameRect(&rect, &shadow);
        }
    } else if (flat_) {
        if (hovered_ && drawBorder_) DrawBorder(dc, rect);
    } else {
        // Each call draws two joined segments, a to b to c. LineTo leaves out its end pixel.
        auto line = [dc](int colour, POINT a, POINT b, POINT c) {
            CPen pen(PS_SOLID, 1, ::GetSysColor(colour));
            CPen* old = dc->SelectObject(&pen);
            dc->MoveTo(a);
            dc->LineTo(b);
            dc->LineTo(c);
            dc->SelectObject(old);
        };
        LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        // Outer highlight and inner light run along the top-left. Outer dark shadow and inner
        // shadow run along the bottom-right. The dark line ends at t - 1, so the top row of the
        // right edge is still painted.
        line(COLOR_BTNHIGHLIGHT, {l, b - 1}, {l, t}, {r, t});
        line(COLOR_3DLIGHT, {l + 1, b - 1}, {l + 1, t + 1}, {r, t + 1});
        line(COLOR_3DDKSHADOW, {l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1});
        line(COLOR_BTNSHADOW, {l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t});
    }

    CString title;
    GetWindowText(title);
    bool hasCaption = !title.IsEmpty();
    CRect itemRect = item->rcItem;
    CRect caption = item->rcItem;
    // Images are placed within the full item rectangle rather than inside the frame, and each one
    // narrows the caption rectangle through PlaceImage.
    if (icons_[0].icon) DrawIconImage(dc, hasCaption, itemRect, &caption, pressed_, disabled_);
    if (bitmaps_[0].bitmap) {
        // When the monochrome mask is blitted onto this DC, its 1 bits take the DC's background
        // colour, which is set to white here.
        dc->SetBkColor(RGB(255, 255, 255));
        DrawBitmapImage(dc, hasCaption, itemRect, &caption, pressed_, disabled_);
    }
    if (hasCaption) DrawCaption(dc, title, itemRect, &caption, pressed_, disabled_);
    // A raised button always shows its focus, a flat one only with flatFocus_.
    if (focused_ && (!flat_ || flatFocus_)) {
        CRect focus = rect;
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
    }
}
