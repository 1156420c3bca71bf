/*
 * Wraps GDI objects, image lists and device contexts in C++ objects that are tied to their handles
 * through per-thread handle maps. Attach takes over a handle and registers the wrapper as
 * permanent. Detach unregisters the wrapper and hands the handle back without deleting it, and the
 * destructors delete whatever is still held. FromHandle looks a handle up in the map, while
 * MakeTemp and DropTemp make and discard wrappers that borrow a handle without owning it. Most
 * creation helpers go through Attach, so a null handle from a failed API call makes them return
 * FALSE.
 */
#include "platform/classlib/gdi.h"
#include "platform/classlib/afx_core.h"
#include <stdlib.h>
#include <string.h>

using GdiMap = afx_detail::HandleMap<CGdiObject, HGDIOBJ>;
using DcMap = afx_detail::HandleMap<CDC, HDC>;
using ImageListMap = afx_detail::HandleMap<CImageList, HIMAGELIST>;

// ---- CGdiObject

CGdiObject::~CGdiObject() { DeleteObject(); }

bool CGdiObject::Attach(HGDIOBJ h)
{
    // A null handle is refused and leaves the current handle untouched. Any handle already held is
    // deleted before the new one is taken, so it does not leak.
    if (!h) return false;
    if (m_hObject) DeleteObject();
    m_hObject = h;
    GdiMap::ForThread().SetPermanent(h, this);
    return true;
}

HGDIOBJ CGdiObject::Detach()
{
    // This releases ownership: the handle is returned still alive, and the caller is then
    // responsible for deleting it.
    HGDIOBJ h = m_hObject;
    if (h) GdiMap::ForThread().RemoveHandle(h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    // Returns FALSE when nothing was held. The map entry is removed before the GDI handle is
    // deleted.
    HGDIOBJ h = Detach();
    return h ? ::DeleteObject(h) : FALSE;
}

int CGdiObject::GetObject(int size, void* out) const
{
    // Copies up to size bytes of the object's description into out, and returns 0 when no handle
    // is held.
    return m_hObject ? ::GetObjectA(m_hObject, size, out) : 0;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    // stock objects are never deleted, so hold them without the map's ownership
    HGDIOBJ h = ::GetStockObject(index);
    if (!h) return FALSE;
    return Attach(h);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return GdiMap::ForThread().FromHandle(h); }

CGdiObject* CGdiObject::MakeTemp(HGDIOBJ h)
{
    // one wrapper class for every kind: the derived wrappers add no data
    CGdiObject* obj;
    // Unknown object types get the base wrapper. m_hObject is set directly rather than through
    // Attach, so the wrapper is not registered as permanent.
    switch (::GetObjectType(h)) {
        case OBJ_PEN:
        case OBJ_EXTPEN:
            obj = new CPen;
            break;
        case OBJ_BRUSH:
            obj = new CBrush;
            break;
        case OBJ_FONT:
            obj = new CFont;
            break;
        case OBJ_BITMAP:
            obj = new CBitmap;
            break;
        case OBJ_REGION:
            obj = new CRgn;
            break;
        case OBJ_PAL:
            obj = new CPalette;
            break;
        default:
            obj = new CGdiObject;
            break;
    }
    obj->m_hObject = h;
    return obj;
}

void CGdiObject::DropTemp(CGdiObject* obj)
{
    // The handle is cleared first, so the destructor's DeleteObject finds nothing and the borrowed
    // GDI object survives.
    obj->m_hObject = nullptr;
    delete obj;
}

// ---- brushes, fonts, bitmaps, palettes

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // A null bitmap gives FALSE without calling GDI.
    return bitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc)
{
    LOGFONTA lf;
    memset(&lf, 0, sizeof lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (faceName) lstrcpynA(lf.lfFaceName, faceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* font, CDC* dc)
{
    LOGFONTA lf = *font;
    HDC hdc = dc ? dc->m_hDC : ::GetDC(nullptr);
    // lfHeight holds tenths of a point: convert to device pixels
    POINT pt;
    pt.x = 0;
    // Example: at 96 pixels per inch, 120 tenths gives MulDiv(96, 120, 720) = 16 pixels. Both
    // points go through DPtoLP so the height is in the DC's logical units, and the negative sign
    // requests a character height rather than a cell height.
    pt.y = ::MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), lf.lfHeight, 720);
    ::DPtoLP(hdc, &pt, 1);
    POINT origin = {0, 0};
    ::DPtoLP(hdc, &origin, 1);
    lf.lfHeight = -abs(pt.y - origin.y);
    // The screen DC is released only when this function fetched it itself.
    if (!dc) ::ReleaseDC(nullptr, hdc);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
}
BOOL CBitmap::LoadBitmap(const char* name) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), name)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return dc && Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

CSize CBitmap::GetBitmapDimension() const
{
    SIZE s = {0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
    return s;
}

BOOL CPalette::CreateHalftonePalette(CDC* dc) { return dc && Attach(::CreateHalftonePalette(dc->m_hDC)); }

UINT CPalette::GetEntryCount() const
{
    // For a palette, GetObject writes only its entry count as a WORD, which is why this 2-byte
    // buffer is enough. The result stays 0 when no handle is held.
    WORD count = 0;
    GetObject(sizeof count, &count);
    return count;
}

// ---- CImageList

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Attach(HIMAGELIST h)
{
    // Follows the same ownership rules as CGdiObject::Attach, using the image-list map instead.
    if (!h) return FALSE;
    if (m_hImageList) DeleteImageList();
    m_hImageList = h;
    ImageListMap::ForThread().SetPermanent(h, this);
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h) ImageListMap::ForThread().RemoveHandle(h, this);
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    HIMAGELIST h = Detach();
    return h ? ImageList_Destroy(h) : FALSE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // flags carry the ILC_ colour and mask bits, and initial and grow set the list's starting and
    // growth capacity.
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    // Loads a bitmap resource as a strip of images, each cx pixels wide, and pixels of colour mask
    // become transparent.
    return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), cx, grow, mask,
                                       IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    // Returns the new image's index, or -1 on failure. A null mask bitmap adds the image without a
    // mask.
    return ImageList_Add(m_hImageList, image ? (HBITMAP)image->m_hObject : nullptr,
                         mask ? (HBITMAP)mask->m_hObject : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList, image ? (HBITMAP)image->m_hObject : nullptr, mask);
}

BOOL CImageList::Replace(int index, CBitmap* image, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, index, image ? (HBITMAP)image->m_hObject : nullptr,
                             mask ? (HBITMAP)mask->m_hObject : nullptr);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style)
{
    return dc && ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
}

CImageList* CImageList::FromHandle(HIMAGELIST h) { return ImageListMap::ForThread().FromHandle(h); }

CImageList* CImageList::MakeTemp(HIMAGELIST h)
{
    CImageList* obj = new CImageList;
    obj->m_hImageList = h;
    return obj;
}

void CImageList::DropTemp(CImageList* obj)
{
    obj->m_hImageList = nullptr;
    delete obj;
}

// ---- CDC

CDC::~CDC() { DeleteDC(); }

BOOL CDC::Attach(HDC h)
{
    if (!h) return FALSE;
    // The output and attribute handles are both set to h.
    m_hDC = m_hAttribDC = h;
    DcMap::ForThread().SetPermanent(h, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) DcMap::ForThread().RemoveHandle(h, this);
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    // Returns FALSE when no DC is held.
    HDC h = Detach();
    return h ? ::DeleteDC(h) : FALSE;
}

// A null dc makes a memory DC compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(const char* driver, const char* device, const char* output, const DEVMODEA* init)
{
    return Attach(::CreateDCA(driver, device, output, init));
}

BOOL CDC::CreateIC(const char* driver, const char* device, const char* output, const DEVMODEA* init)
{
    return Attach(::CreateICA(driver, device, output, init));
}

CDC* CDC::FromHandle(HDC h) { return DcMap::ForThread().FromHandle(h); }

CDC* CDC::MakeTemp(HDC h)
{
    CDC* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = h;
    return dc;
}

void CDC::DropTemp(CDC* obj)
{
    obj->m_hDC = obj->m_hAttribDC = nullptr;
    delete obj;
}

CPen* CDC::SelectObject(CPen* pen)
{
    // A null pen selects the stock black pen. The return value is the previous pen looked up
    // through the map, so the caller can select it back later.
    return CPen::FromHandle((HPEN)::SelectObject(m_hDC, pen ? pen->m_hObject : ::GetStockObject(BLACK_PEN)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    // A null brush selects the stock white brush.
    return CBrush::FromHandle(
        (HBRUSH)::SelectObject(m_hDC, brush ? brush->m_hObject : ::GetStockObject(WHITE_BRUSH)));
}

CFont* CDC::SelectObject(CFont* font)
{
    // A null font selects the stock system font.
    return CFont::FromHandle(
        (HFONT)::SelectObject(m_hDC, font ? font->m_hObject : ::GetStockObject(SYSTEM_FONT)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // There is no stock bitmap to fall back on, so a null or empty bitmap returns null without
    // touching the DC.
    if (!bitmap || !bitmap->m_hObject) return nullptr;
    return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, bitmap->m_hObject));
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object || !object->m_hObject) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

int CDC::SelectObject(CRgn* region)
{
    // For a region, SelectObject returns the region's complexity or ERROR rather than a handle,
    // which is why this overload returns an int.
    return region ? int((INT_PTR)::SelectObject(m_hDC, region->m_hObject)) : ERROR;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ h = ::GetStockObject(index);
    return h ? CGdiObject::FromHandle(::SelectObject(m_hDC, h)) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground)
{
    if (!palette) return nullptr;
    // A TRUE forceBackground selects the palette as a background palette.
    return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)palette->m_hObject, forceBackground));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color)
{
    // ExtTextOut with ETO_OPAQUE and no text fills r with the background colour, and the previous
    // background colour is restored afterwards.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // For a 10x10 rectangle at (0,0), the top row and left column are 9 long in topLeft. The right
    // column at x = 9 and the bottom row at y = 9 are 10 long in bottomRight, so bottomRight owns
    // the top-right, bottom-left and bottom-right corners.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CSize CDC::GetTextExtent(const char* text, int count) const
{
    SIZE s = {0, 0};
    // Null text or a non-positive count gives 0x0 without calling GDI.
    if (text && count > 0) ::GetTextExtentPoint32A(m_hDC, text, count, &s);
    return s;
}
