/*
 * Paints a multi-stop colour gradient as a run of solid bands along one axis of a rectangle.
 * SetColours stores the stops and splits the length evenly between neighbouring pairs. Draw turns
 * the requested span into bands through BuildBands, which rotates the pattern by an offset;
 * BuildSegmentBands, which walks the stop pairs; and AddBands, which steps the colour between two
 * stops. GetBandRect maps each band's position on the axis back to a rectangle for the current
 * direction. On palette devices the colour count is capped at kGradientPaletteColours, and with
 * usePalette_ the bands are drawn through a palette that CreatePalette builds lazily from the same
 * stops.
 */
#include "shell/controls/gradient_fill.h"

#include <algorithm>
#include <cstdlib>

CGradientFill::CGradientFill() = default;
CGradientFill::~CGradientFill() = default;

void CGradientFill::SetColours(int count, const COLORREF* colours) {
    // A negative count is treated as zero. The caller's array must hold at least count colours.
    stops_.assign(colours, colours + (count > 0 ? count : 0));
    percentages_.clear();
    // n stops make n-1 segments with equal shares that sum to 100. For example, 3 stops give two
    // segments of 50 each.
    if (count > 1) percentages_.assign(size_t(count - 1), 100.0 / (count - 1));
    // The cached palette was built from the old stops. Dropping it makes the next palette draw
    // rebuild it.
    palette_.DeleteObject();
}

// from and to are measured from the edge where the gradient starts, and a to of -1 means the full
// extent on that axis. For example, right-to-left on a rect with left 0 and right 100, from 10 and
// to 30 give left 70 and right 90.
CRect CGradientFill::GetBandRect(const RECT& rect, int from, int to) const {
    CRect r(rect);
    switch (direction_) {
        case kGradientRightToLeft:
            if (to == -1) to = r.Width();
            return CRect(rect.right - to, rect.top, rect.right - from, rect.bottom);
        case kGradientTopToBottom:
            if (to == -1) to = r.Height();
            return CRect(rect.left, rect.top + from, rect.right, rect.top + to);
        case kGradientBottomToTop:
            if (to == -1) to = r.Height();
            return CRect(rect.left, rect.bottom - to, rect.right, rect.bottom - from);
        default:
            if (to == -1) to = r.Width();
            return CRect(rect.left + from, rect.top, rect.left + to, rect.bottom);
    }
}

void CGradientFill::Draw(CDC* dc, const RECT& rect, int start, int end, int offset) {
    if (stops_.empty()) return;
    bool paletteDevice = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    // A non-palette device below 8 bits per pixel gets no gradient: the span is filled with the
    // first stop.
    if (!paletteDevice && dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) < 8) {
        CRect r = GetBandRect(rect, start, end);
        dc->FillSolidRect(&r, stops_[0]);
        return;
    }
    bool vertical = direction_ == kGradientTopToBottom || direction_ == kGradientBottomToTop;
    int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    if (end == -1) end = length;
    GradientBands bands;
    // The pattern spans length * scale_, and offset rotates it. Palette devices limit the steps so
    // the colours can fit in a palette.
    BuildBands(bands, offset, int(float(length) * scale_), start, end,
               paletteDevice ? kGradientPaletteColours : kGradientNoLimit);
    CPalette* previous = nullptr;
    bool selected = false;
    // The palette is selected in the foreground and realized so that the PALETTERGB brushes below
    // match its entries. It is put back in the background after the loop.
    if (paletteDevice && usePalette_) {
        if (!palette_.m_hObject) CreatePalette();
        if (palette_.m_hObject) {
            previous = dc->SelectPalette(&palette_, FALSE);
            dc->RealizePalette();
            selected = true;
        }
    }
    // Bands run on from start, so each band's far edge becomes the next band's near edge.
    int p = start;
    for (const GradientBand& band : bands) {
        int q = p + band.width;
        CRect r = GetBandRect(rect, p, q);
        if (paletteDevice) {
            CBrush brush;
            // While the palette is selected, PALETTERGB asks for the nearest palette entry instead
            // of a dithered brush.
            brush.CreateSolidBrush(
                selected ? PALETTERGB(GetRValue(band.colour), GetGValue(band.colour), GetBValue(band.colour))
                         : band.colour);
            dc->FillRect(&r, &brush);
        } else {
            dc->FillSolidRect(&r, band.colour);
        }
        p = q;
    }
    if (selected) dc->SelectPalette(previous, TRUE);
}

void CGradientFill::BuildBands(GradientBands& bands, int offset, int length, int start, int end,
                               UINT maxColours) {
    if (length != 0) {
        while (offset < 0) offset += length;
        offset %= length;
    }
    // With nothing to rotate (zero length, an offset that wrapped to 0, or fewer than two stops),
    // the span is built directly.
    if (length == 0 || offset == 0 || stops_.size() < 2) {
        BuildSegmentBands(bands, length, start, end, maxColours);
        return;
    }
    if (end == -1) end = length;
    GradientBands full;
    // The whole pattern is built first and then reordered, so clipping to start..end happens only
    // after the rotation.
    BuildSegmentBands(full, length, 0, length, maxColours);
    if (full.size() < 2) {
        bands.push_back({stops_[0], end - start});
        return;
    }
    // Rotate: the last `offset` pixels move to the front.
    GradientBands tail;
    int need = offset;
    // Takes bands off the back until offset pixels are collected. A band that straddles the cut is
    // split. For example, widths 40 and 60 with offset 20 become 20 (second colour), 40, 40.
    while (need > 0 && !full.empty()) {
        GradientBand& last = full.back();
        if (last.width <= need) {
            need -= last.width;
            tail.insert(tail.begin(), last);
            full.pop_back();
        } else {
            tail.insert(tail.begin(), GradientBand{last.colour, need});
            last.width -= need;
            need = 0;
        }
    }
    tail.insert(tail.end(), full.begin(), full.end());
    int p = 0;
    for (const GradientBand& band : tail) {
        int q = p + band.width;
        // Clips each rotated band to start..end and drops bands that end up empty.
        int from = std::max(p, start), to = std::min(q, end);
        if (to > from) bands.push_back({band.colour, to - from});
        p = q;
        if (p >= end) break;
    }
}

// Each segment ends at the running percentage sum, and the last one ends exactly at length, so
// rounding leaves no gap. For 3 stops and length 101, the first ends at int(50 * 101 * 0.01) = 50
// and the second at 101. Each pair may use maxColours / (stops - 1) steps.
void CGradientFill::BuildSegmentBands(GradientBands& bands, int length, int start, int end, UINT maxColours) {
    if (stops_.empty()) return;
    if (end == -1) end = length;
    if (stops_.size() == 1) {
        bands.push_back({stops_[0], end - start});
        return;
    }
    UINT steps = maxColours / UINT(stops_.size() - 1);
    double sum = 0;
    int a = 0;
    for (size_t i = 0; i + 1 < stops_.size(); ++i) {
        sum += percentages_[i];
        int g = int(sum * length * 0.01);
        int h = i + 2 == stops_.size() ? length : g;
        // Segments ending before start are skipped. The span bounds passed to AddBands are made
        // relative to the segment's start a.
        if (h >= start) {
            int stop = std::min(end, h);
            AddBands(bands, stops_[i], stops_[i + 1], h - a, std::max(a, start) - a, stop - a, steps);
            if (stop == end) return;
        }
        a = g;
    }
}

// The step count is the largest channel difference, capped by maxSteps and by length, and at least
// 1. The last step always ends at length. For example, black to blue 10 over 20 pixels gives 10
// steps of 2 pixels, with blue rising by 1 per step.
void CGradientFill::AddBands(GradientBands& bands, COLORREF from, COLORREF to, int length, int start, int end,
                             UINT maxSteps) {
    if (end == -1) end = length;
    int dr = int(GetRValue(to)) - int(GetRValue(from));
    int dg = int(GetGValue(to)) - int(GetGValue(from));
    int db = int(GetBValue(to)) - int(GetBValue(from));
    UINT m = UINT(std::max(std::abs(dr), std::max(std::abs(dg), std::abs(db))));
    if (m > maxSteps) m = maxSteps;
    if (length >= 0 && m > UINT(length)) m = UINT(length);
    if (m < 1) m = 1;
    float stepLength = float(length) / float(m);
    float sr = float(dr) / float(m), sg = float(dg) / float(m), sb = float(db) / float(m);
    for (UINT u = 0; u < m; ++u) {
        int d = u + 1 == m ? length : int(stepLength * float(u + 1));
        int e = int(stepLength * float(u));
        // Steps that end before start produce no band. The loop stops once a band reaches end.
        if (d < start) continue;
        COLORREF colour = RGB(GetRValue(from) + int(float(u) * sr), GetGValue(from) + int(float(u) * sg),
                              GetBValue(from) + int(float(u) * sb));
        int left = std::max(e, start), right = std::min(d, end);
        bands.push_back({colour, right - left});
        if (right >= end) return;
    }
}

void CGradientFill::CreatePalette() {
    // Builds one palette entry per band of a kGradientPaletteColours-long gradient over the
    // current stops, with the same cap that Draw uses on palette devices.
    if (!usePalette_ || palette_.m_hObject) return;
    GradientBands bands;
    BuildSegmentBands(bands, int(kGradientPaletteColours), 0, int(kGradientPaletteColours),
                      kGradientPaletteColours);
    // The buffer has room for the LOGPALETTE header and an entry for every band.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + bands.size() * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = WORD(bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        palette->palPalEntry[i].peRed = GetRValue(bands[i].colour);
        palette->palPalEntry[i].peGreen = GetGValue(bands[i].colour);
        palette->palPalEntry[i].peBlue = GetBValue(bands[i].colour);
        palette->palPalEntry[i].peFlags = 0;
    }
    palette_.CreatePalette(palette);
}
