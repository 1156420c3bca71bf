// CImageButton: the owner-drawn push button with an icon. It
// paints its background from six colour slots, a hot and an optional normal
// icon, its caption and its border; a flat button lights up under the mouse
// (hover tracking with TME_LEAVE) and carries a tooltip. The chat pane's face
// button and the face picker's emoticons are image buttons.
#pragma once
#include <windows.h>

#include "platform/classlib/classlib.h"

class CImageButton : public CButton {
    DECLARE_DYNAMIC(CImageButton)
public:
    // Setter results.
    enum : DWORD { kOk = 0, kIconInfoFailed = 1, kBadSlot = 3, kBadOffset = 5, kBadPressedStyle = 6 };
    // Colour slots.
    enum {
        kBackHot = 0,
        kTextHot = 1,
        kBackNormal = 2,
        kTextNormal = 3,
        kBackFocus = 4,
        kTextFocus = 5,
        kColourSlots = 6
    };
    // Image alignments.
    enum { kImageLeft = 0, kImageTop = 1, kImageRight = 2 };
    // As the normal icon (resource number or handle): a gray copy of the hot icon.
    static constexpr int kGrayIconId = -2;
    static HICON GrayIcon() { return reinterpret_cast<HICON>(static_cast<INT_PTR>(-2)); }
    static constexpr int kTooltipWidth = 400;
    static constexpr int kLinkBytes = 260;

    CImageButton();
    ~CImageButton() override;

    // ---- the class's own virtual operations
    virtual void DrawBackground(CDC* dc, const CRect& rect);
    virtual void DrawBorder(CDC* dc, const CRect& rect);
    virtual void DrawIconImage(CDC* dc, bool hasCaption, const CRect& item, CRect* caption, bool pressed,
                               bool disabled);
    virtual void DrawBitmapImage(CDC* dc, bool hasCaption, const CRect& item, CRect* caption, bool pressed,
                                 bool disabled);
    virtual void DrawCaption(CDC* dc, const char* text, const CRect& item, CRect* caption, bool pressed,
                             bool disabled);

    // ---- setters (results above)
    DWORD SetIcon(int hotId, int normalId);
    DWORD SetIcon(HICON hot, HICON normal);
    DWORD SetColor(int slot, COLORREF colour, BOOL repaint = TRUE);
    DWORD GetColor(int slot, COLORREF* colour) const;
    DWORD AdjustColor(int slot, int offset, BOOL repaint = TRUE);
    DWORD SetDefaultColors(BOOL repaint = TRUE);
    DWORD SetPressedOffset(int style, BOOL repaint = TRUE);
    DWORD SetCheck(int state, BOOL repaint = TRUE);
    int GetCheck() const { return checked_ ? 1 : 0; }
    DWORD SetTooltipText(const char* text, BOOL activate = TRUE);
    DWORD SetLink(const char* text);
    // Places no user in this client fills (Left to the implementer).
    DWORD SetBitmaps(HBITMAP hot, COLORREF hotTransparent, HBITMAP normal, COLORREF normalTransparent);
    DWORD SetMenu(HMENU menu, HWND owner, BOOL repaint = TRUE);
    DWORD SetMenuCallback(HWND window, UINT message, LPARAM value);
    DWORD SetSound(const char* sound, HMODULE module, bool hover, DWORD flags);
    DWORD SetBtnCursor(HCURSOR cursor);
    void SetFlat(bool flat, BOOL repaint = TRUE);
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    void SetAlign(int align) { align_ = align; }
    void DrawFlatFocus(bool on) { flatFocus_ = on; }

    // ---- state, for the panes and the tests
    bool IsHovered() const { return hovered_; }
    bool IsCheckBox() const { return checkBox_; }
    bool IsDefault() const { return default_; }
    HICON GetHotIcon() const { return icons_[0].icon; }
    HICON GetNormalIcon() const { return icons_[1].icon; }
    CSize GetIconSize(int which) const { return CSize(icons_[which & 1].width, icons_[which & 1].height); }
    CPoint GetPressedOffset() const { return pressedOffset_; }
    const char* GetLink() const { return link_; }
    CToolTipCtrl& Tooltip() { return tooltip_; }
    // Where an image of w x h goes (PlaceImage): the image rectangle; the
    // caption rectangle is narrowed when there is a caption.
    CRect PlaceImage(bool hasCaption, const CRect& item, CRect* caption, bool pressed, int width,
                     int height) const;
    // The gray copy of an icon (pure black stays black; the mask is kept).
    static HICON MakeGrayIcon(HICON icon);
    // Ends the hot look of a hovered flat button.
    void CancelHover();

    // ---- class library overridables
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnKillFocus(CWnd* next);
    void OnMouseMove(UINT flags, CPoint point);
    void OnSysColorChange();
    BOOL OnClicked();
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnEnable(BOOL enable);
    void OnCancelMode();
    UINT OnGetDlgCode();
    HBRUSH CtlColor(CDC* dc, UINT ctlType);
    LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    LRESULT OnSetCheckMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCheckMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct IconImage {
        HICON icon = nullptr;
        int width = 0;
        int height = 0;
    };
    struct BitmapImage {
        HBITMAP bitmap = nullptr;
        HBITMAP mask = nullptr;
        int width = 0;
        int height = 0;
    };
    struct Sound {
        char path[MAX_PATH] = {};
        const char* name = nullptr;
        HMODULE module = nullptr;
        DWORD flags = 0;
    };

    void FreeImages();
    void CreateTooltip();
    void PaintParentBackground(CDC* dc, const CRect& rect);
    void DropBackgroundCache();
    void PlaySoundOf(const Sound& sound, DWORD extraFlags);
    static bool IconSize(HICON icon, int* width, int* height);

    bool grayBitmaps_ = true;
    CPoint margin_{3, 3};
    CPoint pressedOffset_{1, 1};
    bool flat_ = true;
    bool hovered_ = false;
    bool transparent_ = false;
    bool pressed_ = false, focused_ = false, disabled_ = false;
    bool default_ = false;
    bool checkBox_ = false;
    int align_ = kImageLeft;
    bool drawBorder_ = true;
    bool flatFocus_ = false;
    COLORREF colours_[kColourSlots];
    HWND menuOwner_ = nullptr;
    bool menuShowing_ = false;
    HMENU menu_ = nullptr;
    HCURSOR cursor_ = nullptr;
    CToolTipCtrl tooltip_;
    CDC cacheDc_;
    CBitmap cacheBitmap_;
    HGDIOBJ cacheOld_ = nullptr;
    bool alwaysTrack_ = true;
    bool checked_ = false;
    char link_[kLinkBytes] = {};
    IconImage icons_[2];
    BitmapImage bitmaps_[2];
    HWND callbackWindow_ = nullptr;
    UINT callbackMessage_ = 0;
    LPARAM callbackValue_ = 0;
    Sound sounds_[2];  // hover, click
};
