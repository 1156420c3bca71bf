#include "shell/controls/chat_rich_edit.h"

#include <atomic>
#include <cstdio>

#include "net/net_log.h"
#include "net/system_utils.h"

IMPLEMENT_DYNAMIC(CChatRichEdit, CRichEditCtrl)

const char kChatFontFace[] = "宋体";

namespace {

// RICHED20.DLL, loaded by the first InitRichEditLibrary, freed at exit.
struct RichEditLibrary {
    HMODULE module = nullptr;
    ~RichEditLibrary() {
        if (module) ::FreeLibrary(module);
    }
};
RichEditLibrary g_richEdit20;

std::atomic<long> g_liveDataObjects{0};

// Releases one COM reference when it goes out of scope.
template <class T>
struct Held {
    T* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
};

// Below this the operating system belongs to the Windows 95 family.
constexpr uint32_t kNtFamilyFlags = 16;

}  // namespace

bool InitRichEditLibrary() {
    if (!AfxInitRichEdit()) return false;
    if (!g_richEdit20.module) g_richEdit20.module = ::LoadLibraryA("RICHED20.DLL");
    return g_richEdit20.module != nullptr;
}

// ---- CImageDataObject

long CImageDataObject::LiveCount() { return g_liveDataObjects.load(); }

CImageDataObject::CImageDataObject() { ++g_liveDataObjects; }

CImageDataObject::~CImageDataObject() {
    if (release_) ::ReleaseStgMedium(&medium_);
    --g_liveDataObjects;
}

STDMETHODIMP CImageDataObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        AddRef();
        *out = static_cast<IDataObject*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CImageDataObject::AddRef() { return ULONG(::InterlockedIncrement(&refs_)); }

STDMETHODIMP_(ULONG) CImageDataObject::Release() {
    LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return ULONG(left);
}

STDMETHODIMP CImageDataObject::GetData(FORMATETC*, STGMEDIUM* medium) {
    if (!medium) return E_POINTER;
    HANDLE copy = ::OleDuplicateData(medium_.hBitmap, CF_BITMAP, 0);
    if (!copy) return E_HANDLE;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = static_cast<HBITMAP>(copy);
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CImageDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium) return E_POINTER;
    format_ = *format;
    medium_ = *medium;
    release_ = release;
    return S_OK;
}

void CImageDataObject::SetPictureData(HBITMAP bitmap) {
    FORMATETC format = {};
    format.cfFormat = CF_BITMAP;
    format.ptd = nullptr;
    format.dwAspect = DVASPECT_CONTENT;
    format.lindex = -1;
    format.tymed = TYMED_GDI;
    STGMEDIUM medium = {};
    medium.tymed = TYMED_GDI;
    medium.hBitmap = bitmap;
    medium.pUnkForRelease = nullptr;
    SetData(&format, &medium, TRUE);
}

IOleObject* CImageDataObject::CreateStaticObject(IOleClientSite* site, IStorage* storage, HRESULT* result) {
    IOleObject* object = nullptr;
    *result = ::OleCreateStaticFromData(this, IID_IOleObject, OLERENDER_FORMAT, &format_, site, storage,
                                        reinterpret_cast<void**>(&object));
    return SUCCEEDED(*result) ? object : nullptr;
}

void CImageDataObject::InsertPicture(IRichEditOle* ole, HBITMAP bitmap) {
    auto* self = new CImageDataObject();
    Held<IDataObject> data;
    self->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data.p));
    self->SetPictureData(bitmap);
    if (!ole) AfxThrowOleException(E_POINTER);

    Held<IOleClientSite> site;
    HRESULT hr = ole->GetClientSite(&site.p);
    if (FAILED(hr) || !site.p) AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    Held<ILockBytes> bytes;
    hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes.p);
    if (FAILED(hr)) AfxThrowOleException(hr);
    Held<IStorage> storage;
    hr = ::StgCreateDocfileOnILockBytes(bytes.p, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                        &storage.p);
    if (FAILED(hr)) AfxThrowOleException(hr);
    Held<IOleObject> object;
    object.p = self->CreateStaticObject(site.p, storage.p, &hr);
    if (!object.p) AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    ::OleSetContainedObject(object.p, TRUE);

    REOBJECT reobject = {};
    reobject.cbStruct = sizeof reobject;
    hr = object.p->GetUserClassID(&reobject.clsid);
    if (FAILED(hr)) AfxThrowOleException(hr);
    reobject.cp = REO_CP_SELECTION;
    reobject.dvaspect = DVASPECT_CONTENT;
    reobject.poleobj = object.p;
    reobject.polesite = site.p;
    reobject.pstg = storage.p;
    reobject.dwFlags = 0;
    hr = ole->InsertObject(&reobject);
    if (FAILED(hr)) AfxThrowOleException(hr);
}

// ---- CChatRichEdit

CChatRichEdit::CChatRichEdit() = default;
CChatRichEdit::~CChatRichEdit() = default;

void CChatRichEdit::EnableAutoUrlDetect(BOOL on) { SendMessage(EM_AUTOURLDETECT, on ? TRUE : FALSE); }

BOOL CChatRichEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!InitRichEditLibrary()) return FALSE;
    return CWnd::CreateEx(0, "RichEdit20A", nullptr, style | WS_CHILD, rect, parent, id);
}

void CChatRichEdit::SetChatFont() {
    font_.DeleteObject();
    font_.CreateFont(kChatFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                     OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, kChatFontFace);
    if (m_hWnd) SetFont(&font_, TRUE);
}

IRichEditOle* CChatRichEdit::GetOleInterface() { return m_hWnd ? GetIRichEditOle() : nullptr; }

void CChatRichEdit::AppendMarkup(const char* text) {
    if (!m_hWnd) return;
    int linesBefore = GetLineCount();
    for (const std::string& piece : SplitChatPieces(text ? text : "")) AppendPiece(piece);
    uint32_t os = 0;
    if (!GetOsVersionFlags(&os) || os < kNtFamilyFlags)
        LineScroll(GetLineCount() - linesBefore);
    else
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CChatRichEdit::AppendPiece(const std::string& piece) {
    if (piece.empty()) return;
    CHARFORMATA controlDefault = {};
    GetDefaultCharFormat(controlDefault);
    ChatCharFormat format;
    StartChatFormat(&format, controlDefault);
    std::string text = piece;
    size_t tag = ChatTagLength(piece);
    if (tag) {
        ChatTagOptions options;
        options.sizeCeiling = sizeCeiling_;
        options.linksEnabled = linksEnabled_;
        int face = ParseChatTag(piece.data(), tag, options, &format);
        if (face > 0) InsertFace(face);
        text = piece.substr(tag);
    }
    SetSel(-1, -1);
    long start = 0, end = 0;
    GetSel(start, end);
    ReplaceSel(text.c_str(), FALSE);
    if (format.cf.dwEffects & CFE_LINK) links_.SetAt(text.c_str(), format);
    SetSel(start, -1);
    SetSelectionCharFormat(format.cf);
    HideSelection(TRUE, FALSE);
}

bool CChatRichEdit::FindLink(const char* text, CString* target, int32_t* signFlag) const {
    ChatCharFormat format;
    if (!text || !links_.Lookup(text, format)) {
        if (target) target->Empty();
        return false;
    }
    if (target) *target = format.linkTarget;
    if (signFlag) *signFlag = format.signFlag;
    return true;
}

bool CChatRichEdit::InsertFace(int face) {
    if (!m_hWnd || face <= 0) return false;
    CString path;
    path.Format("%s%d.bmp", faceFolder_.GetString(), face);
    if (!PathExists(path, 0)) return false;
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return false;
    SetSel(-1, -1);
    IRichEditOle* ole = GetOleInterface();
    bool inserted = false;
    try {
        CImageDataObject::InsertPicture(ole, bitmap);
        inserted = true;
    } catch (const COleException& e) {
        // The picture is left out; the rest of the text is still appended.
        ++pictureFailures_;
        WriteLog("chat: face %d not inserted (0x%08lX)", face, static_cast<unsigned long>(e.m_sc));
    }
    if (ole) ole->Release();
    return inserted;
}
