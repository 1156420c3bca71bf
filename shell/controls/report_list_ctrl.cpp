/*
 * Wraps a report list whose columns are built from the bar-separated spec text, three fields per
 * column: title, width and format number. SetColumns and FindColumn both split spec_ again on
 * every call through SplitSpec, so they agree only while the columns on screen came from the
 * current spec. The header is subclassed into header_ either when an existing window is subclassed
 * or when the list creates its own. OnNotify refuses column resizing for columns flagged in
 * fixed_.
 */
#include "shell/controls/report_list_ctrl.h"

#include <cstdlib>
#include <vector>

#include "net/client_text.h"

IMPLEMENT_DYNAMIC(CReportListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CReportListCtrl, CListCtrl)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// The column format text cut at its bars; the fields point into text.
int SplitSpec(const CString& spec, std::vector<char>& text, std::vector<char*>& fields) {
    text.assign(spec.GetString(), spec.GetString() + spec.GetLength());
    // The added zero ends the last field, since the copied CString characters carry no terminator.
    text.push_back(0);
    // fields is sized to its full capacity before the split, so fields.data() has room for
    // kColumnSpecFields pointers.
    fields.assign(kColumnSpecFields, nullptr);
    return SplitByBar(text.data(), fields.data(), kColumnSpecFields, nullptr);
}

}  // namespace

CReportListCtrl::CReportListCtrl() = default;
CReportListCtrl::~CReportListCtrl() = default;

void CReportListCtrl::PreSubclassWindow() {
    // The list's own header is made with the list: control id 0.
    if (HWND header = ::GetDlgItem(m_hWnd, 0)) header_.SubclassWindow(header);
    CListCtrl::PreSubclassWindow();
}

int CReportListCtrl::OnCreate(LPCREATESTRUCT) {
    if (Default() == -1) return -1;
    // A list made through Create has no header until Default has run, so the header is subclassed
    // here when PreSubclassWindow found none.
    if (!header_.m_hWnd)
        if (HWND header = (HWND)SendMessage(LVM_GETHEADER)) header_.SubclassWindow(header);
    return 0;
}

void CReportListCtrl::SetColumns() {
    // Old columns go first so that the spec's columns start at index 0.
    DeleteAllColumns();
    std::vector<char> text;
    std::vector<char*> fields;
    int n = SplitSpec(spec_, text, fields);
    // Integer division drops an incomplete last triple, so seven fields give two columns.
    InsertColumnsFmt(n / 3, fields.data());
}

int CReportListCtrl::FindColumn(const char* title) const {
    if (!title) return -1;
    std::vector<char> text;
    std::vector<char*> fields;
    int n = SplitSpec(spec_, text, fields);
    // i + 2 < n admits only complete triples, and only the first field of each, the title, is
    // compared, without regard to case. The index returned is the triple's number, so field 3
    // gives column 1.
    for (int i = 0; i + 2 < n; i += 3)
        if (_stricmp(fields[size_t(i)], title) == 0) return i / 3;
    return -1;
}

void CReportListCtrl::InsertColumnsFmt(int count, const char* const* triples) {
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA c = {};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        c.pszText = const_cast<char*>(triples[3 * i]);
        // atoi gives 0 for text that is not a number, so a bad width makes a zero-width column and
        // a bad format a left-aligned one.
        c.cx = std::atoi(triples[3 * i + 1]);
        c.fmt = std::atoi(triples[3 * i + 2]);
        c.iSubItem = i;
        InsertColumn(i, &c);
    }
}

void CReportListCtrl::InsertColumns(int count, const char* const* pairs) {
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA c = {};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        c.pszText = const_cast<char*>(pairs[2 * i]);
        c.cx = std::atoi(pairs[2 * i + 1]);
        c.fmt = LVCFMT_LEFT;
        c.iSubItem = i;
        InsertColumn(i, &c);
    }
}

void CReportListCtrl::DeleteAllColumns() {
    HWND header = (HWND)SendMessage(LVM_GETHEADER);
    // The column count is the header's item count; without a header nothing is deleted.
    int n = header ? int(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    // Column 0 is deleted n times because each deletion moves the remaining columns down by one.
    for (int i = 0; i < n; ++i) DeleteColumn(0);
}

int CReportListCtrl::ClearSelection() {
    int n = GetItemCount();
    for (int i = 0; i < n; ++i) SetItemState(i, 0, LVIS_SELECTED);
    // Returns the number of rows, not the number that were selected.
    return n;
}

int CReportListCtrl::FindItemByData(DWORD_PTR value) const {
    int n = GetItemCount();
    for (int i = 0; i < n; ++i)
        if (GetItemData(i) == value) return i;
    return -1;
}

bool CReportListCtrl::IsColumnFixed(int column) const {
    // Only a stored 1 counts as fixed; out-of-range columns, including -1, read as not fixed.
    return column >= 0 && column < kFixedColumnFlags && fixed_[column] == 1;
}

bool CReportListCtrl::SetColumnFixed(int column, bool fixed) {
    if (column < 0 || column >= kFixedColumnFlags) return false;
    fixed_[column] = fixed ? 1 : 0;
    return true;
}

BOOL CReportListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // HDN_BEGINTRACK arrives in either character set; NMHEADERA and NMHEADERW share their layout
    // up to iItem, so the A form is read for both.
    if (nm && (nm->code == HDN_BEGINTRACKA || nm->code == HDN_BEGINTRACKW) &&
        IsColumnFixed(reinterpret_cast<NMHEADERA*>(lParam)->iItem)) {
        *result = 1;
        // A nonzero result to HDN_BEGINTRACK stops the drag before it starts, so a fixed column
        // keeps its width.
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}
