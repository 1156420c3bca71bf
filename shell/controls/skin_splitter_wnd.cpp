/*
 * Gives the class library's splitter narrow bars and skin drawing. SkinLayoutRowCol replaces the
 * base layout pass: each pane gets its ideal size in order, with a gap after it, and the rest goes
 * to the last pane. PanePlacement grows nested or client-edged panes over the border and reports
 * only panes that are out of place. OnDrawSplitter draws borders and bars according to drawStyle_,
 * tiling the bar bitmaps with TileBitmap.
 */
#include "shell/controls/skin_splitter_wnd.h"

#include <algorithm>

void SkinLayoutRowCol(CSplitterWnd::CRowColInfo* info, int count, int size, int gap) {
    int left = std::max(size, 0);
    for (int i = 0; i < count; ++i) {
        CSplitterWnd::CRowColInfo& rc = info[i];
        bool last = i == count - 1;
        // The last pane asks for all that is left; other panes ask for their ideal size, or for
        // nothing when the ideal is below the minimum.
        int want = last ? left : (rc.nIdealSize < rc.nMinSize ? 0 : std::max(rc.nIdealSize, 0));
        if (left == 0) {
            rc.nCurSize = 0;
            continue;
        }
        // A remainder narrower than this pane's minimum goes to the previous pane, plus 2 pixels,
        // and this pane and all later panes get 0.
        if (left < rc.nMinSize && i > 0) {
            rc.nCurSize = 0;
            info[i - 1].nCurSize += left + 2;
            left = 0;
            continue;
        }
        if (want == 0) {
            rc.nCurSize = 0;
        } else if (want > left) {
            rc.nCurSize = left;
            left = 0;
        } else {
            rc.nCurSize = want;
            left -= want;
        }
        if (last) break;
        // With gap 5 and a first pane of ideal 100, a total of 300 gives 100, a 5-pixel bar and
        // 195 for the last pane. A total of 103 leaves 3 pixels, too few for a bar, so the first
        // pane takes them and then loses gap - 2, ending at 100, and the last pane gets 0.
        if (left > gap) {
            left -= gap;
        } else {
            rc.nCurSize += left;
            if (rc.nCurSize > gap - 2) rc.nCurSize -= gap - 2;
            left = 0;
        }
    }
}

void TileBitmap(HDC dc, const RECT& rect, HBITMAP bitmap) {
    BITMAP info = {};
    if (!dc || !bitmap || !::GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0)
        return;
    HDC source = ::CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ old = ::SelectObject(source, bitmap);
    const int w = info.bmWidth, h = info.bmHeight;
    for (int y = rect.top; y < rect.bottom;) {
        // The double modulo keeps the source offset in range for negative coordinates: y = -3 with
        // a 10-row bitmap gives row 7.
        int sy = ((y % h) + h) % h;
        // Each band stops at the bitmap's bottom edge or the rectangle's, so one BitBlt never
        // reads past the bitmap.
        int rows = std::min(h - sy, int(rect.bottom - y));
        for (int x = rect.left; x < rect.right;) {
            int sx = ((x % w) + w) % w;
            int cols = std::min(w - sx, int(rect.right - x));
            ::BitBlt(dc, x, y, cols, rows, source, sx, sy, SRCCOPY);
            x += cols;
        }
        y += rows;
    }
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

IMPLEMENT_DYNAMIC(CSkinSplitterWnd, CSplitterWnd)

CSkinSplitterWnd::CSkinSplitterWnd() : barColor_(::GetSysColor(COLOR_BTNSHADOW)) {
    // These base-class fields set the narrow geometry that the layout pass and the drawing use;
    // border sharing is turned off.
    m_cxSplitter = m_cySplitter = kSkinSplitterBar;
    m_cxSplitterGap = m_cySplitterGap = kSkinSplitterGap;
    m_cxBorder = m_cyBorder = kSkinSplitterBorder;
    m_cxBorderShare = m_cyBorderShare = 0;
}

CSkinSplitterWnd::~CSkinSplitterWnd() = default;

void CSkinSplitterWnd::SetBarBitmaps(HBITMAP vertical, HBITMAP horizontal) {
    vertical_ = vertical;
    horizontal_ = horizontal;
}

void CSkinSplitterWnd::LayoutRowsAndColumns(const CRect& inside) {
    // Columns are laid over the inside width and rows over its height, each with its own gap.
    SkinLayoutRowCol(m_pColInfo.data(), m_nCols, inside.Width(), m_cxSplitterGap);
    SkinLayoutRowCol(m_pRowInfo.data(), m_nRows, inside.Height(), m_cySplitterGap);
}

bool CSkinSplitterWnd::PanePlacement(int row, int col, HWND pane, CRect& rect) const {
    rect = PaneRect(row, col);
    CWnd* wnd = CWnd::FromHandlePermanent(pane);
    bool nested = wnd && wnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd));
    // Growing the rectangle by one pixel on each side lets such panes cover the one-pixel border.
    if (nested || (::GetWindowLongPtrA(pane, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) rect.InflateRect(1, 1);
    CRect now;
    ::GetWindowRect(pane, &now);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
    // The pane's screen rectangle is mapped into this window's client coordinates; true means the
    // pane must be moved.
    return now != rect;
}

void CSkinSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
    // Styles outside 0 to 4 draw nothing at all, not even the base class's drawing.
    if (drawStyle_ < 0 || drawStyle_ > kSkinSplitterLastStyle) return;
    // Borders are drawn only here, never by the base class; styles 2 and 3 leave them undrawn.
    if (type == splitBorder && dc) {
        CRect r = rect;
        switch (drawStyle_) {
            case 0:
                dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
                break;
            case 1:
                dc->Draw3dRect(&r, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT));
                break;
            case 4:
                dc->Draw3dRect(&r, barColor_, barColor_);
                break;
            default:
                break;
        }
        return;
    }
    // The base class draws first, so the style's fill or bitmaps lie on top of its drawing.
    CSplitterWnd::OnDrawSplitter(dc, type, rect);
    if (!dc || type != splitBar) return;
    if (drawStyle_ == 1 || drawStyle_ == 4) {
        dc->FillSolidRect(&rect, barColor_);
    } else if (drawStyle_ == 2 || drawStyle_ == 3) {
        // A bar wider than it is tall is a horizontal bar and takes the horizontal bitmap.
        TileBitmap(dc->m_hDC, rect, rect.Width() > rect.Height() ? horizontal_ : vertical_);
        if (drawStyle_ == 3 && corner_) {
            BITMAP info = {};
            // The corner bitmap is copied at its own size to the bar's top-left corner.
            if (::GetObjectA(corner_, sizeof info, &info)) {
                HDC source = ::CreateCompatibleDC(dc->m_hDC);
                HGDIOBJ old = ::SelectObject(source, corner_);
                ::BitBlt(dc->m_hDC, rect.left, rect.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
                ::SelectObject(source, old);
                ::DeleteDC(source);
            }
        }
    }
}
