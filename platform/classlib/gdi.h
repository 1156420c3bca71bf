// GDI wrappers: objects (pen, brush, font, bitmap, region, palette), image
// lists and device contexts. A wrapper that created or attached its handle
// deletes it when destroyed; FromHandle gives a temporary wrapper that never
// deletes the handle.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "platform/classlib/object.h"
#include "platform/classlib/geometry.h"
#include "platform/classlib/cstring.h"
#include "platform/classlib/handle_map.h"

// True when p is null. Wrappers may be called through a null pointer
// (GetSafeHandle and the like), which the optimiser must not assume away.
template <class T>
inline bool AfxIsNullObject(const T* p)
{
    const void* v = p;
    // The empty asm takes v as a read-write register operand, so the optimiser can no longer prove
    // v non-null and must really perform the comparison below.
    __asm__("" : "+r"(v));
    return v == nullptr;
}

HWND AfxGetSafeHwnd(const class CWnd* wnd);

class CDC;

// Base wrapper holding one GDI handle in m_hObject. The typed subclasses add no data members, and
// each one's FromHandle casts the shared CGdiObject::FromHandle result to its own type.
class CGdiObject : public CObject {
public:
    CGdiObject() : m_hObject(nullptr) {}
    ~CGdiObject() override;

    // Public, so callers and CDC methods read the raw handle directly; null means no object is
    // held.
    HGDIOBJ m_hObject;

    // Returns null both for a null wrapper pointer and for a wrapper without a handle, so it can
    // be called on whatever FromHandle returned.
    HGDIOBJ GetSafeHandle() const { return AfxIsNullObject(this) ? nullptr : m_hObject; }
    // Unlike GetSafeHandle, this reads through this and must not be used on a null pointer.
    operator HGDIOBJ() const { return m_hObject; }
    bool Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* out) const;
    UINT GetObjectType() const { return ::GetObjectType(m_hObject); }
    BOOL CreateStockObject(int index);
    BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
    // The result may be a temporary wrapper that AfxDeleteTempObjects later frees, so callers
    // should not keep the pointer.
    static CGdiObject* FromHandle(HGDIOBJ h);

    // handle-map traits
    static CGdiObject* MakeTemp(HGDIOBJ h);
    // Handle-map traits: MakeTemp builds the wrapper that FromHandle hands out, and DropTemp
    // detaches the handle before deleting the wrapper, so the GDI object itself survives.
    static void DropTemp(CGdiObject* obj);

private:
    // Copying is deleted because two wrappers would otherwise both delete the same handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject {
public:
    CPen() {}
    // The constructor ignores CreatePen's result; check GetSafeHandle to learn whether creation
    // failed.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    // Each Create method passes the raw API result straight to Attach. A failed creation therefore
    // hands Attach a null handle, and Attach's return value becomes the Create result.
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // Passes sizeof(LOGPEN) so the size GetObject is given matches the structure being filled.
    int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

class CBrush : public CGdiObject {
public:
    CBrush() {}
    // explicit stops a bare COLORREF from silently becoming a temporary brush where a CBrush is
    // expected.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
    BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    int GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
};

class CFont : public CGdiObject {
public:
    // Uses the ANSI LOGFONTA, matching the char-based text methods of CDC.
    BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // Size in tenths of a point for the screen (or the given DC).
    BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTA* font, CDC* dc = nullptr);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    int GetLogFont(LOGFONTA* font) const { return GetObject(sizeof(LOGFONTA), font); }
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
};

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(const char* name);
    // A null module handle makes LoadBitmapA load one of the system's predefined bitmaps, so id is
    // an OBM_ value.
    BOOL LoadOEMBitmap(UINT id) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id))); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateBitmapIndirect(const BITMAP* bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Discardable bitmaps are plain compatible bitmaps here, so nothing is ever discarded.
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height)
    {
        return CreateCompatibleBitmap(dc, width, height);
    }
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    // count is in bytes, and the bits follow the bitmap's device-dependent layout, with each row
    // padded to a 16-bit boundary.
    DWORD SetBitmapBits(DWORD count, const void* bits)
    {
        return ::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits);
    }
    DWORD GetBitmapBits(DWORD count, void* bits) const
    {
        return ::GetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits);
    }
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT rect) { return Attach(::CreateEllipticRgnIndirect(rect)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode)
    {
        return Attach(::CreatePolygonRgn(points, count, mode));
    }
    // ::CombineRgn writes into the existing m_hObject rather than creating a region, so this
    // wrapper must already hold one. It returns the result's region type. A null a or b becomes a
    // null handle.
    int CombineRgn(CRgn* a, CRgn* b, int mode)
    {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), a ? (HRGN)a->m_hObject : nullptr,
                            b ? (HRGN)b->m_hObject : nullptr, mode);
    }
    // For RGN_COPY the second source is ignored, so null is passed. The destination must already
    // exist, for example one made by CreateRectRgn(0,0,0,0).
    int CopyRgn(CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(static_cast<HRGN>(m_hObject), l, t, r, b); }
    void SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
    // Returns the moved region's type.
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), r); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), r); }
    // other is dereferenced without a check, so it must be non-null.
    BOOL EqualRgn(CRgn* other) const
    {
        return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->m_hObject));
    }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
};

// Wraps a logical palette; it has effect only when selected into a DC and realised.
class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
    BOOL CreateHalftonePalette(CDC* dc);
    UINT GetEntryCount() const;
    // start and count index palette entries, and the return is the number of entries actually
    // copied.
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const
    {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, out);
    }
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* in)
    {
        return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, in);
    }
    UINT GetNearestPaletteIndex(COLORREF color) const
    {
        return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color);
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE h) { return static_cast<CPalette*>(CGdiObject::FromHandle(h)); }
};

// Wraps a common-controls image list the way CGdiObject wraps a GDI handle, with its own MakeTemp
// and DropTemp handle-map traits, but it is not a CGdiObject.
class CImageList : public CObject {
public:
    CImageList() : m_hImageList(nullptr) {}
    ~CImageList() override;

    HIMAGELIST m_hImageList;

    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return AfxIsNullObject(this) ? nullptr : m_hImageList; }
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    // Returns 0 for a wrapper without a list; the other inline calls pass m_hImageList to the API
    // as it is, so they need a list.
    int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF mask);
    // Returns the new image's index, or -1 on failure.
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Replace(int index, CBitmap* image, CBitmap* mask);
    // ImageList_ReplaceIcon appends the icon when index is -1, so this can also add. It returns
    // the image's index or -1.
    int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
    // The returned icon is newly created, and the caller must free it with DestroyIcon.
    HICON ExtractIcon(int index) { return ImageList_ExtractIcon(nullptr, m_hImageList, index); }
    BOOL Draw(CDC* dc, int index, POINT at, UINT style);
    COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const
    {
        return ImageList_GetImageInfo(m_hImageList, index, info);
    }
    // Slots added by growing the count must be filled with Replace before they are drawn.
    BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
    static CImageList* FromHandle(HIMAGELIST h);

    static CImageList* MakeTemp(HIMAGELIST h);
    static void DropTemp(CImageList* obj);
};

// Wraps a device context. Every inline method here, output and attribute queries alike, goes
// through m_hDC.
class CDC : public CObject {
public:
    // Holds no context until Attach or one of the Create calls succeeds.
    CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}
    ~CDC() override;

    HDC m_hDC;
    HDC m_hAttribDC;
    BOOL m_bPrinting;  // the context paints for a printer

    BOOL IsPrinting() const { return m_bPrinting; }

    // Like GetSafeHandle, it tolerates a null wrapper pointer.
    HDC GetSafeHdc() const { return AfxIsNullObject(this) ? nullptr : m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC h);
    HDC Detach();
    BOOL DeleteDC();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(const char* driver, const char* device, const char* output, const DEVMODEA* init);
    BOOL CreateIC(const char* driver, const char* device, const char* output, const DEVMODEA* init);
    // Follows the same permanent-or-temporary rule as CGdiObject::FromHandle, with MakeTemp and
    // DropTemp as the traits.
    static CDC* FromHandle(HDC h);
    static CDC* MakeTemp(HDC h);
    static void DropTemp(CDC* obj);

    // Selection: the previous object comes back as a (possibly temporary) wrapper.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    // Returns an int because GDI gives no previous object for a region: it copies the region into
    // the clip region and reports the region type.
    int SelectObject(CRgn* region);
    // The raw form returns the previous handle with no wrapper, so nothing enters the handle map.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    // A selected palette takes effect only after this maps its entries into the system palette.
    // The return is the number of entries mapped.
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    // Reads the selected object with GetCurrentObject and wraps it through FromHandle, so the
    // result may be a temporary wrapper.
    CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
    CBrush* GetCurrentBrush() const
    {
        return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH));
    }
    CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
    CBitmap* GetCurrentBitmap() const
    {
        return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP));
    }

    // Returns a level number for RestoreDC, or 0 on failure. RestoreDC(-1) restores the most
    // recent save.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    class CWnd* GetWindow() const;

    // Attributes
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
    // The mapping mode decides how the origins below and DPtoLP or LPtoDP convert between logical
    // units and pixels.
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint SetViewportOrg(int x, int y)
    {
        // Value-initialised, so the returned previous origin is (0,0) if the call fails.
        POINT p{};
        ::SetViewportOrgEx(m_hDC, x, y, &p);
        return p;
    }
    CPoint SetViewportOrg(POINT at) { return SetViewportOrg(at.x, at.y); }
    CPoint GetViewportOrg() const
    {
        POINT p{};
        ::GetViewportOrgEx(m_hDC, &p);
        return p;
    }
    CPoint SetWindowOrg(int x, int y)
    {
        POINT p{};
        ::SetWindowOrgEx(m_hDC, x, y, &p);
        return p;
    }
    CPoint SetWindowOrg(POINT at) { return SetWindowOrg(at.x, at.y); }
    CPoint GetWindowOrg() const
    {
        POINT p{};
        ::GetWindowOrgEx(m_hDC, &p);
        return p;
    }
    CPoint SetBrushOrg(int x, int y)
    {
        // Returns the previous brush origin; the origin decides where hatch and pattern brushes
        // start their tiling.
        POINT p{};
        ::SetBrushOrgEx(m_hDC, x, y, &p);
        return p;
    }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    // Treats the RECT as two POINTs, left-top then right-bottom, so {0,0,100,50} converts both
    // corners in one call.
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }

    // Clipping
    int SelectClipRgn(CRgn* region)
    {
        // A null region removes clipping, so output reaches the whole surface again.
        return ::SelectClipRgn(m_hDC, region ? (HRGN)region->m_hObject : nullptr);
    }
    int SelectClipRgn(CRgn* region, int mode)
    {
        // With a null region only RGN_COPY is accepted, which resets clipping.
        return ::ExtSelectClipRgn(m_hDC, region ? (HRGN)region->m_hObject : nullptr, mode);
    }
    // Coordinates are logical, and the return is the new clip region's type.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

    // Lines and shapes
    CPoint MoveTo(int x, int y)
    {
        // Returns the previous current position, which LineTo later draws from.
        POINT p{};
        ::MoveToEx(m_hDC, x, y, &p);
        return p;
    }
    CPoint MoveTo(POINT at) { return MoveTo(at.x, at.y); }
    // Draws from the current position up to, but not including, (x, y), then makes (x, y) the
    // current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT at) { return LineTo(at.x, at.y); }
    CPoint GetCurrentPosition() const
    {
        POINT p{};
        ::GetCurrentPositionEx(m_hDC, &p);
        return p;
    }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    // Outlined with the selected pen and filled with the selected brush; the area excludes the
    // right and bottom coordinates.
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(LPCRECT r, POINT corner)
    {
        return RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y);
    }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
    // Unlike SetPixel, it does not report the colour actually used.
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    // Returns CLR_INVALID for a point outside the clip region.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    // Filling
    void FillRect(LPCRECT r, CBrush* brush)
    {
        ::FillRect(m_hDC, r, brush ? (HBRUSH)brush->m_hObject : nullptr);
    }
    void FrameRect(LPCRECT r, CBrush* brush)
    {
        ::FrameRect(m_hDC, r, brush ? (HBRUSH)brush->m_hObject : nullptr);
    }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void FillSolidRect(LPCRECT r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // r is non-const because flags such as BF_ADJUST shrink it by the width of the edge drawn.
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    // Draws with XOR, so a second call with the same rectangle erases the first.
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    BOOL DrawFrameControl(LPRECT r, UINT type, UINT state)
    {
        return ::DrawFrameControl(m_hDC, r, type, state);
    }
    BOOL FillRgn(CRgn* region, CBrush* brush)
    {
        // Both region and brush are dereferenced, so neither may be null.
        return ::FillRgn(m_hDC, (HRGN)region->m_hObject, (HBRUSH)brush->m_hObject);
    }
    BOOL FrameRgn(CRgn* region, CBrush* brush, int w, int h)
    {
        // w and h are the width and height, in logical units, of the brush strokes that make the
        // frame.
        return ::FrameRgn(m_hDC, (HRGN)region->m_hObject, (HBRUSH)brush->m_hObject, w, h);
    }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT at, HICON icon) { return DrawIcon(at.x, at.y, icon); }
    BOOL GradientFill(TRIVERTEX* vertices, ULONG count, void* mesh, ULONG meshCount, DWORD mode)
    {
        // GdiGradientFill is the gdi32 export behind GradientFill. mesh points to meshCount
        // GRADIENT_RECT or GRADIENT_TRIANGLE entries, chosen to match mode.
        return ::GdiGradientFill(m_hDC, vertices, count, mesh, meshCount, mode);
    }

    // Bit blocks
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        // A null src passes a null source DC, which works only with raster operations that read no
        // source, such as PATCOPY.
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                        UINT transparent)
    {
        // transparent is the source colour left undrawn. src is dereferenced, so it must be
        // non-null.
        return ::GdiTransparentBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, sw, sh, transparent);
    }
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend)
    {
        // src must be non-null. blend's SourceConstantAlpha scales the whole source: 255 draws it
        // opaque and 128 about half opaque.
        return ::GdiAlphaBlend(m_hDC, x, y, w, h, src->m_hDC, sx, sy, sw, sh, blend);
    }

    // Text
    BOOL TextOut(int x, int y, const char* text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
    // Draws exactly GetLength characters, without scanning for a terminator.
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const char* text, UINT count, const INT* dx)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, r, text, count, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& text, const INT* dx)
    {
        return ExtTextOut(x, y, options, r, text, UINT(text.GetLength()), dx);
    }
    int DrawText(const char* text, int count, LPRECT r, UINT format)
    {
        // count may be -1 for a null-terminated string. With DT_CALCRECT in format, it measures
        // into r instead of drawing. Returns the text height.
        return ::DrawTextA(m_hDC, text, count, r, format);
    }
    int DrawText(const CString& text, LPRECT r, UINT format)
    {
        return DrawText(text, text.GetLength(), r, format);
    }
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    // Same as GetTextExtent here, since every call uses the one context m_hDC.
    CSize GetOutputTextExtent(const char* text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRICA* out) const { return ::GetTextMetricsA(m_hDC, out); }
    // count is the buffer size in characters, including room for the terminating null.
    int GetTextFace(int count, char* face) const { return ::GetTextFaceA(m_hDC, count, face); }
    BOOL DrawState(CPoint at, CSize size, HICON icon, UINT flags, CBrush* brush = nullptr)
    {
        // DST_ICON is ORed in, so callers pass only state flags such as DSS_DISABLED. A zero size
        // lets DrawState use the icon's own size.
        return ::DrawStateA(m_hDC, brush ? (HBRUSH)brush->m_hObject : nullptr, nullptr, (LPARAM)icon, 0, at.x,
                            at.y, size.cx, size.cy, flags | DST_ICON);
    }
    BOOL DrawState(CPoint at, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr)
    {
        // bitmap is dereferenced, so it must be non-null; DST_BITMAP is added in the same way as
        // DST_ICON for icons.
        return ::DrawStateA(m_hDC, brush ? (HBRUSH)brush->m_hObject : nullptr, nullptr,
                            (LPARAM)bitmap->m_hObject, 0, at.x, at.y, size.cx, size.cy, flags | DST_BITMAP);
    }

private:
    // Copying is deleted because two wrappers would both release the same context.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
};

// The device context of a WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(class CWnd* wnd);
    ~CPaintDC() override;
    // Filled by BeginPaint; rcPaint holds the area that needs repainting.
    PAINTSTRUCT m_ps;

protected:
    // The window being painted, needed again by EndPaint in the destructor.
    HWND m_hWnd;
};

// GetDC / ReleaseDC of a window's client area.
class CClientDC : public CDC {
public:
    explicit CClientDC(class CWnd* wnd);
    ~CClientDC() override;

protected:
    // The window whose client DC is released in the destructor.
    HWND m_hWnd;
};

// GetWindowDC / ReleaseDC of a whole window.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(class CWnd* wnd);
    ~CWindowDC() override;

protected:
    // The window whose whole-window DC is released in the destructor.
    HWND m_hWnd;
};
