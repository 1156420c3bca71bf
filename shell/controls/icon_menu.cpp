/*
 * Builds owner-drawn menus whose items carry icons, check marks and tab-aligned shortcut text, and
 * paints them in a classic or a flat style. Each item has an IconMenuItem record, owned by its
 * CIconMenu in items_. The record's address is handed to Windows as the item data, and MeasureItem
 * and DrawItem read it back. Popup children are separate CIconMenu objects, tracked by handle in
 * submenus_ and found again through the class library's permanent handle map. Commands are
 * searched depth-first across that tree. Colours come from a replaceable source, and disabled
 * icons are embossed through a monochrome mask.
 */
#include "shell/controls/icon_menu.h"
#include "shell/controls/mem_dc.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <vector>

namespace {

// Aggregate initialisation, so the order of these calls must follow the member order of
// MenuColours.
MenuColours SystemMenuColours() {
    return {::GetSysColor(COLOR_MENU),          ::GetSysColor(COLOR_BTNFACE),
            ::GetSysColor(COLOR_MENUTEXT),      ::GetSysColor(COLOR_HIGHLIGHT),
            ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT),
            ::GetSysColor(COLOR_BTNSHADOW),     ::GetSysColor(COLOR_3DLIGHT)};
}

MenuColourSource g_colourSource = nullptr;
// Computed once at static initialisation; HasNewShell reads it on every measure and draw.
const int g_shellKind = DetectShellKind();

std::wstring Widen(const char* text) {
    if (!text) return std::wstring();
    // The first call measures the length including the terminator. A failed conversion gives an
    // empty string, and the final resize drops the terminator.
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

// Gives null when the handle has no permanently attached CIconMenu, for example a popup made by
// other code.
CIconMenu* IconMenuOf(HMENU menu) { return dynamic_cast<CIconMenu*>(CMenu::FromHandlePermanent(menu)); }

// A monochrome mask: 1 where the pixel is background (face or highlight colour).
void MakeEmbossMask(CDC& source, CBitmap& mask, int w, int h, COLORREF face, COLORREF highlight) {
    // The mask starts all white (background), and each pixel matching neither colour is cleared to
    // black.
    mask.CreateBitmap(w, h, 1, 1, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&source);
    CBitmap* old = dc.SelectObject(&mask);
    dc.PatBlt(0, 0, w, h, WHITENESS);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF p = source.GetPixel(x, y);
            if (p != face && p != highlight) dc.SetPixelV(x, y, RGB(0, 0, 0));
        }
    dc.SelectObject(old);
}

// Sets the pixels where the mask is 0 (foreground) to the brush colour.
constexpr DWORD kRopPaintForeground = 0xE20746;

// The image of the list at w x h over the menu colour, in a bitmap compatible with dc.
void RenderImageToBitmap(CDC* dc, CImageList* list, int index, int w, int h, COLORREF menu, CDC& work,
                         CBitmap& bitmap) {
    work.CreateCompatibleDC(dc);
    bitmap.CreateCompatibleBitmap(dc, w, h);
    work.SelectObject(&bitmap);
    work.FillSolidRect(0, 0, w, h, menu);
    if (HICON icon = ::ImageList_GetIcon(*list, index, ILD_NORMAL)) {
        ::DrawIconEx(work, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
        ::DestroyIcon(icon);
    }
}

// The two copies of the embossed image: the highlight one moved by (1, 1),
// then the shadow one with its highlight edge, through the mask in maskDc.
void PaintEmbossed(CDC* dc, CDC& work, CDC& maskDc, int w, int h, int x, int y, const MenuColours& c,
                   COLORREF face) {
    // These colours decide how the mask's monochrome bits map to colour when it is blitted into
    // the colour work DC.
    work.SetBkColor(RGB(0, 0, 0));
    work.SetTextColor(RGB(255, 255, 255));
    auto paintForeground = [&](COLORREF colour, int dx, int dy) {
        CBrush brush;
        brush.CreateSolidBrush(colour);
        CBrush* oldBrush = work.SelectObject(&brush);
        work.BitBlt(dx, dy, w, h, &maskDc, 0, 0, kRopPaintForeground);
        work.SelectObject(oldBrush);
    };
    // The first pass puts a highlight-coloured copy at (x+1, y+1). The second pass, drawn at (x,
    // y) over it, puts the shadow shape on top of a highlight copy offset by one, so the shape
    // gets a light edge down and to the right.
    work.FillSolidRect(0, 0, w, h, face);
    paintForeground(c.btnHighlight, 0, 0);
    dc->BitBlt(x + 1, y + 1, w, h, &work, 0, 0, SRCCOPY);
    work.FillSolidRect(0, 0, w, h, face);
    paintForeground(c.btnHighlight, 1, 1);
    paintForeground(c.btnShadow, 0, 0);
    dc->BitBlt(x, y, w, h, &work, 0, 0, SRCCOPY);
}

// A top-down header of w x h pixels at bits per pixel.
BITMAPINFOHEADER TopDownHeader(int w, int h, WORD bits) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w;
    // A negative height makes the rows run top down, so row 0 is the image's top row.
    header.biHeight = -h;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    return header;
}

}  // namespace

void SetMenuColourSource(MenuColourSource source) { g_colourSource = source; }
// With no source set, the system colours are read on every call.
MenuColours CurrentMenuColours() { return g_colourSource ? g_colourSource() : SystemMenuColours(); }

int DetectShellKind() {
    DWORD version = ::GetVersion();
    // Returns 0 to 3. When GetVersion's high bit is set, the result is 1 if the low byte exceeds
    // 3, else 0. Otherwise it is 3 or 2 by GetVersionExA's major version, and 2 if that call
    // fails. HasNewShell counts 1 and 3.
    if (version & 0x80000000u) return LOBYTE(LOWORD(version)) > 3 ? 1 : 0;
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!::GetVersionExA(&info)) return 2;
    return info.dwMajorVersion > 3 ? 3 : 2;
}

bool HasNewShell() { return g_shellKind == 1 || g_shellKind == 3; }

COLORREF BlendTowardWhite(COLORREF colour, double factor) {
    // A factor outside (0, 1], or NaN, leaves the colour as it is. For example, factor 0.5 takes a
    // channel of 100 to int(100 + 155 * 0.5) = 177.
    if (!(factor > 0 && factor <= 1)) return colour;
    auto blend = [factor](int c) { return int(c + (255 - c) * factor); };
    return RGB(blend(GetRValue(colour)), blend(GetGValue(colour)), blend(GetBValue(colour)));
}

bool GetMenuFont(LOGFONTW* font, bool bold) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = kMenuNonClientMetricsBytes;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kMenuNonClientMetricsBytes, &metrics, 0))
        return false;
    *font = metrics.lfMenuFont;
    // Only the weight changes; the face and size stay the menu font's.
    if (bold) font->lfWeight = FW_BOLD;
    return true;
}

void DrawTick(CDC* dc, int x, int y, COLORREF colour) {
    // Seven vertical strokes, each 3 pixels long, whose tops step down to the third column and
    // then back up.
    static const int kStart[7] = {2, 3, 4, 3, 2, 1, 0};
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    for (int i = 0; i < 7; ++i) {
        dc->MoveTo(x + i, y + kStart[i]);
        dc->LineTo(x + i, y + kStart[i] + 3);
    }
    dc->SelectObject(old);
}

void DrawBullet(CDC* dc, int x, int y, COLORREF colour) {
    CBrush brush;
    brush.CreateSolidBrush(colour);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Ellipse(x, y, x + 6, y + 6);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- records

void IconMenuItem::SetText(const wchar_t* value) {
    // hasText records whether any text was given at all. A null pointer stores an empty string.
    hasText = value != nullptr;
    text = value ? value : L"";
}

void IconMenuItem::SetText(const char* value) {
    hasText = value != nullptr;
    text = Widen(value);
}

CString IconMenuItem::GetText() const {
    if (!hasText || text.empty()) return CString();
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    CString out;
    // n counts the terminator, so n <= 1 means there is nothing to convert. ReleaseBuffer(n - 1)
    // leaves the terminator out of the length.
    if (n <= 1) return out;
    char* p = out.GetBuffer(n);
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, p, n, nullptr, nullptr);
    out.ReleaseBuffer(n - 1);
    return out;
}

// ---- the menu tree

CIconMenu::CIconMenu() = default;

CIconMenu::~CIconMenu() { DestroyMenu(); }

IconMenuItem* CIconMenu::GetRecord(int position) const {
    // Positions outside items_ give null. The index is the record's order in items_.
    return position >= 0 && position < int(items_.size()) ? items_[size_t(position)].get() : nullptr;
}

CMenu* CIconMenu::GetSubMenu(int position) const {
    // Wraps the raw popup handle at that position through the class library, which may hand back a
    // temporary object.
    return CMenu::FromHandle(::GetSubMenu(m_hMenu, position));
}

BOOL CIconMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEA(id)); }

BOOL CIconMenu::LoadMenu(const char* name) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = ::FindResourceA(module, name, (LPCSTR)RT_MENU);
    HGLOBAL block = resource ? ::LoadResource(module, resource) : nullptr;
    const auto* words = block ? static_cast<const WORD*>(::LockResource(block)) : nullptr;
    DWORD size = resource ? ::SizeofResource(module, resource) : 0;
    // The two-word header is the least a template can hold. Any old menu goes before the new one
    // is built.
    if (!words || size < 4) return FALSE;
    if (m_hMenu) DestroyMenu();
    if (!CreateMenu()) return FALSE;
    const WORD* end = words + size / sizeof(WORD);
    // Items start after the two header words plus the extra bytes counted by the second word.
    const WORD* p = words + 2 + words[1] / sizeof(WORD);
    auto readText = [&](std::wstring& text) {
        text.clear();
        while (p < end && *p) text.push_back(wchar_t(*p++));
        if (p < end) ++p;
    };
    // stack holds the menus being filled. ends records whether each level has already read its
    // MF_END item.
    std::vector<CIconMenu*> stack{this};
    std::vector<bool> ends{false};
    std::wstring text;
    while (!stack.empty() && p < end) {
        WORD flags = *p++;
        bool last = (flags & MF_END) != 0;
        flags &= WORD(~MF_END);
        CIconMenu* top = stack.back();
        if (flags & MF_POPUP) {
            readText(text);
            // A popup carrying MF_END marks its parent's level as finished. The level still closes
            // only after the popup's own items.
            if (last) ends.back() = true;
            auto* popup = new CIconMenu;
            // Child popups use the parent's check images. checkShared_ stops them from destroying
            // that list.
            popup->checkImages_ = checkImages_;
            popup->checkSelected_ = checkSelected_;
            popup->checkUnselected_ = checkUnselected_;
            popup->checkShared_ = true;
            popup->CreatePopupMenu();
            // The popup handle travels as the item's command with MF_POPUP, so AddItem records it
            // in submenus_.
            top->AppendItem(text.c_str(), flags, reinterpret_cast<UINT_PTR>(popup->m_hMenu), -1);
            stack.push_back(popup);
            ends.push_back(false);
        } else {
            if (p >= end) break;
            WORD command = *p++;
            readText(text);
            top->AppendItem(text.c_str(), flags, command, -1);
            if (last) ends.back() = true;
            // Closes every level whose last item has been read, aligning each level's tab texts as
            // it closes. For example, the last item of a popup that was itself its parent's last
            // item closes both levels.
            while (!stack.empty() && ends.back()) {
                stack.back()->AlignTabTexts();
                stack.pop_back();
                ends.pop_back();
            }
        }
    }
    // The top level shows plain items drawn by the system (its popups stay where they are).
    for (size_t i = 0; i < items_.size(); ++i) {
        IconMenuItem& record = *items_[i];
        bool popup = ::GetSubMenu(m_hMenu, int(i)) != nullptr;
        // Top-level items lose owner-draw and become plain strings carrying the record's text, so
        // the system draws the menu bar. items_[i] matches position i because the top level was
        // only appended.
        record.flags = popup ? MF_BYPOSITION | MF_POPUP : MF_BYPOSITION;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.fType = MFT_STRING;
        info.dwTypeData = &record.text[0];
        info.cch = UINT(record.text.size());
        ::SetMenuItemInfoW(m_hMenu, UINT(i), TRUE, &info);
    }
    return TRUE;
}

BOOL CIconMenu::DestroyMenu() {
    // Children are handled last first. Each is detached before deletion, so the DestroyMenu its
    // destructor runs frees only its records, images and nested objects. The Windows popup itself
    // is destroyed along with this menu.
    for (auto it = submenus_.rbegin(); it != submenus_.rend(); ++it) {
        CIconMenu* sub = IconMenuOf(*it);
        if (!sub) continue;
        // The Windows popup goes with its parent below; the object only frees its own.
        sub->CMenu::Detach();
        delete sub;
    }
    submenus_.clear();
    items_.clear();
    // A shared check list belongs to the menu that created it.
    if (checkImages_ && !checkShared_) ::ImageList_Destroy(checkImages_);
    checkImages_ = nullptr;
    return CMenu::DestroyMenu();
}

void CIconMenu::AppendItem(UINT flags, UINT_PTR command, const char* text, int iconSource) {
    std::wstring wide = Widen(text);
    // A null text stays null, so the record is marked as having no text.
    AppendItem(text ? wide.c_str() : nullptr, flags, command, iconSource);
}

void CIconMenu::AppendItem(const wchar_t* text, UINT flags, UINT_PTR command, int iconSource) {
    AddItem(false, UINT(-1), text, flags, command, iconSource);
}

BOOL CIconMenu::InsertItem(UINT position, UINT flags, UINT_PTR command, const char* text, int iconSource) {
    std::wstring wide = Widen(text);
    return InsertItem(position, text ? wide.c_str() : nullptr, flags, command, iconSource);
}

BOOL CIconMenu::InsertItem(UINT position, const wchar_t* text, UINT flags, UINT_PTR command, int iconSource) {
    // By command, the first item with that command (searched depth-first) chooses the menu, and
    // the new item goes in at that item's position there.
    if (!(flags & MF_BYPOSITION)) {
        int at = -1;
        CIconMenu* holder = FindCommand(position, &at);
        if (!holder) return FALSE;
        return holder->InsertItem(UINT(at), text, flags | MF_BYPOSITION, command, iconSource);
    }
    size_t before = items_.size();
    AddItem(true, position, text, flags, command, iconSource);
    // Success is judged by the record count, since AddItem returns nothing and adds a record only
    // when Windows accepts the item.
    return items_.size() > before;
}

void CIconMenu::AddItem(bool insert, UINT position, const wchar_t* text, UINT flags, UINT_PTR command,
                        int iconSource) {
    // A command of 0 always makes a separator, whatever the flags say. Every item is owner-drawn,
    // so MeasureItem and DrawItem paint it.
    if (command == 0) {
        bool byPosition = insert || (flags & MF_BYPOSITION);
        flags = MF_SEPARATOR | MF_OWNERDRAW | (byPosition ? MF_BYPOSITION : 0);
    } else {
        flags |= MF_OWNERDRAW;
    }
    // The popup handle is recorded before the Windows call and removed again if that call fails.
    if (flags & MF_POPUP) submenus_.push_back(reinterpret_cast<HMENU>(command));
    auto record = std::make_unique<IconMenuItem>();
    record->SetText(text);
    record->iconSource = iconSource;
    size_t at = items_.size();
    // Only an in-range insert position places the record there; anything else appends it. This
    // keeps the record order in step with the menu.
    if (insert && position != UINT(-1) && position < items_.size()) at = position;
    // iconSource is a bitmap resource id, or an icon handle when iconsAsHandles_ is set.
    // imageIndex is the command's image in the toolbar resource with the same id, or 0. If the
    // image cannot be added, the item has no icon.
    if (iconSource >= 0) {
        record->imageIndex = 0;
        LoadToolbarImageIndex(command, iconSource, &record->imageIndex);
        record->imageList = std::make_unique<CImageList>();
        record->imageList->Create(iconWidth_, iconHeight_, ILC_COLORDDB | ILC_MASK, 1, 1);
        if (!AddBitmapImage(*record->imageList, iconSource)) {
            record->imageList.reset();
            record->imageIndex = -1;
            record->iconSource = -1;
        }
    }
    record->flags = flags;
    record->command = command;
    IconMenuItem* data = record.get();
    // Owner-drawn items take the record's address as item data, so the record must live as long as
    // the item. The unique_ptr in items_ keeps that address fixed while the vector grows.
    BOOL added = insert ? ::InsertMenuW(m_hMenu, position, flags, command, reinterpret_cast<LPCWSTR>(data))
                        : ::AppendMenuW(m_hMenu, flags, command, reinterpret_cast<LPCWSTR>(data));
    if (!added) {
        if (flags & MF_POPUP) submenus_.pop_back();
        return;
    }
    items_.insert(items_.begin() + std::ptrdiff_t(at), std::move(record));
}

// Builds a temporary toolbar from the resource (a separator for each command 0), asks it for the
// command's button and reads that button's image number, then destroys the toolbar. Separators use
// no image, so commands 10, 0, 11 give command 11 image 1. A main window is needed as the parent.
bool CIconMenu::LoadToolbarImageIndex(UINT_PTR command, int toolbarResource, int* index) {
    CWnd* main = AfxGetMainWnd();
    HWND parent = main ? main->GetSafeHwnd() : nullptr;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource =
        ::FindResourceA(module, MAKEINTRESOURCEA(toolbarResource), MAKEINTRESOURCEA(kToolbarResourceType));
    HGLOBAL block = resource ? ::LoadResource(module, resource) : nullptr;
    const auto* words = block ? static_cast<const WORD*>(::LockResource(block)) : nullptr;
    const size_t size = resource ? ::SizeofResource(module, resource) : 0;
    // version 1, width, height, count, then the count commands
    if (!parent || !words || size < 4 * sizeof(WORD) || words[0] != 1 ||
        size < (4 + size_t(words[3])) * sizeof(WORD))
        return false;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    HWND bar = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, kMenuToolbarStyle, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(UINT_PTR(kMenuToolbarId)), module, nullptr);
    if (!bar) return false;
    std::vector<TBBUTTON> buttons(words[3]);
    int image = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        TBBUTTON& button = buttons[i];
        button = TBBUTTON{};
        button.idCommand = words[4 + i];
        if (button.idCommand == 0) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.iBitmap = image++;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
    }
    ::SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (!buttons.empty())
        ::SendMessageA(bar, TB_ADDBUTTONSA, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data()));
    const LRESULT at = ::SendMessageA(bar, TB_COMMANDTOINDEX, WPARAM(command), 0);
    TBBUTTON found = {};
    const bool ok = command != 0 && at >= 0 &&
                    ::SendMessageA(bar, TB_GETBUTTON, WPARAM(at), reinterpret_cast<LPARAM>(&found));
    ::DestroyWindow(bar);
    if (!ok) return false;
    // An image number of 0 leaves the caller's value untouched.
    if (found.iBitmap > 0) *index = found.iBitmap;
    return true;
}

bool CIconMenu::AddBitmapImage(CImageList& list, int iconSource) {
    // With iconsAsHandles_ the number is an icon handle, appended by replacing at -1.
    if (iconsAsHandles_)
        return ::ImageList_ReplaceIcon(list, -1, reinterpret_cast<HICON>(INT_PTR(iconSource))) >= 0;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = ::FindResourceA(module, MAKEINTRESOURCEA(iconSource), (LPCSTR)RT_BITMAP);
    HBITMAP bitmap = nullptr;
    if (resource) {
        HGLOBAL block = ::LoadResource(module, resource);
        const auto* header = block ? static_cast<const BITMAPINFOHEADER*>(::LockResource(block)) : nullptr;
        int colours = 0;
        if (header) {
            colours = int(header->biClrUsed);
            // A zero colour count means the full table for 1, 4 or 8 bits. Only 16-colour bitmaps
            // go through AfxLoadSysColorBitmap; others load as stored.
            if (!colours)
                colours = header->biBitCount == 1   ? 2
                          : header->biBitCount == 4 ? 16
                          : header->biBitCount == 8 ? 256
                                                    : 0;
        }
        bitmap = colours == 16 ? AfxLoadSysColorBitmap(module, resource)
                               : ::LoadBitmapA(module, MAKEINTRESOURCEA(iconSource));
    }
    if (!bitmap) return false;
    // Pixels of this colour become transparent. ImageList_AddMasked splits a wide bitmap into
    // several images of the list's width.
    COLORREF transparent = useMaskColour_ ? maskColour_ : ::GetSysColor(COLOR_BTNFACE);
    int index = ::ImageList_AddMasked(list, bitmap, transparent);
    ::DeleteObject(bitmap);
    return index >= 0;
}

CIconMenu* CIconMenu::FindCommand(UINT command, int* position) {
    std::vector<CIconMenu*> menus;
    std::vector<int> positions;
    CIconMenu* found = FindNextCommand(command, menus, positions);
    *position = found ? positions.back() : -1;
    return found;
}

// Depth-first, with popups searched where they stand, before later items. Only popups attached to
// a CIconMenu are searched. The vectors list the hits already returned, so repeated calls with the
// same vectors yield each matching item once, in order.
CIconMenu* CIconMenu::FindNextCommand(UINT command, std::vector<CIconMenu*>& menus,
                                      std::vector<int>& positions) {
    int n = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = ::GetSubMenu(m_hMenu, i)) {
            if (CIconMenu* child = IconMenuOf(sub))
                if (CIconMenu* found = child->FindNextCommand(command, menus, positions)) return found;
            continue;
        }
        if (::GetMenuItemID(m_hMenu, i) != command) continue;
        bool seen = false;
        for (size_t k = 0; k < menus.size(); ++k)
            if (menus[k] == this && positions[k] == i) seen = true;
        if (seen) continue;
        menus.push_back(this);
        positions.push_back(i);
        return this;
    }
    return nullptr;
}

void CIconMenu::RemoveItem(UINT position, UINT flags) {
    // By command, the removal goes to the menu that holds the item. An unfound command goes
    // straight to RemoveMenu.
    if (!(flags & MF_BYPOSITION)) {
        int at = -1;
        if (CIconMenu* holder = FindCommand(position, &at))
            holder->RemoveItem(UINT(at), MF_BYPOSITION);
        else
            ::RemoveMenu(m_hMenu, position, flags);
        return;
    }
    int count = ::GetMenuItemCount(m_hMenu);
    // Positions outside the menu are passed on to RemoveMenu without touching any records.
    if (int(position) < 0 || int(position) >= count) {
        ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
        return;
    }
    if (HMENU sub = ::GetSubMenu(m_hMenu, int(position))) {
        submenus_.erase(std::remove(submenus_.begin(), submenus_.end(), sub), submenus_.end());
        CIconMenu* child = IconMenuOf(sub);
        // The child is emptied item by item first, so its records and nested popup objects go.
        // Then the parent's record for the popup, whose command is the popup handle, is dropped.
        if (child)
            for (int i = ::GetMenuItemCount(sub) - 1; i >= 0; --i) child->RemoveItem(UINT(i), MF_BYPOSITION);
        for (size_t i = items_.size(); i-- > 0;)
            if (items_[i]->command == reinterpret_cast<UINT_PTR>(sub)) {
                items_.erase(items_.begin() + std::ptrdiff_t(i));
                break;
            }
        ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
        delete child;  // its DestroyMenu frees the popup, now out of this menu
        return;
    }
    UINT state = ::GetMenuState(m_hMenu, position, MF_BYPOSITION);
    if (state != UINT(-1) && (state & MF_SEPARATOR)) {
        // Separators have no command to match, so their record is taken by position. Other items
        // drop the first record whose command matches.
        if (position < items_.size()) items_.erase(items_.begin() + std::ptrdiff_t(position));
    } else {
        UINT command = ::GetMenuItemID(m_hMenu, int(position));
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->command == command) {
                items_.erase(items_.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
}

BOOL CIconMenu::SetItemText(UINT position, const char* text, UINT flags) {
    if (flags & MF_BYPOSITION) {
        // Only the record's text changes. Owner-drawn items take their text from the record when
        // painted.
        IconMenuItem* record = GetRecord(int(position));
        if (!record) return FALSE;
        record->SetText(text);
        return TRUE;
    }
    int at = -1;
    CIconMenu* holder = FindCommand(position, &at);
    IconMenuItem* record = holder ? holder->GetRecord(at) : nullptr;
    if (!record) return FALSE;
    record->SetText(text);
    return TRUE;
}

// Updates every item with this command across the tree. It sets the text if given. With a list, it
// replaces the icon with a single-image copy of one entry (an empty list when index is negative);
// with no list, it clears the icon. Only the last record is passed again to ModifyMenuW on this
// menu.
BOOL CIconMenu::SetItemIcon(const char* text, UINT command, CImageList* list, int index) {
    std::vector<CIconMenu*> menus;
    std::vector<int> positions;
    IconMenuItem* last = nullptr;
    while (CIconMenu* holder = FindNextCommand(command, menus, positions)) {
        IconMenuItem* record = holder->GetRecord(positions.back());
        if (!record) continue;
        if (text) record->SetText(text);
        if (list && list->GetSafeHandle()) {
            record->imageIndex = 0;
            record->iconSource = 0;
            int cx = iconWidth_, cy = iconHeight_;
            ::ImageList_GetIconSize(*list, &cx, &cy);
            record->imageList = std::make_unique<CImageList>();
            record->imageList->Create(cx, cy, ILC_COLORDDB | ILC_MASK, 1, 1);
            if (index >= 0) {
                HICON icon = ::ImageList_GetIcon(*list, index, ILD_NORMAL);
                if (icon) {
                    ::ImageList_ReplaceIcon(*record->imageList, -1, icon);
                    ::DestroyIcon(icon);
                }
            }
        } else {
            record->imageIndex = -1;
            record->iconSource = -1;
            record->imageList.reset();
        }
        // The flags become by-command and owner-drawn so they can be passed to ModifyMenuW with
        // MF_BYCOMMAND.
        record->flags = (record->flags & ~UINT(MF_BYPOSITION)) | MF_OWNERDRAW;
        record->command = command;
        last = record;
    }
    if (!last) return FALSE;
    return ::ModifyMenuW(m_hMenu, command, MF_BYCOMMAND | last->flags, command,
                         reinterpret_cast<LPCWSTR>(last));
}

// Pads the part before each tab with spaces until it is at least as wide, in the menu font, as the
// widest item head plus one space, so the shortcuts start in a common column. Items without a tab
// still count toward the widest head.
void CIconMenu::AlignTabTexts() {
    bool anyTab = false;
    for (const auto& record : items_)
        if (record->text.find(L'\t') != std::wstring::npos) anyTab = true;
    if (!anyTab) return;
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    // With no main window the owner is null, and GetDC then returns the screen's DC.
    HDC dc = ::GetDC(owner);
    LOGFONTW lf;
    HFONT font = GetMenuFont(&lf, false) ? ::CreateFontIndirectW(&lf) : nullptr;
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    auto width = [dc](const std::wstring& s) {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &size);
        return size.cx;
    };
    LONG widest = 0;
    for (const auto& record : items_) {
        std::wstring head = record->text.substr(0, record->text.find(L'\t'));
        widest = std::max(widest, width(head + L" "));
    }
    for (auto& record : items_) {
        size_t tab = record->text.find(L'\t');
        if (tab == std::wstring::npos) continue;
        std::wstring head = record->text.substr(0, tab);
        while (width(head) < widest) head += L' ';
        record->text = head + record->text.substr(tab);
    }
    if (old) ::SelectObject(dc, old);
    if (font) ::DeleteObject(font);
    ::ReleaseDC(owner, dc);
}

// ---- measuring and painting

void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT item) {
    const auto* record = reinterpret_cast<const IconMenuItem*>(item->itemData);
    if (!record) return;
    // A separator's height is half the menu bar height.
    if (record->flags & MF_SEPARATOR) {
        item->itemWidth = 0;
        item->itemHeight = UINT(::GetSystemMetrics(SM_CYMENU) / 2);
        return;
    }
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    HDC dc = ::GetDC(owner);
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    LOGFONTW lf;
    // The menu font is used only under the newer shell; otherwise the DC's current font measures
    // the text.
    if (HasNewShell() && GetMenuFont(&lf, false)) {
        font = ::CreateFontIndirectW(&lf);
        old = ::SelectObject(dc, font);
    }
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, record->text.c_str(), int(record->text.size()), &size);
    if (old) ::SelectObject(dc, old);
    if (font) ::DeleteObject(font);
    ::ReleaseDC(owner, dc);
    // The width is the text, plus two icon widths and one pixel, plus any strip. For example,
    // 80-pixel text with iconWidth_ 16 and no strip gives 113.
    int width = size.cx + 2 * iconWidth_ + 1;
    if (record->strip && record->strip->GetSafeHandle()) {
        int n = record->strip->GetImageCount();
        int w = 0, h = 0;
        ::ImageList_GetIconSize(*record->strip, &w, &h);
        // n images with spacing between them and a gap before. For example, 3 images 16 wide,
        // spacing 2 and gap 4 add 48 + 4 + 4 = 56.
        if (n > 0) width += w * n + (n - 1) * record->stripSpacing + record->stripGap;
    }
    item->itemWidth = UINT(width);
    item->itemHeight = UINT(std::max(::GetSystemMetrics(SM_CYMENU), iconHeight_ + 4));
}

void CIconMenu::DrawItem(LPDRAWITEMSTRUCT item) {
    const auto* record = reinterpret_cast<const IconMenuItem*>(item->itemData);
    if (!record || item->CtlType != ODT_MENU) return;
    MenuColours colours = CurrentMenuColours();
    COLORREF face = HasNewShell() ? colours.btnFace : colours.menu;
    CDC* dc = CDC::FromHandle(item->hDC);
    // The classic painter handles palette devices and any case where the gutter colour equals the
    // menu colour; otherwise the flat painter is used.
    bool classic = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) || face == colours.menu;
    if (classic)
        DrawItemClassic(dc, *item, *record, colours);
    else
        DrawItemFlat(dc, *item, *record, colours);
}

bool CIconMenu::HasCheckBitmap(const IconMenuItem& record) const {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    // The item is looked up by command. A custom checked bitmap makes the painters draw a bullet
    // instead of a tick.
    if (!::GetMenuItemInfoA(m_hMenu, UINT(record.command), FALSE, &info)) return false;
    return info.hbmpChecked != nullptr;
}

void CIconMenu::DrawText(CDC* dc, const IconMenuItem& record, const CRect& rect, COLORREF colour) {
    if (!record.hasText || record.text.empty()) return;
    LOGFONTW lf;
    // Only boldCommand_ gets the bold font, and a boldCommand_ of 0 matches nothing.
    HFONT font = GetMenuFont(&lf, record.command == boldCommand_ && boldCommand_ != 0)
                     ? ::CreateFontIndirectW(&lf)
                     : nullptr;
    HGDIOBJ old = font ? ::SelectObject(*dc, font) : nullptr;
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(colour);
    size_t tab = record.text.find(L'\t');
    // Text before the first tab is left-aligned, and text after the last tab is right-aligned in
    // the same rect.
    std::wstring head = record.text.substr(0, tab);
    RECT r = rect;
    ::DrawTextW(*dc, head.c_str(), int(head.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::wstring::npos) {
        std::wstring tail = record.text.substr(record.text.rfind(L'\t') + 1);
        r = rect;
        ::DrawTextW(*dc, tail.c_str(), int(tail.size()), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    if (old) ::SelectObject(*dc, old);
    if (font) ::DeleteObject(font);
}

void CIconMenu::DrawEmbossed(CDC* dc, CImageList* list, int index, int x, int y, const MenuColours& c,
                             COLORREF face) {
    if (embossWithDib_) {
        DrawEmbossedDib(dc, list, index, x, y, c, face);
        return;
    }
    int w = iconWidth_, h = iconHeight_;
    CBitmap bitmap;  // outlives the DC it is selected into
    CDC work;
    // The image is drawn over the menu colour. The mask then treats every pixel that is neither
    // the button face nor the highlight colour as foreground.
    RenderImageToBitmap(dc, list, index, w, h, c.menu, work, bitmap);
    CBitmap mask;
    MakeEmbossMask(work, mask, w, h, c.btnFace, c.btnHighlight);
    CDC maskDc;
    maskDc.CreateCompatibleDC(dc);
    CBitmap* oldMask = maskDc.SelectObject(&mask);
    PaintEmbossed(dc, work, maskDc, w, h, x, y, c, face);
    maskDc.SelectObject(oldMask);
}

void CIconMenu::DrawEmbossedDib(CDC* dc, CImageList* list, int index, int x, int y, const MenuColours& c,
                                COLORREF face) {
    int w = iconWidth_, h = iconHeight_;
    CBitmap bitmap;  // outlives the DC it is selected into
    CDC work;
    RenderImageToBitmap(dc, list, index, w, h, c.menu, work, bitmap);
    // The image's pixels as 32-bit words, read with the bitmap out of its DC.
    BITMAPINFO colour = {};
    colour.bmiHeader = TopDownHeader(w, h, 32);
    std::vector<RGBQUAD> pixels(size_t(w) * size_t(h));
    // GetDIBits must not read a bitmap that is selected into a DC. A 1x1 scratch bitmap takes its
    // place in work while reading, and the original is restored afterwards.
    HBITMAP scratch = ::CreateCompatibleBitmap(*dc, 1, 1);
    HGDIOBJ held = ::SelectObject(work, scratch);
    ::GetDIBits(work, bitmap, 0, UINT(h), pixels.data(), &colour, DIB_RGB_COLORS);
    ::SelectObject(work, held);
    ::DeleteObject(scratch);
    // The mask: a 1-bit DIB section whose colours stand as they are: white (1)
    // where the pixel is foreground, which the raster operation paints.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } mono = {TopDownHeader(w, h, 1), {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* bits = nullptr;
    HBITMAP dib =
        ::CreateDIBSection(*dc, reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without the mask bitmap or its bits, nothing is drawn.
    if (!dib || !bits) {
        if (dib) ::DeleteObject(dib);
        return;
    }
    // 1-bit rows are padded to 32-bit boundaries. For example, width 16 gives a 4-byte stride and
    // width 33 gives 8.
    const size_t stride = (size_t(w) + 31) / 32 * 4;
    auto* rows = static_cast<uint8_t*>(bits);
    std::fill(rows, rows + stride * size_t(h), uint8_t(0));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const RGBQUAD& p = pixels[size_t(row) * size_t(w) + size_t(col)];
            COLORREF value = RGB(p.rgbRed, p.rgbGreen, p.rgbBlue);
            // The leftmost pixel is each byte's high bit, so column 10 sets bit 0x20 of byte 1.
            if (value != c.btnFace && value != c.btnHighlight)
                rows[size_t(row) * stride + size_t(col) / 8] |= uint8_t(0x80 >> (col % 8));
        }
    ::GdiFlush();
    CDC maskDc;
    maskDc.CreateCompatibleDC(dc);
    HGDIOBJ oldMask = ::SelectObject(maskDc, dib);
    PaintEmbossed(dc, work, maskDc, w, h, x, y, c, face);
    ::SelectObject(maskDc, oldMask);
    ::DeleteObject(dib);
}

void CIconMenu::DrawStrip(CDC* dc, const IconMenuItem& record, const CRect& text, int y, bool disabled,
                          const MenuColours& c, COLORREF face) {
    if (!record.strip || !record.strip->GetSafeHandle()) return;
    SIZE extent = {};
    ::GetTextExtentPoint32W(*dc, record.text.c_str(), int(record.text.size()), &extent);
    int w = 0, h = 0;
    ::ImageList_GetIconSize(*record.strip, &w, &h);
    // Images follow the full text's width plus stripGap, stripSpacing apart, lowered by
    // stripOffset. The text is measured in the DC's current font.
    int x = text.left + extent.cx + record.stripGap;
    for (int i = 0; i < record.strip->GetImageCount(); ++i, x += w + record.stripSpacing) {
        if (disabled)
            DrawEmbossed(dc, record.strip, i, x, y + record.stripOffset, c, face);
        else
            ::ImageList_Draw(*record.strip, i, *dc, x, y + record.stripOffset, ILD_TRANSPARENT);
    }
}

void CIconMenu::DrawItemClassic(CDC* dc, const DRAWITEMSTRUCT& item, const IconMenuItem& record,
                                const MenuColours& c) {
    const CRect r(item.rcItem);
    const int W = iconWidth_, H = iconHeight_;
    // Centres an icon box H+4 high in the item, never above its top. For example, a 24-high item
    // with H 16 gives 2.
    const int dy = std::max(0, (r.Height() - H - 4) / 2);
    const COLORREF face = HasNewShell() ? c.btnFace : c.menu;
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    bool disabled = (item.itemState & ODS_GRAYED) != 0;
    bool checked = (item.itemState & ODS_CHECKED) != 0;
    bool hasIcon = record.iconSource != -1 && record.imageList;
    if (record.flags & MF_SEPARATOR) {
        dc->FillSolidRect(&r, face);
        CRect line(r.left, r.top + r.Height() / 2, r.right, r.bottom);
        dc->DrawEdge(&line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // A selected item with an icon or check keeps its icon column (W+5 wide) in the face colour
    // and highlights only the rest.
    if (!selected) {
        dc->FillSolidRect(&r, face);
    } else if (hasIcon || checked) {
        dc->FillSolidRect(r.left, r.top, W + 5, r.Height(), face);
        dc->FillSolidRect(r.left + W + 5, r.top, r.right - (r.left + W + 5), r.Height(), c.highlight);
    } else {
        dc->FillSolidRect(&r, c.highlight);
    }
    CRect box(r.left, r.top + dy, r.left + W + 4, r.top + dy + H + 4);
    if (hasIcon) {
        if (disabled) {
            DrawEmbossed(dc, record.imageList.get(), record.imageIndex, r.left + 2, r.top + dy + 2, c, face);
        } else {
            if (selected) {
                // Under the newer shell, a selected icon's box looks pressed when checked and
                // raised otherwise.
                if (HasNewShell())
                    checked ? dc->Draw3dRect(&box, c.btnShadow, c.btnHighlight)
                            : dc->Draw3dRect(&box, c.btnHighlight, c.btnShadow);
            } else if (checked) {
                CRect inner(r.left + 1, r.top + dy + 1, r.left + W + 3, r.top + dy + H + 3);
                dc->FillSolidRect(&inner, c.light3d);
                if (HasNewShell()) dc->Draw3dRect(&box, c.btnShadow, c.btnHighlight);
            }
            ::ImageList_Draw(*record.imageList, record.imageIndex, *dc, r.left + 2, r.top + dy + 2,
                             ILD_TRANSPARENT);
        }
    } else if (checked) {
        // A checked item without an icon gets a box filled with the menu colour when selected (or
        // under the older shell), else the 3D light colour.
        CRect check(r.left + 1, r.top + dy + 2, r.left + W + 1, r.top + dy + H + 2);
        dc->FillSolidRect(&check, (selected || !HasNewShell()) ? c.menu : c.light3d);
        if (HasNewShell()) dc->DrawEdge(&check, BDR_SUNKENOUTER, BF_RECT);
        if (HasCheckBitmap(record))
            DrawBullet(dc, check.left + 5, check.top + 4, c.menuText);
        else
            DrawTick(dc, check.left + 4, check.top + 4, c.menuText);
    }
    CRect text(r.left + W + 9, r.top + 1, r.right, r.bottom - 1);
    // Tabbed text stops W short of the right edge, so the right-aligned shortcut keeps a margin.
    if (record.text.find(L'\t') != std::wstring::npos) text.right = r.right - W;
    // Disabled, unselected text is drawn twice: a highlight copy one pixel down and to the right,
    // then the disabled colour on top. Disabled selected text takes the face colour.
    if (disabled && !selected) {
        CRect raised(text);
        raised.OffsetRect(1, 1);
        DrawText(dc, record, raised, c.btnHighlight);
        DrawText(dc, record, text, disabledText_);
    } else if (disabled) {
        DrawText(dc, record, text, face);
    } else {
        DrawText(dc, record, text, selected ? c.highlightText : c.menuText);
    }
    DrawStrip(dc, record, text, r.top + dy + 2, disabled, c, face);
}

void CIconMenu::DrawItemFlat(CDC* target, const DRAWITEMSTRUCT& item, const IconMenuItem& record,
                             const MenuColours& c) {
    const CRect r(item.rcItem);
    const int W = iconWidth_, H = iconHeight_;
    const int dy = std::max(0, (r.Height() - H - 4) / 2);
    // K is the icon gutter colour, M the item background and F the highlight. S, the selection
    // fill, is F moved 70% of the way to white.
    const COLORREF K = HasNewShell() ? c.btnFace : c.menu, M = c.menu, F = c.highlight;
    const COLORREF S = BlendTowardWhite(F, 0.7);
    bool disabled = (item.itemState & ODS_GRAYED) != 0;
    // Disabled items never look selected.
    bool selected = !disabled && (item.itemState & ODS_SELECTED) != 0;
    bool checked = (item.itemState & ODS_CHECKED) != 0;
    bool hasIcon = record.iconSource != -1 && record.imageList;
    std::unique_ptr<CMemDC> memory;
    CDC* dc = target;
    // Disabled items are painted into a CMemDC over the item rect instead of straight into the
    // target.
    if (disabled) {
        memory = std::make_unique<CMemDC>(target, r);
        dc = memory.get();
    }
    auto frame = [dc](const CRect& box, COLORREF colour) {
        CBrush brush;
        brush.CreateSolidBrush(colour);
        dc->FrameRect(&box, &brush);
    };
    if (record.flags & MF_SEPARATOR) {
        // Separators keep the gutter, and the etched line starts at the text column.
        dc->FillSolidRect(&r, M);
        dc->FillSolidRect(r.left, r.top, W + 5, r.Height(), K);
        CRect line(r.left + W + 9, r.top + r.Height() / 2, r.right, r.bottom);
        dc->DrawEdge(&line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (!selected) {
        dc->FillSolidRect(&r, M);
        dc->FillSolidRect(r.left, r.top, W + 5, r.Height(), K);
    } else {
        dc->FillSolidRect(&r, S);
        frame(r, F);
    }
    if (hasIcon) {
        int x = r.left + 3, y = r.top + dy + 2;
        if (disabled) {
            // The embossed icon uses the gutter colour as its face.
            DrawEmbossed(dc, record.imageList.get(), record.imageIndex, r.left + 2, y, c, K);
        } else {
            if (selected) {
                if (HasNewShell() && checked) frame(CRect(r.left, r.top, r.left + W + 4, r.bottom), F);
            } else if (checked) {
                // A checked icon that is not selected sits in a box filled with F moved 85% toward
                // white and framed in F.
                CRect box(r.left + 1, r.top, r.left + W + 4, r.bottom - 1);
                dc->FillSolidRect(&box, BlendTowardWhite(F, 0.85));
                frame(box, F);
            }
            ::ImageList_Draw(*record.imageList, record.imageIndex, *dc, x, y, ILD_TRANSPARENT);
        }
    } else if (checked) {
        // Without an icon, the check box gets the same pale fill and frame, with a bullet or a
        // tick inside.
        CRect check(r.left + 2, r.top + dy + 2, r.left + W + 2, r.top + dy + H + 3);
        dc->FillSolidRect(&check, BlendTowardWhite(F, 0.85));
        frame(check, F);
        if (HasCheckBitmap(record))
            DrawBullet(dc, check.left + 5, check.top + 4, c.menuText);
        else
            DrawTick(dc, check.left + 5, check.top + 4, c.menuText);
    }
    CRect text(r.left + W + 9, r.top + 1, r.right, r.bottom - 1);
    if (record.text.find(L'\t') != std::wstring::npos) text.right = r.right - W;
    DrawText(dc, record, text, disabled ? disabledText_ : c.menuText);
}
