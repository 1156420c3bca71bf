// CWaitBar: the busy strip of the wait dialog. Six cells form a gradient
// around one bright cell; each timer tick moves the colours on by one cell.
#pragma once
#include "platform/classlib/classlib.h"

class CWaitBar : public CStatic {
public:
    static constexpr int kCells = 6;
    static constexpr int kPeakCell = 3;
    static constexpr UINT_PTR kTimerId = 1;

    CWaitBar();
    ~CWaitBar() override;

    // Builds the cells from the main (peak) and second (background) colours
    // and re-creates the brushes; does not repaint.
    void SetColors(COLORREF mainColor, COLORREF secondColor);
    void Start(UINT intervalMs);  // timer 1, set again with the interval
    void Stop();

    // One tick's move of the colours (forward: towards higher cells).
    void Rotate();
    // Paints the strip over client into dc: background, then the cells.
    void PaintStrip(CDC* dc, const CRect& client);

    COLORREF GetCellColor(int cell) const { return cell >= 0 && cell < kCells ? cells_[cell] : 0; }
    void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }
    void SetForward(bool forward) { forward_ = forward; }

    // The rectangle of a cell: the client split into six along the strip, the
    // last cell reaching the far edge.
    static CRect CellRect(const CRect& client, int cell, bool horizontal);

protected:
    void OnTimer(UINT_PTR id);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void MakeBrushes();
    COLORREF StepToward(COLORREF color) const;

    COLORREF cells_[kCells];
    COLORREF main_;
    COLORREF second_;
    CBrush brushes_[kCells];
    bool horizontal_;
    bool forward_;
    int peak_;
    int stepRed_;
    int stepGreen_;
    int stepBlue_;
};
