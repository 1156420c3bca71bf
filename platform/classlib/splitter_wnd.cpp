/*
 * Lays out a fixed grid of child panes inside a border, with draggable bars between them, and
 * paints those bars. CreateStatic must run first: it sizes the per-row and per-column records and
 * creates the window, and CreateView then makes each pane as a child whose control ID encodes its
 * cell. RecalcLayout turns ideal sizes into current sizes with LayoutRowCol, moves each existing
 * pane to its PaneRect and invalidates the bars, which OnPaint draws through OnDrawSplitter. A
 * drag starts in OnLButtonDown, rewrites ideal sizes in OnMouseMove and ends on button up, cancel
 * mode or loss of capture.
 */
#include "platform/classlib/splitter_wnd.h"
#include "platform/classlib/afx_core.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {
const int kDefaultGap = 7;
const int kDefaultBorder = 2;
}  // namespace

// Rows and columns stay zero until CreateStatic, so RecalcLayout and the drawing loops do nothing
// before then.
CSplitterWnd::CSplitterWnd()
    : m_cxSplitter(kDefaultGap),
      m_cySplitter(kDefaultGap),
      m_cxBorderShare(0),
      m_cyBorderShare(0),
      m_cxSplitterGap(kDefaultGap),
      m_cySplitterGap(kDefaultGap),
      m_cxBorder(kDefaultBorder),
      m_cyBorder(kDefaultBorder),
      m_nRows(0),
      m_nCols(0),
      m_bHasHScroll(FALSE),
      m_bHasVScroll(FALSE),
      m_bTracking(FALSE),
      m_htTrack(kHitNone),
      m_ptTrackOffset(0, 0)
{
}

CSplitterWnd::~CSplitterWnd() {}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    // A second call on a created splitter fails and never resets the grid.
    if (m_hWnd || !parent || !parent->m_hWnd) return FALSE;
    // Counts are capped at 16 because IdFromRowCol packs a row and column in steps of 16.
    if (rows < 1 || rows > kMaxRows || cols < 1 || cols > kMaxCols) return FALSE;
    m_nRows = rows;
    m_nCols = cols;
    CRowColInfo zero = {0, 0, 0};
    // Every record starts at zero, so until ideals are set each pane but the last gets nothing and
    // the last takes the whole width or height.
    m_pRowInfo.assign((size_t)rows, zero);
    m_pColInfo.assign((size_t)cols, zero);
    const char* cls =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    // The window starts at zero size, so panes are placed when a WM_SIZE reaches OnSize;
    // WS_CLIPCHILDREN keeps bar and border painting off the panes.
    return CreateEx(0, cls, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->m_hWnd,
                    (HMENU)(UINT_PTR)id, nullptr);
}

int CSplitterWnd::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE sizeInit,
                              CCreateContext* context)
{
    if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !viewClass) return FALSE;
    if (::GetDlgItem(m_hWnd, IdFromRowCol(row, col))) return FALSE;  // the pane exists already
    CObject* object = viewClass->CreateObject();
    // The record's creator must yield a CWnd; a null result or another kind of object fails here.
    CWnd* pane = dynamic_cast<CWnd*>(object);
    if (!pane) {
        delete object;
        AfxTrace("classlib: the pane class cannot be created\n");
        return FALSE;
    }
    m_pColInfo[(size_t)col].nIdealSize = sizeInit.cx;
    m_pRowInfo[(size_t)row].nIdealSize = sizeInit.cy;
    // Panes of a CView kind are left undeleted when Create fails below; any other pane is deleted
    // here.
    bool selfDeleting = pane->IsKindOf(RUNTIME_CLASS(CView));
    CRect r(0, 0, sizeInit.cx, sizeInit.cy);
    // The child ID encodes the grid cell, which GetPane, IsChildPane and RecalcLayout use to find
    // the pane again; the initial rectangle is replaced by the next layout.
    if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, (UINT)IdFromRowCol(row, col),
                      context)) {
        if (!selfDeleting) delete pane;
        return FALSE;
    }
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    // Layout is skipped while the splitter has no client area, as before its first WM_SIZE.
    if (!client.IsRectEmpty()) RecalcLayout();
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cur, int& min) const
{
    cur = min = 0;
    if (row < 0 || row >= m_nRows) return;
    cur = m_pRowInfo[(size_t)row].nCurSize;
    min = m_pRowInfo[(size_t)row].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min)
{
    if (row < 0 || row >= m_nRows) return;
    m_pRowInfo[(size_t)row].nIdealSize = ideal;
    m_pRowInfo[(size_t)row].nMinSize = min;
}

void CSplitterWnd::GetColumnInfo(int col, int& cur, int& min) const
{
    cur = min = 0;
    if (col < 0 || col >= m_nCols) return;
    cur = m_pColInfo[(size_t)col].nCurSize;
    min = m_pColInfo[(size_t)col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min)
{
    if (col < 0 || col >= m_nCols) return;
    m_pColInfo[(size_t)col].nIdealSize = ideal;
    m_pColInfo[(size_t)col].nMinSize = min;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
    HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return h ? CWnd::FromHandle(h) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col)
{
    if (!wnd || !wnd->m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd) return FALSE;
    // Inverts IdFromRowCol: an offset of 18 gives row 1, column 2; IDs below the first pane ID or
    // beyond the grid are rejected.
    int id = ::GetDlgCtrlID(wnd->m_hWnd) - (int)AFX_IDW_PANE_FIRST;
    int r = id / 16, c = id % 16;
    if (id < 0 || r >= m_nRows || c >= m_nCols) return FALSE;
    if (row) *row = r;
    if (col) *col = c;
    return TRUE;
}

// ---- layout

void CSplitterWnd::LayoutRowCol(CRowColInfo* info, int count, int size, int gap)
{
    // Gives panes their sizes front to back from the pixels left. With size 300, gap 7, ideals of
    // 100 and three panes, the first gets 100 (193 left after its bar), the second 100 (86 left)
    // and the last the remaining 86.
    int left = std::max(size, 0);
    for (int i = 0; i < count; ++i) {
        CRowColInfo& rc = info[i];
        bool last = i == count - 1;
        // A pane whose ideal is below its least size wants nothing yet still leaves room for its
        // bar; the last pane always wants all that is left.
        int want = last ? left : (rc.nIdealSize < rc.nMinSize ? 0 : std::max(rc.nIdealSize, 0));
        if (left <= 0) {
            rc.nCurSize = 0;
            continue;
        }
        // With 20 pixels left and a least size of 30 for a middle pane, the previous pane grows by
        // 20, this one gets 0 and every later pane gets 0.
        if (!last && left < rc.nMinSize && i > 0) {
            // too little room for this pane: the one before takes it
            info[i - 1].nCurSize += left;
            rc.nCurSize = 0;
            left = 0;
            continue;
        }
        rc.nCurSize = std::min(want, left);
        left -= rc.nCurSize;
        // With size 105 and ideals of 100, the first pane takes 100 and the 5 left cannot hold a
        // 7-pixel bar, so it takes all 105.
        if (!last) {
            if (left > gap) {
                left -= gap;
            } else {
                rc.nCurSize += left;  // no room for the bar and another pane
                left = 0;
            }
        }
    }
}

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
    ::GetClientRect(m_hWnd, &rect);
    // A client smaller than two borders collapses to an empty rectangle rather than an inverted
    // one.
    rect.DeflateRect(m_cxBorder, m_cyBorder);
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
}

CRect CSplitterWnd::PaneRect(int row, int col) const
{
    CRect inside;
    GetInsideRect(inside);
    int x = inside.left, y = inside.top;
    // Positions sum earlier current sizes plus one gap each: with a 2-pixel border, 7-pixel gaps
    // and columns of 100, column 2 starts at x = 2 + 107 + 107 = 216.
    for (int c = 0; c < col; ++c) x += m_pColInfo[(size_t)c].nCurSize + m_cxSplitterGap;
    for (int r = 0; r < row; ++r) y += m_pRowInfo[(size_t)r].nCurSize + m_cySplitterGap;
    return CRect(x, y, x + m_pColInfo[(size_t)col].nCurSize, y + m_pRowInfo[(size_t)row].nCurSize);
}

CRect CSplitterWnd::ColumnBarRect(int col) const
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    CRect pane = PaneRect(0, col);
    // The bar spans the whole client height, borders included, from the right edge of column col's
    // pane.
    return CRect(pane.right, client.top, pane.right + m_cxSplitterGap, client.bottom);
}

CRect CSplitterWnd::RowBarRect(int row) const
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    CRect pane = PaneRect(row, 0);
    return CRect(client.left, pane.bottom, client.right, pane.bottom + m_cySplitterGap);
}

void CSplitterWnd::LayoutRowsAndColumns(const CRect& inside)
{
    LayoutRowCol(m_pColInfo.data(), m_nCols, inside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo.data(), m_nRows, inside.Height(), m_cySplitterGap);
}

bool CSplitterWnd::PanePlacement(int row, int col, HWND, CRect& rect) const
{
    rect = PaneRect(row, col);
    return true;
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || m_nRows == 0 || m_nCols == 0) return;
    CRect inside;
    GetInsideRect(inside);
    LayoutRowsAndColumns(inside);
    // Moves are batched; if the batch cannot start, or a DeferWindowPos call fails and nulls it,
    // the remaining panes are moved one by one with SetWindowPos.
    HDWP dwp = ::BeginDeferWindowPos(m_nRows * m_nCols);
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
            if (!pane) continue;
            CRect rect;
            if (!PanePlacement(r, c, pane, rect)) continue;
            if (dwp)
                dwp = ::DeferWindowPos(dwp, pane, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                       SWP_NOZORDER | SWP_NOACTIVATE);
            else
                ::SetWindowPos(pane, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (dwp) ::EndDeferWindowPos(dwp);
    // With no DC this only invalidates bar and border rectangles, which OnPaint then redraws.
    DrawAllSplitBars(nullptr);
}

void CSplitterWnd::OnSize(UINT type, int, int)
{
    // A minimized window has an empty client area, which would shrink every pane to zero.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

// ---- drawing

void CSplitterWnd::DrawAllSplitBars(CDC* dc)
{
    if (m_cxBorder > 0 || m_cyBorder > 0) {
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nCols; ++c) {
                CRect rect = PaneRect(r, c);
                rect.InflateRect(m_cxBorder, m_cyBorder);
                OnDrawSplitter(dc, splitBorder, rect);
            }
    }
    // There is one bar fewer than columns or rows; intersections fill the squares where a vertical
    // bar crosses a horizontal one.
    for (int c = 0; c + 1 < m_nCols; ++c) OnDrawSplitter(dc, splitBar, ColumnBarRect(c));
    for (int r = 0; r + 1 < m_nRows; ++r) OnDrawSplitter(dc, splitBar, RowBarRect(r));
    for (int r = 0; r + 1 < m_nRows; ++r)
        for (int c = 0; c + 1 < m_nCols; ++c) {
            CRect col = ColumnBarRect(c), row = RowBarRect(r);
            OnDrawSplitter(dc, splitIntersection, CRect(col.left, row.top, col.right, row.bottom));
        }
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect)
{
    if (!dc) {
        ::InvalidateRect(m_hWnd, &rect, FALSE);
        return;
    }
    if (type == splitBorder) {
        CRect r = rect;
        dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        // The second ring, one pixel inside, needs at least 2 pixels of border each way, as with
        // the default of 2.
        if (m_cxBorder > 1 && m_cyBorder > 1) {
            r.DeflateRect(1, 1);
            dc->Draw3dRect(&r, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
        }
        return;
    }
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    DrawAllSplitBars(&dc);
}

// Returning TRUE skips the background erase, leaving all painting to OnPaint and the panes.
BOOL CSplitterWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- dragging the bars

int CSplitterWnd::HitTest(CPoint pt) const
{
    // Column bars are tested first, so at an intersection the column bar wins; column hits run
    // from 100 to 114 and row hits from 200 to 214.
    for (int c = 0; c + 1 < m_nCols; ++c)
        if (ColumnBarRect(c).PtInRect(pt)) return kHitColumnBar + c;
    for (int r = 0; r + 1 < m_nRows; ++r)
        if (RowBarRect(r).PtInRect(pt)) return kHitRowBar + r;
    return kHitNone;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    if (hit == HTCLIENT && wnd && wnd->m_hWnd == m_hWnd) {
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        // While dragging, the dragged bar decides the cursor, so it stays a sizing arrow when the
        // pointer slips off the bar.
        int ht = m_bTracking ? m_htTrack : HitTest(CPoint(pt.x, pt.y));
        // Row hits are tested first because every row value is also at least kHitColumnBar.
        if (ht >= kHitRowBar) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENS));
            return TRUE;
        }
        if (ht >= kHitColumnBar) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEWE));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hit, message);
}

void CSplitterWnd::StartTracking(int hit)
{
    // Capture sends mouse moves and the button release here even when the pointer leaves the bar.
    m_bTracking = TRUE;
    m_htTrack = hit;
    ::SetCapture(m_hWnd);
}

void CSplitterWnd::StopTracking(BOOL)
{
    if (!m_bTracking) return;
    m_bTracking = FALSE;
    m_htTrack = kHitNone;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt)
{
    if (m_bTracking) return;
    int hit = HitTest(pt);
    if (hit == kHitNone) return;
    CRect bar = hit >= kHitRowBar ? RowBarRect(hit - kHitRowBar) : ColumnBarRect(hit - kHitColumnBar);
    // The press's offset inside the bar keeps the bar under the same spot of the pointer: pressing
    // 3 pixels into a bar keeps its edge 3 pixels behind the pointer.
    m_ptTrackOffset = CPoint(pt.x - bar.left, pt.y - bar.top);
    StartTracking(hit);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt)
{
    if (!m_bTracking) return;
    bool rows = m_htTrack >= kHitRowBar;
    int index = m_htTrack - (rows ? kHitRowBar : kHitColumnBar);
    std::vector<CRowColInfo>& info = rows ? m_pRowInfo : m_pColInfo;
    int count = rows ? m_nRows : m_nCols;
    if (index < 0 || index + 1 >= count) return;
    CRect pane = PaneRect(rows ? index : 0, rows ? 0 : index);
    int start = rows ? pane.top : pane.left;
    int barPos = (rows ? pt.y - m_ptTrackOffset.y : pt.x - m_ptTrackOffset.x);
    // The new size is the distance from the pane's start to the bar's new edge, never below zero:
    // pane at x = 2, pointer at 150 and offset 3 give a bar at 147 and a size of 145.
    int size = std::max(barPos - start, 0);
    int delta = size - info[(size_t)index].nCurSize;
    if (delta == 0) return;
    info[(size_t)index].nIdealSize = size;
    // the pane after the bar gives or takes the difference unless it is the last (which takes the rest)
    if (index + 2 < count) {
        CRowColInfo& next = info[(size_t)index + 1];
        // If column 0 grows from 120 to 145, the next column's ideal drops by 25 from its current
        // size, so later columns stay put while it has room.
        next.nIdealSize = std::max(next.nCurSize - delta, 0);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }
void CSplitterWnd::OnCancelMode() { StopTracking(FALSE); }

void CSplitterWnd::OnCaptureChanged(CWnd* wnd)
{
    // Losing capture to another window, or to none, ends the drag without ReleaseCapture, since
    // capture is already gone.
    if (m_bTracking && (!wnd || wnd->m_hWnd != m_hWnd)) {
        m_bTracking = FALSE;
        m_htTrack = kHitNone;
    }
}
