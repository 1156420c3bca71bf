/*
 * Hosts the chat history in a RichEdit 2.0 control and appends mark-up to it. AppendMarkup cuts
 * the mark-up with CutChatRuns and passes the runs to AppendRuns. AppendRuns inserts each face
 * through InsertFace and CImageDataObject::InsertPicture, inserts each text at the end, then
 * applies the formats. Each appended text is recorded in texts_ with its characters, runs and
 * pictures, and TrimHistory keeps their totals (textChars_, textRuns_, textPictures_) within
 * bounds by dropping the oldest texts from the control's start. Link runs are recorded by their
 * text in links_ for FindLink.
 */
#include "shell/controls/chat_rich_edit.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "net/net_log.h"
#include "net/system_utils.h"

IMPLEMENT_DYNAMIC(CChatRichEdit, CRichEditCtrl)

const char kChatFontFace[] = "宋体";

namespace {

// RICHED20.DLL, loaded by the first InitRichEditLibrary, freed at exit.
struct RichEditLibrary {
    // RICHED20.DLL registers the "RichEdit20A" class that Create asks for. The global's destructor
    // frees the library when the program's statics are destroyed.
    HMODULE module = nullptr;
    ~RichEditLibrary() {
        if (module) ::FreeLibrary(module);
    }
};
RichEditLibrary g_richEdit20;

// Counts the CImageDataObject instances alive: the constructor and destructor keep it current, and
// LiveCount reads it.
std::atomic<long> g_liveDataObjects{0};

// Releases one COM reference when it goes out of scope.
template <class T>
struct Held {
    // InsertPicture uses this so that every reference it takes is released on each exit, including
    // each AfxThrowOleException.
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
    // The library is loaded only once, and later calls just report whether it is loaded. A failing
    // AfxInitRichEdit returns false before any load.
    if (!g_richEdit20.module) g_richEdit20.module = ::LoadLibraryA("RICHED20.DLL");
    return g_richEdit20.module != nullptr;
}

// ---- CImageDataObject

long CImageDataObject::LiveCount() { return g_liveDataObjects.load(); }

CImageDataObject::CImageDataObject() { ++g_liveDataObjects; }

CImageDataObject::~CImageDataObject() {
    // release_ comes from SetData, and SetPictureData passes TRUE. So the bitmap medium is freed
    // here by ReleaseStgMedium, which deletes a GDI bitmap whose pUnkForRelease is null.
    if (release_) ::ReleaseStgMedium(&medium_);
    --g_liveDataObjects;
}

STDMETHODIMP CImageDataObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // Only these two interfaces are answered; OleCreateStaticFromData reaches the bitmap through
    // IDataObject.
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
    // The object deletes itself when the last reference goes. The count returned comes from the
    // decrement, not from the freed object.
    if (left == 0) delete this;
    return ULONG(left);
}

STDMETHODIMP CImageDataObject::GetData(FORMATETC*, STGMEDIUM* medium) {
    if (!medium) return E_POINTER;
    // The requested format is not checked, and each call gets its own copy of the stored bitmap.
    // The caller frees that copy (pUnkForRelease is null), so the stored bitmap stays for later
    // calls and for the destructor.
    HANDLE copy = ::OleDuplicateData(medium_.hBitmap, CF_BITMAP, 0);
    if (!copy) return E_HANDLE;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = static_cast<HBITMAP>(copy);
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CImageDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium) return E_POINTER;
    // The structures are stored as given; with release TRUE the object owns the medium from here
    // on.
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
    // lindex -1 asks for all of the data, and TYMED_GDI matches the HBITMAP medium.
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
    // format_ is the FORMATETC that SetPictureData stored, so the static object renders the bitmap
    // as CF_BITMAP. On failure null comes back, and *result holds the HRESULT.
    return SUCCEEDED(*result) ? object : nullptr;
}

void CImageDataObject::InsertPicture(IRichEditOle* ole, HBITMAP bitmap) {
    auto* self = new CImageDataObject();
    Held<IDataObject> data;
    self->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data.p));
    // SetPictureData hands the bitmap to the object with release TRUE before any check can throw,
    // so the caller no longer owns the bitmap.
    self->SetPictureData(bitmap);
    if (!ole) AfxThrowOleException(E_POINTER);

    Held<IOleClientSite> site;
    HRESULT hr = ole->GetClientSite(&site.p);
    if (FAILED(hr) || !site.p) AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    Held<ILockBytes> bytes;
    // The storage lives in global memory that is freed with the ILockBytes (fDeleteOnRelease
    // TRUE). The Held wrappers release only the references taken here.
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
    // REO_CP_SELECTION places the object at the current selection, which InsertFace moves to the
    // end first.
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
    // The window is made only after InitRichEditLibrary has loaded the library that owns the
    // RichEdit20A class; WS_CHILD is always added.
    return CWnd::CreateEx(0, "RichEdit20A", nullptr, style | WS_CHILD, rect, parent, id);
}

void CChatRichEdit::SetChatFont() {
    // The font is kept in font_ because WM_SETFONT does not take ownership. Without a window the
    // font is only created, not applied.
    font_.DeleteObject();
    font_.CreateFont(kChatFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                     OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, kChatFontFace);
    if (m_hWnd) SetFont(&font_, TRUE);
}

// The pointer carries a reference that the caller releases, as GetPictureCount and InsertFace do.
IRichEditOle* CChatRichEdit::GetOleInterface() { return m_hWnd ? GetIRichEditOle() : nullptr; }

void CChatRichEdit::AppendMarkup(const char* text) {
    if (!m_hWnd) return;
    int linesBefore = GetLineCount();
    const long before = GetCharCount();
    if (before != textChars_) {
        // Changed outside (the pane's clear): what is there counts as one text.
        texts_.clear();
        textChars_ = before;
        textRuns_ = 0;
        textPictures_ = GetPictureCount();
        // The entry is marked as ending a line so that TrimHistory can stop after dropping it. An
        // empty control keeps no entry.
        if (before > 0) texts_.push_back({textChars_, textRuns_, textPictures_, true});
    }
    CHARFORMATA controlDefault = {};
    // Runs start from the control's current default format, so StartChatFormat keeps the fields
    // that tags do not set.
    GetDefaultCharFormat(controlDefault);
    ChatTagOptions options;
    options.sizeCeiling = sizeCeiling_;
    options.linksEnabled = linksEnabled_;
    const char* markup = text ? text : "";
    const ChatRunList list = CutChatRuns(markup, controlDefault, options);
    if (list.bytesCut || list.runsCut || list.facesCut) {
        std::string bounds;
        // For a 5000-byte notice with links on, the log reads "chat: a text of 5000 bytes cut at
        // kChatLinkTextBytes (4096 bytes)".
        if (list.bytesCut && linksEnabled_)
            bounds += " kChatLinkTextBytes (" + std::to_string(kChatLinkTextBytes) + " bytes)";
        else if (list.bytesCut)
            bounds += " kChatTextBytes (" + std::to_string(kChatTextBytes) + " bytes)";
        if (list.runsCut) bounds += " kChatTextRuns (" + std::to_string(kChatTextRuns) + " insertions)";
        if (list.facesCut) bounds += " kChatTextFaces (" + std::to_string(kChatTextFaces) + " faces)";
        WriteLog("chat: a text of %u bytes cut at%s", unsigned(list.textBytes), bounds.c_str());
    }
    // No painting while the runs go in (each would lay the line out again on the screen).
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    if (shown) SetRedraw(FALSE);
    const long pictures = AppendRuns(list.runs);
    int linesAdded = GetLineCount() - linesBefore;
    // (a text that was cut still ends with its line break)
    HistoryText added = {GetCharCount() - before, long(list.runs.size()), pictures,
                         list.textBytes > 0 && markup[list.textBytes - 1] == '\n'};
    // Nothing is recorded when no characters went in, such as for an empty or tag-only text, so
    // every entry in texts_ covers characters that TrimHistory can delete.
    if (added.chars > 0) {
        texts_.push_back(added);
        textChars_ += added.chars;
        textRuns_ += added.runs;
        textPictures_ += added.pictures;
    }
    TrimHistory();
    if (shown) {
        // SetRedraw(TRUE) alone does not repaint, so the whole window, frame included, is
        // invalidated afterwards.
        SetRedraw(TRUE);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
    uint32_t os = 0;
    // When the flags cannot be read or name the Windows 95 family, the view scrolls by the added
    // line count; otherwise it jumps to the bottom.
    if (!GetOsVersionFlags(&os) || os < kNtFamilyFlags)
        LineScroll(linesAdded);
    else
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

long CChatRichEdit::AppendRuns(const std::vector<ChatRun>& runs) {
    // The texts go in one after another at the end, and each gets its format
    // before the next face: every run ends up as if inserted and formatted alone.
    struct Placed {
        long start, end;
        const ChatRun* run;
    };
    std::vector<Placed> placed;
    // placed collects the text runs inserted since the last face. format() selects each range and
    // sets its character format, then hides the selection so it is not shown.
    auto format = [&] {
        for (const Placed& p : placed) {
            SetSel(p.start, p.end);
            CHARFORMATA cf = p.run->format.cf;
            SetSelectionCharFormat(cf);
        }
        if (!placed.empty()) HideSelection(TRUE, FALSE);
        placed.clear();
    };
    bool atEnd = false;
    long pictures = 0;
    for (const ChatRun& run : runs) {
        if (run.face > 0) {
            // Pending formats are applied before the picture goes in at the end. atEnd is cleared
            // so that the next text moves the caret to the end again.
            format();
            pictures += InsertFace(run.face) ? 1 : 0;
            atEnd = false;
        }
        if (run.text.empty()) continue;
        // After a text, the caret already sits at the end of what ReplaceSel inserted, so SetSel
        // is needed only at the start and after a face.
        if (!atEnd) SetSel(-1, -1);
        long start = 0, end = 0;
        GetSel(start, end);
        ReplaceSel(run.text.c_str(), FALSE);
        // start is the caret before the insertion and end is the caret after it; format() later
        // selects this range.
        GetSel(end, end);
        atEnd = true;
        // Link runs are kept by their text so that a click on that text (FindLink) finds the
        // target and the sign flag.
        if (run.format.cf.dwEffects & CFE_LINK) links_.SetAt(run.text.c_str(), run.format);
        placed.push_back({start, end, &run});
    }
    format();
    // Only faces actually inserted are counted; a missing file or a failed insertion adds nothing.
    return pictures;
}

long CChatRichEdit::GetCharCount() const {
    if (!m_hWnd) return 0;
    // Code page 1200 counts UTF-16 characters, the units that SetSel and GetSel use, so the
    // history positions match. GTL_PRECISE asks for an exact figure rather than an estimate.
    GETTEXTLENGTHEX length = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    return long(SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
}

long CChatRichEdit::GetPictureCount() {
    IRichEditOle* ole = GetOleInterface();
    if (!ole) return 0;
    long n = ole->GetObjectCount();
    ole->Release();
    return n;
}

void CChatRichEdit::TrimHistory() {
    const char* bound = nullptr;
    long limit = 0;
    // The first bound exceeded, checked in the order characters, runs, pictures, names the log
    // line. Trimming starts only past these upper bounds and then goes down to the
    // kChatHistoryKeep bounds, so it does not run on every append.
    if (textChars_ > kChatHistoryChars)
        bound = "kChatHistoryChars", limit = kChatHistoryChars;
    else if (textRuns_ > kChatHistoryRuns)
        bound = "kChatHistoryRuns", limit = kChatHistoryRuns;
    else if (textPictures_ > kChatHistoryPictures)
        bound = "kChatHistoryPictures", limit = kChatHistoryPictures;
    if (!bound) return;
    long drop = 0;
    bool lineEnded = true;
    while (texts_.size() > 1) {
        // Dropping goes on while any total is above its keep bound or the last dropped text did
        // not end its line, so the cut lands on a line boundary. The newest text is always kept.
        bool over = textChars_ > kChatHistoryKeepChars || textRuns_ > kChatHistoryKeepRuns ||
                    textPictures_ > kChatHistoryKeepPictures;
        if (!over && lineEnded) break;
        const HistoryText& oldest = texts_.front();
        drop += oldest.chars;
        textChars_ -= oldest.chars;
        textRuns_ -= oldest.runs;
        textPictures_ -= oldest.pictures;
        lineEnded = oldest.endsLine;
        texts_.pop_front();
    }
    if (drop == 0) return;
    // drop is in the same character units as the recorded counts, so deleting 0..drop removes
    // exactly the dropped texts. The caret then returns to the end for the next append.
    SetSel(0, drop);
    ReplaceSel("", FALSE);
    SetSel(-1, -1);
    HideSelection(TRUE, FALSE);
    WriteLog("chat: history past %s (%ld): its oldest %ld characters dropped, %ld kept", bound, limit, drop,
             textChars_);
}

bool CChatRichEdit::FindLink(const char* text, CString* target, int32_t* signFlag) const {
    ChatCharFormat format;
    if (!text || !links_.Lookup(text, format)) {
        // On a miss the target is emptied, but signFlag keeps whatever value it had.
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
    // Face 12 reads faceFolder_ followed by "12.bmp".
    path.Format("%s%d.bmp", faceFolder_.GetString(), face);
    if (!PathExists(path, 0)) return false;
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // The bitmap is not deleted here, because InsertPicture hands it to the picture's data object.
    if (!bitmap) return false;
    SetSel(-1, -1);
    IRichEditOle* ole = GetOleInterface();
    bool inserted = false;
    // InsertPicture reports every failure as a COleException, a null ole included, so one catch
    // covers them all, and pictureFailures_ counts them.
    try {
        CImageDataObject::InsertPicture(ole, bitmap);
        inserted = true;
    } catch (const COleException& e) {
        // The picture is left out; the rest of the text is still appended.
        ++pictureFailures_;
        WriteLog("chat: face %d not inserted (0x%08lX)", face, static_cast<unsigned long>(e.m_sc));
    }
    // ole is released whether or not the insertion worked.
    if (ole) ole->Release();
    return inserted;
}
