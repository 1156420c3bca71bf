// CGradientFill: a multi-colour gradient painted as solid bands. The stops
// share the length equally; the direction says where the first stop lies.
#pragma once
#include <windows.h>

#include <vector>

#include "platform/classlib/classlib.h"

struct GradientBand {
    COLORREF colour;
    int width;
};
using GradientBands = std::vector<GradientBand>;

constexpr int kGradientLeftToRight = 0;
constexpr int kGradientRightToLeft = 1;
constexpr int kGradientTopToBottom = 2;
constexpr int kGradientBottomToTop = 3;
constexpr UINT kGradientPaletteColours = 236;  // what a 256-colour palette leaves free
constexpr UINT kGradientNoLimit = UINT(-1);

class CGradientFill {
public:
    CGradientFill();
    virtual ~CGradientFill();

    // Paints positions start..end (end -1: the whole length) into rect.
    virtual void Draw(CDC* dc, const RECT& rect, int start, int end, int offset);
    virtual void BuildBands(GradientBands& bands, int offset, int length, int start, int end,
                            UINT maxColours);
    virtual void BuildSegmentBands(GradientBands& bands, int length, int start, int end, UINT maxColours);
    virtual void AddBands(GradientBands& bands, COLORREF from, COLORREF to, int length, int start, int end,
                          UINT maxSteps);

    void SetColours(int count, const COLORREF* colours);
    CRect GetBandRect(const RECT& rect, int from, int to) const;
    void CreatePalette();

    int direction_ = kGradientLeftToRight;
    bool usePalette_ = false;

private:
    std::vector<COLORREF> stops_;
    std::vector<double> percentages_;
    CPalette palette_;
    float scale_ = 1.0f;
};
