// CSplitterWnd: a static splitter of up to 16 x 16 panes with bars between
// them. Each row and column has an ideal and a least size; RecalcLayout gives
// every pane but the last of a row/column its ideal size and the last the
// rest. The bars can be dragged with the mouse; all drawing of bars and
// borders goes through OnDrawSplitter, which a derived class may replace.
#pragma once
#include <vector>
#include "platform/classlib/doc_view.h"

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    enum { kMaxRows = 16, kMaxCols = 16 };
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    struct CRowColInfo {
        int nMinSize;    // below this the pane is not shown
        int nIdealSize;  // what the user or the program asked for
        int nCurSize;    // what the last layout gave
    };

    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Creates the pane (row, col) from its run-time class; sizeInit gives the ideal width of the
    // column and the ideal height of the row.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE sizeInit,
                            CCreateContext* context);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    // cur: the size of the last layout; min: the least size
    void GetRowInfo(int row, int& cur, int& min) const;
    void SetRowInfo(int row, int ideal, int min);
    void GetColumnInfo(int col, int& cur, int& min) const;
    void SetColumnInfo(int col, int ideal, int min);
    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* wnd, int* row, int* col);
    int IdFromRowCol(int row, int col) const { return (int)AFX_IDW_PANE_FIRST + row * 16 + col; }

    // ---- overridables
    virtual void RecalcLayout();
    // dc null: only invalidate the rectangle
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
    virtual void StartTracking(int hit);
    virtual void StopTracking(BOOL accept);
    // kHitNone, kHitColumnBar + col (the bar right of column col), kHitRowBar + row (the bar below row)
    enum { kHitNone = 0, kHitColumnBar = 100, kHitRowBar = 200 };
    virtual int HitTest(CPoint pt) const;

protected:
    // The sizes of count panes laid over size pixels with gap pixels after every pane but the last.
    static void LayoutRowCol(CRowColInfo* info, int count, int size, int gap);
    // Layout hooks of RecalcLayout: sizing the rows and columns over the inside rectangle, and
    // where pane (row, col) goes (false: leave it where it is).
    virtual void LayoutRowsAndColumns(const CRect& inside);
    virtual bool PanePlacement(int row, int col, HWND pane, CRect& rect) const;
    void GetInsideRect(CRect& rect) const;
    // The bar after column col (vertical) or row row (horizontal), in client coordinates.
    CRect ColumnBarRect(int col) const;
    CRect RowBarRect(int row) const;
    CRect PaneRect(int row, int col) const;
    void DrawAllSplitBars(CDC* dc);

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnCancelMode();
    void OnCaptureChanged(CWnd* wnd);

    // geometry: bar size, gap between panes (the bar's drawn and hit area), border around the
    // panes, border shared with the bars
    int m_cxSplitter, m_cySplitter;
    int m_cxBorderShare, m_cyBorderShare;
    int m_cxSplitterGap, m_cySplitterGap;
    int m_cxBorder, m_cyBorder;

    int m_nRows, m_nCols;
    std::vector<CRowColInfo> m_pRowInfo, m_pColInfo;
    BOOL m_bHasHScroll, m_bHasVScroll;

    // tracking of a bar drag
    BOOL m_bTracking;
    int m_htTrack;  // the bar being dragged (HitTest's value)
    CPoint m_ptTrackOffset;
    DECLARE_MESSAGE_MAP()
};
