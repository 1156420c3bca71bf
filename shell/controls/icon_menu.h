// CIconMenu: a popup menu whose items are owner-drawn, with an icon column,
// a check glyph and one bold command, in a classic (3D edges) or a flat look.
// Each item keeps its text as UTF-16 in an IconMenuItem record, whose address
// is the item data Windows hands back for measuring and painting.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/classlib.h"

constexpr int kMenuIconWidth = 16;
constexpr int kMenuIconHeight = 15;
constexpr COLORREF kMenuMaskColour = 0xC0C0C0;
constexpr COLORREF kMenuDisabledText = 0x808080;
constexpr int kMenuStripGap = 4;
constexpr int kMenuStripSpacing = 4;
constexpr UINT kMenuNonClientMetricsBytes = 340;  // NONCLIENTMETRICS without iPaddedBorderWidth
// The toolbar an icon source's number may also name (a class-library toolbar
// resource: version 1, button width and height, count, the commands, 0 for a
// separator, all 16-bit), looked up on a toolbar child of the main window.
constexpr WORD kToolbarResourceType = 241;
constexpr DWORD kMenuToolbarStyle = 0x50002800;
constexpr UINT kMenuToolbarId = 0xE800;

struct IconMenuItem {
    IconMenuItem() = default;
    IconMenuItem(const IconMenuItem&) = delete;
    IconMenuItem& operator=(const IconMenuItem&) = delete;

    void SetText(const wchar_t* text);
    void SetText(const char* text);  // from the system code page
    CString GetText() const;         // back to the system code page; empty when none
    bool HasText() const { return hasText; }

    std::wstring text;
    bool hasText = false;
    int imageIndex = -1;
    int iconSource = -1;
    UINT flags = 0;
    UINT_PTR command = 0;
    std::unique_ptr<CImageList> imageList;
    CImageList* strip = nullptr;  // image strip after the text (none in this client)
    int stripGap = kMenuStripGap;
    int stripOffset = 0;
    int stripSpacing = kMenuStripSpacing;
};

// The system colours the painting reads, taken afresh for every item.
struct MenuColours {
    COLORREF menu, btnFace, menuText, highlight, highlightText, btnHighlight, btnShadow, light3d;
};
using MenuColourSource = MenuColours (*)();
void SetMenuColourSource(MenuColourSource source);  // null: GetSysColor
MenuColours CurrentMenuColours();

// 0 Win32s, 1 Windows 95 family, 2 NT 3, 3 NT 4 and later.
int DetectShellKind();
bool HasNewShell();
// c + (255 - c) * factor per channel, for 0 < factor <= 1.
COLORREF BlendTowardWhite(COLORREF colour, double factor);

class CIconMenu : public CMenu {
public:
    CIconMenu();
    ~CIconMenu() override;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    virtual BOOL LoadMenu(UINT id);
    virtual BOOL LoadMenu(const char* name);
    virtual BOOL DestroyMenu();

    CMenu* GetSubMenu(int position) const;
    void AppendItem(UINT flags, UINT_PTR command, const char* text, int iconSource = -1);
    void AppendItem(const wchar_t* text, UINT flags, UINT_PTR command, int iconSource);
    BOOL InsertItem(UINT position, UINT flags, UINT_PTR command, const char* text, int iconSource = -1);
    BOOL InsertItem(UINT position, const wchar_t* text, UINT flags, UINT_PTR command, int iconSource);
    void RemoveItem(UINT position, UINT flags);
    BOOL SetItemText(UINT position, const char* text, UINT flags);
    BOOL SetItemIcon(const char* text, UINT command, CImageList* list, int index);
    void SetBoldItem(UINT command) { boldCommand_ = command; }
    UINT GetBoldItem() const { return boldCommand_; }

    int GetRecordCount() const { return int(items_.size()); }
    IconMenuItem* GetRecord(int position) const;
    // The menu and position of the first plain item with the command (depth first); null when none.
    CIconMenu* FindCommand(UINT command, int* position);

    int iconWidth_ = kMenuIconWidth;
    int iconHeight_ = kMenuIconHeight;
    COLORREF maskColour_ = kMenuMaskColour;
    bool useMaskColour_ = false;
    COLORREF disabledText_ = kMenuDisabledText;
    bool iconsAsHandles_ = false;
    // Disabled icons embossed through a monochrome DIB section instead of
    // device-dependent bitmaps.
    bool embossWithDib_ = false;

    // The image index of the command's button on the toolbar resource of that
    // number: *index becomes it when it is above 0. False, *index unchanged,
    // when the resource does not load or has no such button.
    bool LoadToolbarImageIndex(UINT_PTR command, int toolbarResource, int* index);

protected:
    void AddItem(bool insert, UINT position, const wchar_t* text, UINT flags, UINT_PTR command,
                 int iconSource);
    CIconMenu* FindNextCommand(UINT command, std::vector<CIconMenu*>& menus, std::vector<int>& positions);
    bool AddBitmapImage(CImageList& list, int iconSource);
    void AlignTabTexts();

    void DrawItemClassic(CDC* dc, const DRAWITEMSTRUCT& item, const IconMenuItem& record,
                         const MenuColours& c);
    void DrawItemFlat(CDC* dc, const DRAWITEMSTRUCT& item, const IconMenuItem& record, const MenuColours& c);
    void DrawText(CDC* dc, const IconMenuItem& record, const CRect& rect, COLORREF colour);
    void DrawEmbossed(CDC* dc, CImageList* list, int index, int x, int y, const MenuColours& c,
                      COLORREF face);
    void DrawEmbossedDib(CDC* dc, CImageList* list, int index, int x, int y, const MenuColours& c,
                         COLORREF face);
    void DrawStrip(CDC* dc, const IconMenuItem& record, const CRect& text, int y, bool disabled,
                   const MenuColours& c, COLORREF face);
    bool HasCheckBitmap(const IconMenuItem& record) const;

    std::vector<std::unique_ptr<IconMenuItem>> items_;
    std::vector<HMENU> submenus_;
    UINT boldCommand_ = 0;
    HIMAGELIST checkImages_ = nullptr;
    int checkSelected_ = -1, checkUnselected_ = -1;
    bool checkShared_ = false;
};

// The menu font of the system (lfMenuFont), bold when asked.
bool GetMenuFont(LOGFONTW* font, bool bold);
// The tick of a checked item: seven strokes of three pixels from (x, y).
void DrawTick(CDC* dc, int x, int y, COLORREF colour);
void DrawBullet(CDC* dc, int x, int y, COLORREF colour);
