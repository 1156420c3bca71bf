/*
 * Implements the control wrappers by filling the Windows message structures and sending them to
 * the control window. Owner-draw messages that come back to a control through OnChildNotify go to
 * its own DrawItem and, for combo boxes and list controls, MeasureItem; everything else is left to
 * CWnd. Text getters size a CString buffer and release it to the length the control reports, and
 * rich edit text is fetched as UTF-16 and converted. The file also holds the rich edit library
 * loader, an OLE exception thrower and a loader that recolours a paletted bitmap resource with the
 * current system colours.
 */
#include "platform/classlib/controls.h"
#include "platform/classlib/afx_core.h"
#include <string.h>
#include <vector>
#include <string>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace {
// Longest item text read back from a list control.
const int kMaxListItemText = 1024;
}  // namespace

// ---- owner-draw reflection

namespace {

// Owner-draw messages reflected to the control itself: WM_DRAWITEM goes to
// DrawItem and, for controls with variable items, WM_MEASUREITEM to MeasureItem.
template <class Control>
BOOL ReflectDrawItem(Control* control, UINT message, LPARAM lParam, LRESULT* result)
{
    // The structure pointer comes straight from lParam; TRUE in *result is the reply both messages
    // expect from a handler that processed them.
    if (message != WM_DRAWITEM) return FALSE;
    control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *result = TRUE;
    return TRUE;
}

template <class Control>
BOOL ReflectMeasureItem(Control* control, UINT message, LPARAM lParam, LRESULT* result)
{
    if (message != WM_MEASUREITEM) return FALSE;
    control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    *result = TRUE;
    return TRUE;
}

}  // namespace

// Returning TRUE ends the reflection; any other message goes on to CWnd::OnChildNotify.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectDrawItem(this, message, lParam, result)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectDrawItem(this, message, lParam, result)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// Drawing is tried before measuring; a message is one or the other, so the order does not change
// the result.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectDrawItem(this, message, lParam, result) || ReflectMeasureItem(this, message, lParam, result))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectDrawItem(this, message, lParam, result)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectDrawItem(this, message, lParam, result) || ReflectMeasureItem(this, message, lParam, result))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---- combo box

void CComboBox::GetLBText(int index, CString& text) const
{
    // An empty item or an error reply from the length query clears text without sending
    // CB_GETLBTEXT.
    int n = GetLBTextLen(index);
    if (n <= 0) {
        text.Empty();
        return;
    }
    // One extra character for the terminator that CB_GETLBTEXT writes.
    char* p = text.GetBuffer(n + 1);
    int got = (int)SendMessage(CB_GETLBTEXT, (WPARAM)index, (LPARAM)p);
    // Releases to the length actually copied; an error reply leaves an empty string.
    text.ReleaseBuffer(got > 0 ? got : 0);
}

// ---- list control

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return static_cast<CHeaderCtrl*>(CWnd::FromHandle((HWND)SendMessage(LVM_GETHEADER)));
}

// Builds an LVCOLUMNA from the arguments: a null heading is sent as an empty string, and -1 for
// width or subItem leaves that field out of the mask.
int CListCtrl::InsertColumn(int col, const char* heading, int format, int width, int subItem)
{
    LVCOLUMNA c = {};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    c.pszText = const_cast<char*>(heading ? heading : "");
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}

int CListCtrl::InsertItem(int index, const char* text)
{
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int index, const char* text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}

// Every member is filled, but the control reads only those named in mask; a null text is sent as
// an empty string.
int CListCtrl::InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image,
                          LPARAM data)
{
    LVITEMA item = {};
    item.mask = mask;
    item.iItem = index;
    item.pszText = const_cast<char*>(text ? text : "");
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = data;
    return InsertItem(&item);
}

// LVM_SETITEMTEXTA takes the item index in wParam and reads iSubItem and pszText, so mask and
// iItem stay zero.
BOOL CListCtrl::SetItemText(int index, int subItem, const char* text)
{
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text ? text : "");
    return (BOOL)SendMessage(LVM_SETITEMTEXTA, (WPARAM)index, (LPARAM)&item);
}

// Returns the character count LVM_GETITEMTEXTA reports; the buffer is cleared first, so a reply
// that writes nothing leaves an empty string.
int CListCtrl::GetItemText(int index, int subItem, char* buffer, int size) const
{
    if (!buffer || size <= 0) return 0;
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = size;
    buffer[0] = 0;
    return (int)SendMessage(LVM_GETITEMTEXTA, (WPARAM)index, (LPARAM)&item);
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    CString text;
    // Item text longer than kMaxListItemText comes back shortened; a zero or negative reply
    // releases to an empty string.
    char* p = text.GetBuffer(kMaxListItemText);
    int got = GetItemText(index, subItem, p, kMaxListItemText + 1);
    text.ReleaseBuffer(got > 0 ? got : 0);
    return text;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = (LPARAM)data;
    return SetItem(&item);
}

// Returns 0 when the item cannot be read, which cannot be told apart from data stored as 0.
DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

// Only the bits in mask change: state LVIS_SELECTED with mask LVIS_SELECTED|LVIS_FOCUSED selects
// the item and removes its focus.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMA item = {};
    item.state = state;
    item.stateMask = mask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

// A selected-item POSITION is the item index plus one (null ends the walk).
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // Searching from -1 starts before the first item; adding one keeps item 0 from becoming a null
    // POSITION, which would end the walk.
    int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : reinterpret_cast<POSITION>((INT_PTR)first + 1);
}

// Returns the index that pos names and moves pos to the next selected item, or to null: with items
// 2 and 5 selected, positions 3 and 6 yield 2, then 5, after which pos is null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int index = (int)(reinterpret_cast<INT_PTR>(pos) - 1);
    int next = GetNextItem(index, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>((INT_PTR)next + 1);
    return index;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT r, UINT code) const
{
    // LVM_GETITEMRECT reads the portion code (LVIR_*) from left on input and overwrites the
    // rectangle with the result.
    r->left = (LONG)code;
    return (BOOL)SendMessage(LVM_GETITEMRECT, (WPARAM)index, (LPARAM)r);
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, LPRECT r) const
{
    // For LVM_GETSUBITEMRECT the subitem goes in top and the portion code in left before the call.
    r->top = subItem;
    r->left = code;
    return (BOOL)SendMessage(LVM_GETSUBITEMRECT, (WPARAM)index, (LPARAM)r);
}

// The point is in the list's client coordinates; the hit-test flags are copied out only when flags
// is given.
int CListCtrl::HitTest(POINT p, UINT* flags) const
{
    LVHITTESTINFO info = {};
    info.pt = p;
    int index = HitTest(&info);
    if (flags) *flags = info.flags;
    return index;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    // Returns the image list previously set for the same kind which, wrapped through
    // CImageList::FromHandle.
    HIMAGELIST old = (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, (WPARAM)which, (LPARAM)list->GetSafeHandle());
    return CImageList::FromHandle(old);
}

// ---- tooltip

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // Registers the common control classes, the tooltip class among them, before the window is
    // made.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    // A topmost popup with default size, owned by parent; TTS_NOPREFIX keeps ampersands in tip
    // text as written.
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | style,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent->GetSafeHwnd(),
                          nullptr);
}

// Add, delete and update all name a tool through this one fill, so they agree on the hwnd and uId
// that key it.
void CToolTipCtrl::FillToolInfo(TOOLINFOA& ti, CWnd* wnd, UINT_PTR toolId) const
{
    memset(&ti, 0, sizeof ti);
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    HWND target = wnd->GetSafeHwnd();
    // toolId 0 makes the window itself the tool, keyed by its handle and owned by its parent, or
    // by itself when it has none; otherwise the tool is an area of wnd keyed by toolId.
    // TTF_SUBCLASS lets the tooltip watch the tool's mouse messages itself.
    if (toolId == 0) {
        ti.hwnd = ::GetParent(target) ? ::GetParent(target) : target;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.uId = (UINT_PTR)target;
    } else {
        ti.hwnd = target;
        ti.uFlags = TTF_SUBCLASS;
        ti.uId = toolId;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillToolInfo(ti, wnd, toolId);
    // A window tool needs no rectangle; an id tool given none covers wnd's whole client area.
    if (rect)
        ti.rect = *rect;
    else if (toolId != 0)
        ::GetClientRect(wnd->GetSafeHwnd(), &ti.rect);
    // The text pointer is passed as given, so a null text stays null.
    ti.lpszText = const_cast<char*>(text);
    return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR toolId)
{
    CString text;
    // The string resource textId is loaded, then added like literal text.
    text.LoadString(textId);
    return AddTool(wnd, text, rect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillToolInfo(ti, wnd, toolId);
    SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOA ti;
    FillToolInfo(ti, wnd, toolId);
    ti.lpszText = const_cast<char*>(text);
    SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

// ---- rich edit

BOOL AfxInitRichEdit()
{
    // Loaded at most once and never freed; a failed load is retried on the next call, since
    // library stays null.
    static HMODULE library = nullptr;
    if (!library) library = ::LoadLibraryA("RICHED32.DLL");
    return library != nullptr;
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!AfxInitRichEdit()) return FALSE;
    // WS_CHILD is always added; RICHEDIT is the window class that RICHED32.DLL registers.
    return CWnd::CreateEx(0, "RICHEDIT", nullptr, style | WS_CHILD, rect, parent, id);
}

// Text comes out as UTF-16 and is converted here: the control's ANSI
// messages size their output in characters and cut double-byte text short.
static bool GetWideText(const CRichEditCtrl* ctrl, DWORD flags, long chars, std::vector<wchar_t>& out)
{
    // Room for chars characters plus a terminator; a negative count leaves room for the terminator
    // only.
    if (chars < 0) chars = 0;
    out.assign((size_t)chars + 1, L'\0');
    GETTEXTEX gt = {};
    // cb counts bytes including the terminator: for chars 5 it is 6 * 2 = 12.
    gt.cb = (DWORD)(out.size() * sizeof(wchar_t));
    gt.flags = flags;
    gt.codepage = 1200;  // UTF-16
    LRESULT got = ctrl->SendMessage(EM_GETTEXTEX, (WPARAM)&gt, (LPARAM)out.data());
    // The reply is the number of characters copied; a reply that fills the whole buffer leaves no
    // room for the terminator, so it counts as failure.
    if (got < 0 || (size_t)got >= out.size()) return false;
    out[(size_t)got] = L'\0';
    // Trimmed so that size()-1 is the text length, which GetTextRange relies on.
    out.resize((size_t)got + 1);
    return true;
}

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE cr = {0, 0};
    GetSel(cr);
    // The selection length sizes the buffer; an empty selection returns an empty string without
    // asking the control for text.
    long count = cr.cpMax - cr.cpMin;
    if (count <= 0) return CString();
    std::vector<wchar_t> wide;
    if (!GetWideText(this, GT_SELECTION, count, wide)) return CString();
    return CString(wide.data());
}

long CRichEditCtrl::GetTextRange(long first, long last, CString& text) const
{
    text.Empty();
    // A precise count in UTF-16 units, the same units EM_GETTEXTEX returns, so first and last
    // index the wide buffer directly.
    GETTEXTLENGTHEX gl = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    long total = (long)SendMessage(EM_GETTEXTLENGTHEX, (WPARAM)&gl, 0);
    if (first < 0) first = 0;
    // A negative or too large last means the end: with 10 characters, GetTextRange(-2, 50) becomes
    // first 0 and last 10.
    if (last < 0 || last > total) last = total;
    if (last <= first) return 0;
    std::vector<wchar_t> wide;
    // EM_GETTEXTEX returns either the whole text or the selection, so the whole text is fetched
    // and then sliced.
    if (!GetWideText(this, GT_DEFAULT, total, wide)) return 0;
    long have = (long)wide.size() - 1;
    // The fetched text can be shorter than the reported length, so last is clamped again.
    if (last > have) last = have;
    if (last <= first) return 0;
    std::wstring range(wide.data() + first, (size_t)(last - first));
    text = CString(range.c_str());
    // The count is in UTF-16 units, not in bytes of the converted string.
    return last - first;
}

IRichEditOle* CRichEditCtrl::GetIRichEditOle() const
{
    IRichEditOle* ole = nullptr;
    // ole stays null when the control supplies no interface.
    SendMessage(EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
    return ole;
}

CPoint CRichEditCtrl::PosFromChar(UINT index) const
{
    POINTL p = {0, 0};
    // The rich edit form of EM_POSFROMCHAR: a POINTL to fill in wParam and the character index in
    // lParam.
    SendMessage(EM_POSFROMCHAR, (WPARAM)&p, (LPARAM)index);
    return CPoint(p.x, p.y);
}

// ---- OLE exception

void AfxThrowOleException(SCODE sc) { throw COleException(sc); }

// ---- system-colour bitmaps

HBITMAP AfxLoadSysColorBitmap(HINSTANCE instance, HRSRC resource, BOOL mono)
{
    // Table entries equal to one of the four colours in maps are replaced by the matching current
    // system colour; with mono only the COLOR_BTNTEXT and COLOR_BTNHIGHLIGHT entries are mapped.
    // Null is returned for anything other than an uncompressed DIB of 8 bits or fewer whose parts
    // fit the resource.
    HGLOBAL block = ::LoadResource(instance, resource);
    DWORD size = ::SizeofResource(instance, resource);
    const BITMAPINFOHEADER* src =
        block ? static_cast<const BITMAPINFOHEADER*>(::LockResource(block)) : nullptr;
    if (!src || size < sizeof(BITMAPINFOHEADER) || src->biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
    if (src->biBitCount > 8 || src->biCompression != BI_RGB)
        return nullptr;  // only paletted DIBs carry the colours
    // biClrUsed 0 means the full table for the bit depth: 1 << 8 = 256 entries at 8 bits, 16 at 4.
    DWORD colours = src->biClrUsed ? src->biClrUsed : (1u << src->biBitCount);
    if (colours > 256) return nullptr;
    // The colour table follows the header, whose biSize may exceed sizeof(BITMAPINFOHEADER).
    DWORD headerBytes = src->biSize + colours * sizeof(RGBQUAD);
    if (headerBytes > size) return nullptr;
    // A negative height marks a top-down DIB; only the row count matters for the size check.
    LONG height = src->biHeight < 0 ? -src->biHeight : src->biHeight;
    // Rows are padded to whole DWORDs: width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes.
    unsigned long long stride =
        ((unsigned long long)(src->biWidth > 0 ? src->biWidth : 0) * src->biBitCount + 31) / 32 * 4;
    if (src->biWidth <= 0 || stride * (unsigned long long)height > size - headerBytes) return nullptr;
    // The resource stays unmodified; the colour table is rewritten in this copy.
    std::vector<BYTE> copy((const BYTE*)src, (const BYTE*)src + size);
    BITMAPINFOHEADER* info = reinterpret_cast<BITMAPINFOHEADER*>(copy.data());
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(copy.data() + info->biSize);
    struct Map {
        DWORD rgb;  // 0x00RRGGBB as stored in the colour table
        int sysColour;
    };
    const Map maps[] = {{0x000000, COLOR_BTNTEXT},
                        {0x808080, COLOR_BTNSHADOW},
                        {0xC0C0C0, COLOR_BTNFACE},
                        {0xFFFFFF, COLOR_BTNHIGHLIGHT}};
    for (DWORD i = 0; i < colours; ++i) {
        // RGBQUAD stores blue, green and red; they are repacked as 0x00RRGGBB to compare with
        // maps.
        DWORD rgb = (DWORD(table[i].rgbRed) << 16) | (DWORD(table[i].rgbGreen) << 8) | table[i].rgbBlue;
        for (const Map& m : maps) {
            // In mono mode the two middle entries of maps are skipped, so those table colours stay
            // as they are.
            if (rgb != m.rgb || (mono && m.sysColour != COLOR_BTNTEXT && m.sysColour != COLOR_BTNHIGHLIGHT))
                continue;
            COLORREF c = ::GetSysColor(m.sysColour);
            table[i].rgbRed = GetRValue(c);
            table[i].rgbGreen = GetGValue(c);
            table[i].rgbBlue = GetBValue(c);
            break;
        }
    }
    // The bitmap is made against the screen DC, so it takes the display's format.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBitmap(screen, info, CBM_INIT, copy.data() + headerBytes,
                                      reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}
