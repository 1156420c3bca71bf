/*
 * Checks the GDI wrappers. It tests rectangle and point arithmetic, drawing into a bitmap selected
 * into a memory DC with pixels read back, point-size font heights, and image lists. It also
 * follows which wrappers are permanent and which temporary: the test's own objects map back to
 * themselves, while the wrapper for a previously selected bitmap goes away in AfxDeleteTempObjects
 * without freeing its handle.
 */
#include <gtest/gtest.h>
#include "platform/classlib/classlib.h"

namespace {

TEST(ClasslibGdi, RectOperations) {
    struct Case {
        // In each case, & gives the overlap and | the bounding rectangle. Rectangles that only
        // touch at an edge overlap in an empty rectangle.
        CRect a, b, intersection, unionRect;
    } cases[] = {
        {CRect(0, 0, 10, 10), CRect(5, 5, 20, 20), CRect(5, 5, 10, 10), CRect(0, 0, 20, 20)},
        {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), CRect(0, 0, 0, 0), CRect(0, 0, 20, 10)},
        {CRect(-5, -5, 5, 5), CRect(-1, -2, 1, 2), CRect(-1, -2, 1, 2), CRect(-5, -5, 5, 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.intersection, c.a & c.b);
        EXPECT_EQ(c.unionRect, c.a | c.b);
    }
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(20, r.Width());
    EXPECT_EQ(40, r.Height());
    EXPECT_EQ(CPoint(20, 40), r.CenterPoint());
    // Each side moves outward: 10-2, 20-3, 30+2, 60+3.
    r.InflateRect(2, 3);
    EXPECT_EQ(CRect(8, 17, 32, 63), r);
    // Moves the rectangle back to the origin while keeping its 24 x 46 size.
    r.OffsetRect(-8, -17);
    EXPECT_EQ(CRect(0, 0, 24, 46), r);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(24, 10)));  // right edge is outside
    CRect n(30, 40, 10, 20);
    // Swaps the coordinates so that left <= right and top <= bottom.
    n.NormalizeRect();
    EXPECT_EQ(CRect(10, 20, 30, 40), n);
    // Both words of the LPARAM are sign-extended, so -3 keeps its sign.
    EXPECT_EQ(CPoint(-3, 4), CPoint(MAKELPARAM(-3, 4)));
}

TEST(ClasslibGdi, MemoryDcDrawsIntoItsBitmap) {
    // A null window gives a screen DC, used only as the reference for compatible objects.
    CClientDC screen(nullptr);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 30));
    BITMAP info = {};
    ASSERT_NE(0, bitmap.GetBitmap(&info));
    EXPECT_EQ(40, info.bmWidth);
    EXPECT_EQ(30, info.bmHeight);

    // SelectObject returns a wrapper for the bitmap that was selected before.
    CBitmap* old = mem.SelectObject(&bitmap);
    ASSERT_NE(nullptr, old);
    HGDIOBJ oldHandle = old->m_hObject;
    EXPECT_EQ(&bitmap, mem.GetCurrentBitmap());  // the permanent wrapper comes back

    mem.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    // Draw3dRect: top and left sides in the first colour, bottom and right sides in the second
    const COLORREF tl = RGB(10, 20, 30), br = RGB(200, 100, 50);
    // The frame spans x 5 to 24 and y 5 to 14; the checks sample the top edge (15,5), the left
    // edge (5,10), the right edge (24,10) and the bottom edge (15,14).
    mem.Draw3dRect(5, 5, 20, 10, tl, br);
    EXPECT_EQ(tl, mem.GetPixel(5, 5));
    EXPECT_EQ(tl, mem.GetPixel(15, 5));
    EXPECT_EQ(tl, mem.GetPixel(5, 10));
    EXPECT_EQ(br, mem.GetPixel(24, 10));
    EXPECT_EQ(br, mem.GetPixel(15, 14));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(15, 10));  // the inside is untouched
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(25, 10));  // nothing right of the frame

    CBrush brush(RGB(0, 128, 0));
    CRect r(30, 20, 35, 25);
    // FillRect leaves out the right and bottom edges, so (32,22) lies inside.
    mem.FillRect(&r, &brush);
    EXPECT_EQ(RGB(0, 128, 0), mem.GetPixel(32, 22));

    // The old bitmap is selected back first, because a bitmap still selected into a DC cannot be
    // deleted.
    mem.SelectObject(old);
    AfxDeleteTempObjects();  // the temporary wrapper of the old bitmap goes; its handle stays valid
    EXPECT_EQ((DWORD)OBJ_BITMAP, ::GetObjectType(oldHandle));
    EXPECT_EQ((DWORD)OBJ_BITMAP, ::GetObjectType(bitmap.m_hObject));
    HGDIOBJ h = bitmap.m_hObject;
    bitmap.DeleteObject();
    // After DeleteObject the handle no longer names any object.
    EXPECT_EQ((DWORD)0, ::GetObjectType(h));
}

TEST(ClasslibGdi, PointFontUsesTenthsOfAPoint) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "宋体"));
    LOGFONTA lf = {};
    ASSERT_NE(0, font.GetLogFont(&lf));
    CClientDC screen(nullptr);
    int dpi = screen.GetDeviceCaps(LOGPIXELSY);
    // The height is -(dpi * 90 / 720); for example, at 96 dpi it is -12. The negative sign asks
    // for character height rather than cell height.
    EXPECT_EQ(-MulDiv(dpi, 90, 720), lf.lfHeight);
    EXPECT_STREQ("宋体", lf.lfFaceName);
}

TEST(ClasslibGdi, ImageListAddsMaskedStrips) {
    CClientDC screen(nullptr);
    CBitmap strip;
    // A 64-pixel-wide strip cut into 16-pixel images gives 4 images.
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 64, 16));  // four 16 x 16 images
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
    // Add returns the index of the first image it added, and magenta becomes the mask colour.
    EXPECT_EQ(0, list.Add(&strip, RGB(255, 0, 255)));
    EXPECT_EQ(4, list.GetImageCount());
    EXPECT_EQ(&list, CImageList::FromHandle(list.m_hImageList));
    list.DeleteImageList();
    EXPECT_EQ(nullptr, list.GetSafeHandle());
    CImageList* none = nullptr;
    EXPECT_EQ(nullptr, none->GetSafeHandle());
}

}  // namespace
