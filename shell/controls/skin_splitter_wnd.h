// CSkinSplitterWnd: the class library's static splitter with narrow bars
// (5 pixels, border 1) and bars drawn from skin bitmaps. Only the geometry,
// the layout pass and the drawing of bars and borders are its own.
#pragma once
#include "platform/classlib/classlib.h"
#include "platform/classlib/splitter_wnd.h"

constexpr int kSkinSplitterBar = 5;
constexpr int kSkinSplitterGap = 5;
constexpr int kSkinSplitterBorder = 1;
constexpr int kSkinSplitterLastStyle = 4;

// The sizes of count panes laid over size pixels with a bar of gap pixels
// after every pane but the last (the skinned splitter's rules).
void SkinLayoutRowCol(CSplitterWnd::CRowColInfo* info, int count, int size, int gap);

// Covers rect of dc with bitmap, tiled from the origin of dc's coordinates:
// pixel (x, y) takes the bitmap's (x mod width, y mod height).
void TileBitmap(HDC dc, const RECT& rect, HBITMAP bitmap);

class CSkinSplitterWnd : public CSplitterWnd {
    DECLARE_DYNAMIC(CSkinSplitterWnd)
public:
    CSkinSplitterWnd();
    ~CSkinSplitterWnd() override;

    // 0: 3D borders; 1: grey borders and bars in the bar colour; 2: bars
    // covered with the bitmaps; 3: as 2 with the corner bitmap; 4: borders and
    // bars in the bar colour. Other styles draw nothing.
    void SetDrawStyle(int style) { drawStyle_ = style; }
    int GetDrawStyle() const { return drawStyle_; }
    // The bitmaps belong to the skin library.
    void SetBarBitmaps(HBITMAP vertical, HBITMAP horizontal);
    void SetCornerBitmap(HBITMAP corner) { corner_ = corner; }
    void SetBarColor(COLORREF color) { barColor_ = color; }

    void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override;

protected:
    void LayoutRowsAndColumns(const CRect& inside) override;
    // Nested splitters and client-edged panes cover the border; a pane already in place stays.
    bool PanePlacement(int row, int col, HWND pane, CRect& rect) const override;

private:
    int drawStyle_ = 0;
    COLORREF barColor_;
    HBITMAP vertical_ = nullptr;
    HBITMAP horizontal_ = nullptr;
    HBITMAP corner_ = nullptr;
};
