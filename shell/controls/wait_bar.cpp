/*
 * Animates a strip of kCells cells whose colours fall off from the main colour at peak_ towards
 * the second colour. SetColors computes the cells and brushes, and Start sets the timer. Each tick
 * rotates the colours one cell, rebuilds the brushes from them and repaints through a client DC.
 * OnPaint repaints the same strip.
 */
#include "shell/controls/wait_bar.h"

BEGIN_MESSAGE_MAP(CWaitBar, CStatic)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CWaitBar::CWaitBar()
    : main_(RGB(255, 255, 255)),
      second_(RGB(255, 255, 255)),
      horizontal_(true),
      forward_(true),
      peak_(kPeakCell),
      stepRed_(0),
      stepGreen_(0),
      stepBlue_(0) {
    for (COLORREF& c : cells_) c = 0;
}

CWaitBar::~CWaitBar() = default;  // the brushes delete themselves

COLORREF CWaitBar::StepToward(COLORREF color) const {
    // Each channel moves by its step towards the second colour and never passes it.
    auto channel = [](int value, int step, int target) {
        int moved = value - step;
        // The clamp depends on the step's sign, so the colour stops at the target from either side
        // instead of passing it.
        if (step >= 0 && moved < target) return target;
        if (step < 0 && moved > target) return target;
        return moved;
    };
    int r = channel(GetRValue(color), stepRed_, GetRValue(second_));
    int g = channel(GetGValue(color), stepGreen_, GetGValue(second_));
    int b = channel(GetBValue(color), stepBlue_, GetBValue(second_));
    return RGB(r, g, b);
}

void CWaitBar::SetColors(COLORREF mainColor, COLORREF secondColor) {
    main_ = mainColor;
    second_ = secondColor;
    // The peak is set first, since every other cell is stepped out from its neighbour towards the
    // ends.
    cells_[peak_] = main_;
    // Integer division rounds toward zero.
    stepRed_ = (int(GetRValue(main_)) - int(GetRValue(second_))) / peak_;
    stepGreen_ = (int(GetGValue(main_)) - int(GetGValue(second_))) / peak_;
    stepBlue_ = (int(GetBValue(main_)) - int(GetBValue(second_))) / peak_;
    // With main 200 and second 0 in one channel, the step is 66 and the cells read 2, 68, 134,
    // 200, 134, 68, so integer steps can stop short of the second colour.
    for (int i = peak_ - 1; i >= 0; --i) cells_[i] = StepToward(cells_[i + 1]);
    for (int i = peak_ + 1; i < kCells; ++i) cells_[i] = StepToward(cells_[i - 1]);
    MakeBrushes();
}

void CWaitBar::MakeBrushes() {
    for (int i = 0; i < kCells; ++i) {
        // Each brush releases its old object before CreateSolidBrush attaches a new one.
        brushes_[i].DeleteObject();
        brushes_[i].CreateSolidBrush(cells_[i]);
    }
}

void CWaitBar::Start(UINT intervalMs) {
    // Killing the timer first replaces a running one, so a new interval takes effect.
    KillTimer(kTimerId);
    SetTimer(kTimerId, intervalMs);
}

void CWaitBar::Stop() { KillTimer(kTimerId); }

void CWaitBar::Rotate() {
    if (forward_) {
        COLORREF last = cells_[kCells - 1];
        // Forward moves every colour one cell up and wraps the last one to cell 0.
        for (int i = kCells - 1; i >= 1; --i) cells_[i] = cells_[i - 1];
        cells_[0] = last;
    } else {
        COLORREF first = cells_[0];
        for (int i = 0; i < kCells - 1; ++i) cells_[i] = cells_[i + 1];
        cells_[kCells - 1] = first;
    }
}

CRect CWaitBar::CellRect(const CRect& client, int cell, bool horizontal) {
    CRect r = client;
    if (horizontal) {
        // The cell size is the right edge over six, which equals the width for a client rectangle
        // starting at 0. With right 100, cells are 16 wide and the last spans 80 to 100.
        int width = client.right / kCells;
        r.left = client.left + cell * width;
        r.right = cell == kCells - 1 ? client.right : client.left + (cell + 1) * width;
    } else {
        int height = client.bottom / kCells;
        r.top = client.top + cell * height;
        r.bottom = cell == kCells - 1 ? client.bottom : client.top + (cell + 1) * height;
    }
    return r;
}

void CWaitBar::PaintStrip(CDC* dc, const CRect& client) {
    CBrush background(second_);
    dc->FillRect(&client, &background);
    for (int i = 0; i < kCells; ++i) {
        CRect cell = CellRect(client, i, horizontal_);
        dc->FillRect(&cell, &brushes_[i]);
    }
}

void CWaitBar::OnTimer(UINT_PTR) {
    Rotate();
    // The brushes carry the colours, so they are rebuilt after every rotation.
    MakeBrushes();
    {
        CClientDC dc(this);
        CRect client;
        GetClientRect(&client);
        PaintStrip(&dc, client);
    }
    Default();
}

void CWaitBar::OnPaint() {
    { CPaintDC validate(this); }
    // The paint DC only validates the update region; drawing through a client DC repaints the
    // whole strip, not just the invalid part.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintStrip(&dc, client);
}
