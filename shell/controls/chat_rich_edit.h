// CChatRichEdit: the chat pane's history. It turns a chat
// mark-up text (shell/controls/chat_markup.h) into formatted rich text:
// coloured, sized and styled runs, face pictures as static OLE objects and
// clickable links, whose targets it keeps by their displayed text.
// CImageDataObject is the data object that carries one face bitmap into
// OleCreateStaticFromData.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <richedit.h>
#include <richole.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/classlib/classlib.h"
#include "shell/controls/chat_markup.h"

// The class library's rich-edit initialisation (the window class "RICHEDIT"),
// then RICHED20.DLL, loaded once and freed at exit. True when RICHED20.DLL is loaded.
bool InitRichEditLibrary();

// A COM data object holding one bitmap (CF_BITMAP, TYMED_GDI).
class CImageDataObject : public IDataObject {
public:
    // Inserts the bitmap at the control's selection as a static picture
    // object. Throws COleException with the failing result; the data object
    // owns the bitmap from the start (it is freed with the object even when
    // the insertion fails).
    static void InsertPicture(IRichEditOle* ole, HBITMAP bitmap);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IDataObject
    STDMETHOD(GetData)(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHOD(GetDataHere)(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHOD(QueryGetData)(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(SetData)(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHOD(EnumFormatEtc)(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHOD(DAdvise)(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(DUnadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // Live data objects (for the reference-count tests).
    static long LiveCount();

private:
    CImageDataObject();
    virtual ~CImageDataObject();
    void SetPictureData(HBITMAP bitmap);
    IOleObject* CreateStaticObject(IOleClientSite* site, IStorage* storage, HRESULT* result);

    LONG refs_ = 0;
    FORMATETC format_ = {};
    STGMEDIUM medium_ = {};
    BOOL release_ = FALSE;
};

constexpr LONG kChatPaneSizeCeiling = 300;   // chat lines
constexpr LONG kChatLinkSizeCeiling = 3000;  // texts appended with links
extern const char kChatFontFace[];           // "宋体"
constexpr int kChatFontHeight = -12;

// The history's bounds: past any of them its oldest texts go, whole and up
// to the end of a line, down to the kept sizes (a third or a quarter at once,
// so that the drop is rare); a text's pictures go with it.
// kChatHistoryChars and one text's kChatLinkTextBytes stay below the
// control's default text limit of 32767 characters; 16384 kept are hundreds
// of lines.
constexpr long kChatHistoryChars = 24576;
constexpr long kChatHistoryKeepChars = 16384;
// Every run in the history makes each later insertion and format dearer: a
// line makes 2 to 6, so 768 kept are well over a hundred lines.
constexpr long kChatHistoryRuns = 1024;
constexpr long kChatHistoryKeepRuns = 768;
// Every picture is an OLE object with a copy of its bitmap, and it too makes
// later insertions dearer: 128 are many screens of faces.
constexpr long kChatHistoryPictures = 128;
constexpr long kChatHistoryKeepPictures = 96;

class CChatRichEdit : public CRichEditCtrl {
    DECLARE_DYNAMIC(CChatRichEdit)
public:
    CChatRichEdit();
    ~CChatRichEdit() override;

    // ---- the control's own virtual operations
    virtual void EnableAutoUrlDetect(BOOL on);
    // Creates a "RichEdit20A" window (the chat pane uses its template's control instead).
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The history font: "宋体", -12, weight 400, GB2312, set with redraw.
    void SetChatFont();
    CFont& GetChatFont() { return font_; }
    void SetMaxTextSize(LONG ceiling) { sizeCeiling_ = ceiling; }
    LONG GetMaxTextSize() const { return sizeCeiling_; }
    void SetFaceFolder(const char* folder) { faceFolder_ = folder ? folder : ""; }
    const CString& GetFaceFolder() const { return faceFolder_; }
    void SetLinksEnabled(BOOL on) { linksEnabled_ = on != FALSE; }
    bool AreLinksEnabled() const { return linksEnabled_; }

    // Appends a mark-up text at the end (within the bounds of one text,
    // chat_markup.h), keeps the history within its bounds and scrolls to the end.
    void AppendMarkup(const char* text);
    // The history's length in the control's positions (a face is one) and its pictures.
    long GetCharCount() const;
    long GetPictureCount();
    // The link record of a displayed text: its target and sign flag. False
    // (target empty, sign flag untouched) when there is none.
    bool FindLink(const char* text, CString* target, int32_t* signFlag) const;
    size_t GetLinkRecordCount() const { return size_t(links_.GetCount()); }
    // Inserts face picture n ("%s%d.bmp" of the face folder) at the end.
    // False when there is no such picture or it could not be inserted; an
    // OLE failure is caught here and stops nothing but the picture.
    bool InsertFace(int face);
    // The OLE failures caught by InsertFace so far.
    int GetPictureFailures() const { return pictureFailures_; }

protected:
    // Appends the runs at the end; the pictures inserted.
    long AppendRuns(const std::vector<ChatRun>& runs);
    // Drops the oldest texts when the history is past a bound; the newest stays.
    void TrimHistory();
    // The control's OLE interface (one reference), or null; tests replace it.
    virtual IRichEditOle* GetOleInterface();

    LONG sizeCeiling_ = kChatDefaultCeiling;
    CFont font_;
    CString faceFolder_;
    bool linksEnabled_ = true;
    CMap<CString, const char*, ChatCharFormat, const ChatCharFormat&> links_;
    int pictureFailures_ = 0;
    // What each text appended added to the history, oldest first, and the sums.
    struct HistoryText {
        long chars;
        long runs;
        long pictures;
        bool endsLine;
    };
    std::deque<HistoryText> texts_;
    long textChars_ = 0, textRuns_ = 0, textPictures_ = 0;
};
