/*
 * Owner-draws each header cell: a button-face fill clipped to the cell, and the caption aligned as
 * the item's format says. The sortColumn_ cell also gets a two-tone triangle whose direction
 * follows ascending_. The DC belongs to the caller, so it is attached, saved, restored and
 * detached.
 */
#include "shell/controls/sort_header_ctrl.h"

IMPLEMENT_DYNAMIC(CSortHeaderCtrl, CHeaderCtrl)

namespace {
constexpr int kHeaderTextChars = 256;
}

CSortHeaderCtrl::CSortHeaderCtrl() = default;

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC dc;
    dc.Attach(item->hDC);
    // SaveDC and RestoreDC undo the clip region, background mode and pen changes before the DC
    // goes back.
    int saved = dc.SaveDC();
    CRect cell(item->rcItem);
    CRgn clip;
    clip.CreateRectRgnIndirect(&cell);
    dc.SelectClipRgn(&clip);
    dc.FillSolidRect(&cell, ::GetSysColor(COLOR_BTNFACE));
    // o is two space widths and sets all spacing. With a 4-pixel space o is 8, and the caption is
    // inset 8 on the left and 8 on the right, or 32 on the right in the sort column to leave room
    // for the triangle.
    int o = dc.GetTextExtent(" ", 1).cx * 2;

    char text[kHeaderTextChars] = {};
    HDITEMA hd = {};
    hd.mask = HDI_TEXT | HDI_FORMAT;
    hd.pszText = text;
    hd.cchTextMax = kHeaderTextChars - 1;
    GetItem(int(item->itemID), &hd);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS;
    if (hd.fmt & HDF_CENTER)
        format |= DT_CENTER;
    else if (hd.fmt & HDF_RIGHT)
        format |= DT_RIGHT;
    else
        format |= DT_LEFT;

    CRect label(cell);
    // A pressed cell moves the caption 1 pixel right and 2 pixels down.
    if (item->itemState == ODS_SELECTED) {
        label.left += 1;
        label.top += 2;
        label.right += 1;
    }
    bool sorted = int(item->itemID) == sortColumn_;
    label.left += o;
    label.right -= o + (sorted ? 3 * o : 0);
    if (!label.IsRectEmpty()) {
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(text, -1, &label, format);
    }
    if (sorted) {
        CPen light, dark;
        light.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        dark.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        int r = cell.right, b = cell.bottom;
        CPen* old = dc.SelectObject(&light);
        // With o = 8 and right edge 100, the ascending triangle has its apex at (84, 7) and its
        // base along b - 8 from 78 to 88, lit on the right and the base and shaded on the left.
        // The descending one has a top edge from 79 to 88 at y = 7 and its apex at the bottom near
        // x 83.
        if (ascending_) {
            dc.MoveTo(r - 2 * o, o - 1);
            dc.LineTo(r - 3 * o / 2, b - o);
            dc.LineTo(r - 5 * o / 2 - 2, b - o);
            dc.SelectObject(&dark);
            dc.MoveTo(r - 5 * o / 2 - 1, b - o - 1);
            dc.LineTo(r - 2 * o, o - 2);
        } else {
            dc.MoveTo(r - 3 * o / 2, o - 1);
            dc.LineTo(r - 2 * o - 1, b - o + 1);
            dc.SelectObject(&dark);
            dc.MoveTo(r - 2 * o - 1, b - o);
            dc.LineTo(r - 5 * o / 2 - 1, o - 1);
            dc.LineTo(r - 3 * o / 2, o - 1);
        }
        dc.SelectObject(old);
    }
    dc.RestoreDC(saved);
    // Detach keeps the CDC destructor from deleting a DC it does not own.
    dc.Detach();
}
