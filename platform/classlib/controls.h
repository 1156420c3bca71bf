// Wrappers of the standard and common controls. Owner-drawn controls get the
// parent's WM_DRAWITEM / WM_MEASUREITEM back in their virtual DrawItem /
// MeasureItem (reflection).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <richole.h>
#include "platform/classlib/wnd.h"
#include "platform/classlib/collections.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // WS_CHILD is always added to style, so the control is created as a child of parent; the
    // result is what CWnd::CreateEx returns.
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xffff)
    {
        return CWnd::CreateEx(0, "STATIC", text, style | WS_CHILD, rect, parent, id);
    }
    // Returns the icon the control showed before the call.
    HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
    HICON GetIcon() const { return (HICON)SendMessage(STM_GETICON); }
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        // IMAGE_BITMAP in wParam tells STM_SETIMAGE and STM_GETIMAGE which kind of image is meant;
        // the previous bitmap is returned.
        return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
    HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP); }
    // Empty by default; override it for a control created with an owner-draw style.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, "BUTTON", caption, style | WS_CHILD, rect, parent, id);
    }
    // Returns the BST_ state bits, such as checked, pushed and focus, combined in one value.
    UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
    // Only the pushed look changes; no click notification is sent.
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
    // 0 unchecked, 1 checked, 2 indeterminate (BST_ values).
    int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
    // The button type lives in the low byte of the window style; style bits above that byte are
    // dropped here.
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xff; }
    // A nonzero redraw in lParam repaints the button at once.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // BM_SETIMAGE returns the image of that type the button held before.
    HICON SetIcon(HICON icon) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon); }
    HICON GetIcon() const { return (HICON)SendMessage(BM_GETIMAGE, IMAGE_ICON); }
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
    HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(BM_GETIMAGE, IMAGE_BITMAP); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, "EDIT", nullptr, style | WS_CHILD, rect, parent, id);
    }
    // Start comes back in the low word and end in the high word, so positions above 65535 are cut;
    // the two-int overload gets full values.
    DWORD GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
    void GetSel(int& start, int& end) const { SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end); }
    // Unless noScroll is set, EM_SCROLLCARET follows so the caret is brought into view; SetSel(0,
    // -1) selects all text.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        SendMessage(EM_SETSEL, (WPARAM)start, end);
        if (!noScroll) SendMessage(EM_SCROLLCARET);
    }
    void ReplaceSel(const char* text, BOOL canUndo = FALSE)
    {
        // A nonzero canUndo in wParam lets Undo revert the replacement.
        SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text);
    }
    // EM_LIMITTEXT with 0 sets the control's largest allowed limit rather than zero characters.
    void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, (WPARAM)max); }
    void SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
    UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
    int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
    // -1 means the line holding the caret.
    int LineIndex(int line = -1) const { return (int)SendMessage(EM_LINEINDEX, (WPARAM)line); }
    // The control reads the argument as a character index and returns the length of the line
    // containing it.
    int LineLength(int charIndex = -1) const { return (int)SendMessage(EM_LINELENGTH, (WPARAM)charIndex); }
    int LineFromChar(int charIndex = -1) const
    {
        return (int)SendMessage(EM_LINEFROMCHAR, (WPARAM)charIndex);
    }
    // EM_LINESCROLL takes the horizontal count in wParam and the vertical count in lParam, so the
    // two arguments are swapped when sent.
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, (WPARAM)chars, lines); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
    // The BYTE cast keeps characters above 127 from sign-extending into WPARAM; 0 turns the
    // masking off.
    void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, (BYTE)ch); }
    void SetMargins(UINT left, UINT right)
    {
        // Both margins are always set: left goes in the low word and right in the high word, so
        // each is cut to 16 bits.
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
    }
    BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    // WM_CLEAR deletes the selection without putting it on the clipboard.
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    // SB_CTL makes these calls address the scroll bar control itself, not scroll bars built into a
    // window.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position.
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
    }
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, "COMBOBOX", nullptr, style | WS_CHILD, rect, parent, id);
    }
    int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
    int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
    int SetCurSel(int index) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)index); }
    // In a CBS_SORT box the string goes to its sorted place and the returned index is that place;
    // InsertString never sorts, and index -1 appends.
    int AddString(const char* text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(int index, const char* text)
    {
        return (int)SendMessage(CB_INSERTSTRING, (WPARAM)index, (LPARAM)text);
    }
    // Returns the number of items left, or CB_ERR.
    int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // Length excludes the terminator; CB_ERR for a bad index.
    int GetLBTextLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)index); }
    void GetLBText(int index, CString& text) const;
    // Case-insensitive prefix match, searching after startAfter and wrapping round; -1 searches
    // the whole list. FindStringExact needs the whole string to match.
    int FindString(int startAfter, const char* text) const
    {
        return (int)SendMessage(CB_FINDSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int FindStringExact(int startAfter, const char* text) const
    {
        return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)text);
    }
    // Selects the first prefix match and returns its index; with no match the selection stays and
    // CB_ERR is returned.
    int SelectString(int startAfter, const char* text)
    {
        return (int)SendMessage(CB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return (int)SendMessage(CB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    // Index -1 gives the height of the selection field.
    int GetItemHeight(int index) const { return (int)SendMessage(CB_GETITEMHEIGHT, (WPARAM)index); }
    int SetItemHeight(int index, UINT height)
    {
        return (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)index, height);
    }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
    BOOL LimitText(int max) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)max); }
    // start goes in the low word and end in the high word of lParam; wParam is unused.
    BOOL SetEditSel(int start, int end) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELONG(start, end)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        // Uses the ANSI header class and messages, so HDITEMA text fields are char buffers.
        return CWnd::CreateEx(0, WC_HEADERA, nullptr, style | WS_CHILD, rect, parent, id);
    }
    int GetItemCount() const { return (int)SendMessage(HDM_GETITEMCOUNT); }
    // The caller sets item->mask to pick the fields read; for text, pszText and cchTextMax must
    // describe a buffer.
    BOOL GetItem(int index, HDITEMA* item) const
    {
        return (BOOL)SendMessage(HDM_GETITEMA, (WPARAM)index, (LPARAM)item);
    }
    BOOL SetItem(int index, HDITEMA* item)
    {
        return (BOOL)SendMessage(HDM_SETITEMA, (WPARAM)index, (LPARAM)item);
    }
    // Returns the new item's index or -1; an index past the end appends.
    int InsertItem(int index, HDITEMA* item)
    {
        return (int)SendMessage(HDM_INSERTITEMA, (WPARAM)index, (LPARAM)item);
    }
    BOOL DeleteItem(int index) { return (BOOL)SendMessage(HDM_DELETEITEM, (WPARAM)index); }
    BOOL GetItemRect(int index, LPRECT r) const
    {
        return (BOOL)SendMessage(HDM_GETITEMRECT, (WPARAM)index, (LPARAM)r);
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, WC_LISTVIEWA, nullptr, style | WS_CHILD, rect, parent, id);
    }
    // columns
    int InsertColumn(int col, const LVCOLUMNA* column)
    {
        // Returns the new column's index or -1.
        return (int)SendMessage(LVM_INSERTCOLUMNA, (WPARAM)col, (LPARAM)column);
    }
    int InsertColumn(int col, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int col) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)col); }
    BOOL GetColumn(int col, LVCOLUMNA* column) const
    {
        return (BOOL)SendMessage(LVM_GETCOLUMNA, (WPARAM)col, (LPARAM)column);
    }
    BOOL SetColumn(int col, const LVCOLUMNA* column)
    {
        return (BOOL)SendMessage(LVM_SETCOLUMNA, (WPARAM)col, (LPARAM)column);
    }
    int GetColumnWidth(int col) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, (WPARAM)col); }
    BOOL SetColumnWidth(int col, int width)
    {
        // The width travels in the low word of lParam only.
        return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)col, MAKELPARAM(width, 0));
    }
    CHeaderCtrl* GetHeaderCtrl() const;
    // items
    int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
    // The position comes from item->iItem; wParam is unused.
    int InsertItem(const LVITEMA* item) { return (int)SendMessage(LVM_INSERTITEMA, 0, (LPARAM)item); }
    int InsertItem(int index, const char* text);
    int InsertItem(int index, const char* text, int image);
    int InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image,
                   LPARAM data);
    // The caller fills iItem, iSubItem and mask, plus a text buffer when LVIF_TEXT is asked for.
    BOOL GetItem(LVITEMA* item) const { return (BOOL)SendMessage(LVM_GETITEMA, 0, (LPARAM)item); }
    BOOL SetItem(const LVITEMA* item) { return (BOOL)SendMessage(LVM_SETITEMA, 0, (LPARAM)item); }
    BOOL SetItemText(int index, int subItem, const char* text);
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, char* buffer, int size) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const
    {
        // Only the bits in mask are returned, for example LVIS_SELECTED.
        return (UINT)SendMessage(LVM_GETITEMSTATE, (WPARAM)index, mask);
    }
    BOOL DeleteItem(int index) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)index); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
    // With start -1 the search begins at the first item; otherwise it begins after start.
    int FindItem(LVFINDINFOA* find, int start = -1) const
    {
        return (int)SendMessage(LVM_FINDITEMA, (WPARAM)start, (LPARAM)find);
    }
    int GetNextItem(int index, int flags) const
    {
        // Index -1 starts from the first item; flags such as LVNI_SELECTED choose which item
        // counts as next.
        return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)index, MAKELPARAM(flags, 0));
    }
    UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const { return (int)SendMessage(LVM_GETSELECTIONMARK); }
    // The index goes in lParam; the previous mark is returned.
    int SetSelectionMark(int index) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, index); }
    BOOL EnsureVisible(int index, BOOL partialOk)
    {
        // A nonzero partialOk in lParam accepts an item that is only partly visible.
        return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)index, partialOk);
    }
    int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
    int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
    BOOL GetItemRect(int index, LPRECT r, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int code, LPRECT r) const;
    // Returns the item index or -1 and fills the hit flags in info.
    int HitTest(LVHITTESTINFO* info) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)info); }
    int HitTest(POINT p, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)info); }
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
    {
        // LVM_SORTITEMS takes the caller's value in wParam and the compare function in lParam;
        // each comparison receives two items' data values plus that value.
        return (BOOL)SendMessage(LVM_SORTITEMS, (WPARAM)data, (LPARAM)compare);
    }
    BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, (WPARAM)first, last); }
    // cx goes in wParam and cy in lParam.
    BOOL Scroll(CSize size) { return (BOOL)SendMessage(LVM_SCROLL, (WPARAM)size.cx, size.cy); }
    // look
    DWORD SetExtendedStyle(DWORD style)
    {
        // wParam 0 means no mask, so the whole extended style set is replaced; to change one flag,
        // combine it with GetExtendedStyle first. The old set is returned.
        return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)style);
    }
    DWORD GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const
    {
        // which picks the list, such as LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE.
        return CImageList::FromHandle((HIMAGELIST)SendMessage(LVM_GETIMAGELIST, (WPARAM)which));
    }
    BOOL SetBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, (LPARAM)c); }
    COLORREF GetBkColor() const { return (COLORREF)SendMessage(LVM_GETBKCOLOR); }
    BOOL SetTextColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, (LPARAM)c); }
    COLORREF GetTextColor() const { return (COLORREF)SendMessage(LVM_GETTEXTCOLOR); }
    BOOL SetTextBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, (LPARAM)c); }
    COLORREF GetTextBkColor() const { return (COLORREF)SendMessage(LVM_GETTEXTBKCOLOR); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // The default LPSTR_TEXTCALLBACKA text makes the tooltip ask its owner for the text through
    // TTN_GETDISPINFO each time it is shown.
    BOOL AddTool(CWnd* wnd, const char* text = LPSTR_TEXTCALLBACKA, LPCRECT rect = nullptr,
                 UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId = 0);
    // Mouse messages for tool windows must be passed on here, or the tooltip never learns the
    // pointer is hovering.
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    void Activate(BOOL on) { SendMessage(TTM_ACTIVATE, on); }
    // TTDT_AUTOMATIC sets the initial, pop-up and reshow delays all from this one value.
    void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, (LPARAM)delay); }
    // The delay travels in the low word, so only 16 bits reach the control.
    void SetDelayTime(DWORD which, int delay) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(delay, 0)); }
    // Returns the previous width; -1 allows tips of any width.
    int SetMaxTipWidth(int width) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
    // The colour goes in wParam; lParam is unused.
    void SetTipBkColor(COLORREF c) { SendMessage(TTM_SETTIPBKCOLOR, (WPARAM)c); }
    void SetTipTextColor(COLORREF c) { SendMessage(TTM_SETTIPTEXTCOLOR, (WPARAM)c); }
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
    void Pop() { SendMessage(TTM_POP); }

private:
    void FillToolInfo(TOOLINFOA& ti, CWnd* wnd, UINT_PTR toolId) const;
};

// Loads the rich-edit library that provides the "RICHEDIT" window class (once per process).
BOOL AfxInitRichEdit();

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(long start, long end)
    {
        // CHARRANGE holds longs, so positions are not cut to 16 bits; {0, -1} selects everything.
        CHARRANGE cr = {start, end};
        SendMessage(EM_EXSETSEL, 0, (LPARAM)&cr);
    }
    void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, (LPARAM)&cr); }
    void GetSel(long& start, long& end) const
    {
        // Zeroed first, so a failed request reports 0 and 0.
        CHARRANGE cr = {0, 0};
        SendMessage(EM_EXGETSEL, 0, (LPARAM)&cr);
        start = cr.cpMin;
        end = cr.cpMax;
    }
    void GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, (LPARAM)&cr); }
    void ReplaceSel(const char* text, BOOL canUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text);
    }
    CString GetSelText() const;
    long GetTextLength() const { return (long)SendMessage(WM_GETTEXTLENGTH); }
    // Characters first..last (last -1: to the end) as GBK text; returns the character count.
    long GetTextRange(long first, long last, CString& text) const;
    BOOL SetSelectionCharFormat(CHARFORMATA& cf)
    {
        // cbSize is filled in here, so callers need not; its value tells the control which
        // structure version it got, and only the CHARFORMAT2A overload reaches the extended
        // fields. dwMask picks which attributes apply.
        cf.cbSize = sizeof cf;
        return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    }
    BOOL SetSelectionCharFormat(CHARFORMAT2A& cf)
    {
        cf.cbSize = sizeof cf;
        return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    }
    DWORD GetSelectionCharFormat(CHARFORMATA& cf) const
    {
        cf.cbSize = sizeof cf;
        // The return value is a mask of the attributes that are the same across the whole
        // selection.
        return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    }
    DWORD GetSelectionCharFormat(CHARFORMAT2A& cf) const
    {
        cf.cbSize = sizeof cf;
        return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    }
    BOOL SetDefaultCharFormat(CHARFORMATA& cf)
    {
        cf.cbSize = sizeof cf;
        // SCF_DEFAULT changes the format of newly typed text instead of the selection.
        return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
    }
    BOOL SetDefaultCharFormat(CHARFORMAT2A& cf)
    {
        cf.cbSize = sizeof cf;
        return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
    }
    DWORD GetDefaultCharFormat(CHARFORMATA& cf) const
    {
        cf.cbSize = sizeof cf;
        return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
    }
    BOOL SetParaFormat(PARAFORMAT& pf)
    {
        pf.cbSize = sizeof pf;
        // Applies to the paragraphs touching the selection; pf.dwMask picks the fields used.
        return (BOOL)SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&pf);
    }
    DWORD GetParaFormat(PARAFORMAT& pf) const
    {
        pf.cbSize = sizeof pf;
        return (DWORD)SendMessage(EM_GETPARAFORMAT, 0, (LPARAM)&pf);
    }
    // ENM_ flags choose which EN_ notifications reach the parent; the previous mask is returned.
    DWORD SetEventMask(DWORD mask) { return (DWORD)SendMessage(EM_SETEVENTMASK, 0, (LPARAM)mask); }
    DWORD GetEventMask() const { return (DWORD)SendMessage(EM_GETEVENTMASK); }
    COLORREF SetBackgroundColor(BOOL useSystem, COLORREF c)
    {
        // A nonzero useSystem uses the system window colour and ignores c; the previous colour is
        // returned.
        return (COLORREF)SendMessage(EM_SETBKGNDCOLOR, useSystem, (LPARAM)c);
    }
    // EM_EXLIMITTEXT takes a long in lParam; 0 restores the control's default limit.
    void LimitText(long max = 0) { SendMessage(EM_EXLIMITTEXT, 0, max); }
    long GetLimitText() const { return (long)SendMessage(EM_GETLIMITTEXT); }
    int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
    int LineIndex(int line = -1) const { return (int)SendMessage(EM_LINEINDEX, (WPARAM)line); }
    int LineLength(int line = -1) const { return (int)SendMessage(EM_LINELENGTH, (WPARAM)line); }
    // The EX message takes the index in lParam, so offsets past 65535 work.
    long LineFromChar(long index) const { return (long)SendMessage(EM_EXLINEFROMCHAR, 0, index); }
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, (WPARAM)chars, lines); }
    int GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
    // operation is ECOOP_SET, ECOOP_OR, ECOOP_AND or ECOOP_XOR and says how flags combine with the
    // current options.
    void SetOptions(WORD operation, DWORD flags) { SendMessage(EM_SETOPTIONS, operation, (LPARAM)flags); }
    UINT GetOptions() const { return (UINT)SendMessage(EM_GETOPTIONS); }
    long StreamIn(int format, EDITSTREAM& es)
    {
        // The caller fills es with a callback and a cookie, and the control pulls data through
        // that callback; format is SF_TEXT or SF_RTF, plus optional flags.
        return (long)SendMessage(EM_STREAMIN, (WPARAM)format, (LPARAM)&es);
    }
    long StreamOut(int format, EDITSTREAM& es)
    {
        return (long)SendMessage(EM_STREAMOUT, (WPARAM)format, (LPARAM)&es);
    }
    void HideSelection(BOOL hide, BOOL permanent) { SendMessage(EM_HIDESELECTION, hide, permanent); }
    IRichEditOle* GetIRichEditOle() const;
    BOOL SetOLECallback(IRichEditOleCallback* callback)
    {
        return (BOOL)SendMessage(EM_SETOLECALLBACK, 0, (LPARAM)callback);
    }
    CPoint PosFromChar(UINT index) const;
    int CharFromPos(CPoint p) const
    {
        POINTL pl = {p.x, p.y};
        // Rich edit expects a pointer to POINTL in lParam rather than packed coordinates; the
        // result is the nearest character index.
        return (int)SendMessage(EM_CHARFROMPOS, 0, (LPARAM)&pl);
    }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    void RequestResize() { SendMessage(EM_REQUESTRESIZE); }
    // EM_AUTOURLDETECT returns zero on success, so the negation reports TRUE on success.
    BOOL SetAutoURLDetect(BOOL on = TRUE) { return !SendMessage(EM_AUTOURLDETECT, on); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
};

// Shows the wait cursor while it lives.
class CWaitCursor {
public:
    // SetCursor returns the cursor that was showing before, and that cursor is kept for the
    // destructor.
    CWaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_previous); }
    // Re-applies the wait cursor without touching m_previous, so the destructor still brings back
    // the original cursor.
    void Restore() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

private:
    HCURSOR m_previous;
};

// The OLE failure a caller of an OLE interface may throw and must catch itself.
class COleException {
public:
    explicit COleException(SCODE sc) : m_sc(sc) {}
    // The failing status code, kept for the handler that catches the exception.
    SCODE m_sc;
};
// Never returns; it always leaves by an exception.
[[noreturn]] void AfxThrowOleException(SCODE sc);

// A system-colour bitmap resource: the 16 standard colours of a 4-bit DIB replaced by the button colours.
HBITMAP AfxLoadSysColorBitmap(HINSTANCE instance, HRSRC resource, BOOL mono = FALSE);
