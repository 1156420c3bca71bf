/*
 * Links documents, views and frame windows, and creates them from registered templates. A document
 * lists its views and each view points back to its document. AddView and RemoveView keep both
 * sides in step, and the destructors on each side unlink. A template makes a document from its
 * runtime class, then a frame through LoadFrame with a CCreateContext carrying the document and
 * the view class, so a view made during frame creation adds itself to the document in OnCreate.
 * CSingleDocTemplate holds one document at a time and closes the old one before opening another;
 * AfxProcessShellCommand hands parsed command-line requests to the first registered template.
 */
#include "platform/classlib/doc_view.h"
#include "platform/classlib/frame_wnd.h"
#include "platform/classlib/win_thread.h"
#include "platform/classlib/afx_core.h"
#include <algorithm>
#include <stdlib.h>

// ---- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() : m_bAutoDelete(TRUE), m_pDocTemplate(nullptr), m_bModified(FALSE) {}

CDocument::~CDocument()
{
    // Back pointers are cleared so that views outliving the document do not call RemoveView on it
    // from their destructors.
    for (CView* view : m_views) view->m_pDocument = nullptr;
    m_views.clear();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) { m_strTitle = title ? title : ""; }
void CDocument::SetPathName(const char* path)
{
    m_strPathName = path ? path : "";
    // The title is the text after the last backslash or slash: "C:\docs\a.txt" gives "a.txt", and
    // a path ending in a separator gives an empty title.
    const char* p = m_strPathName;
    const char* name = p;
    for (; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    SetTitle(name);
}

void CDocument::AddView(CView* view)
{
    // Null views and views already listed are ignored, so each view appears once.
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    // A view not in the list is ignored and its back pointer is left as it is.
    if (it == m_views.end()) return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {}

// A position is the index of the next view plus one.
POSITION CDocument::GetFirstViewPosition() const
{
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>((INT_PTR)1);
}

CView* CDocument::GetNextView(POSITION& pos) const
{
    // A position that is null, out of range or stale after a removal yields nullptr and ends the
    // walk. With three views, positions run 1, 2, 3 and then null.
    INT_PTR i = reinterpret_cast<INT_PTR>(pos) - 1;
    if (i < 0 || i >= (INT_PTR)m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* view = m_views[(size_t)i];
    pos = i + 1 < (INT_PTR)m_views.size() ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return view;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The loop works on a copy, so an OnUpdate that adds or removes views cannot invalidate the
    // iteration.
    std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument()
{
    // A new document clears its contents and path but keeps its title.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    DeleteContents();
    SetPathName(path);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

void CDocument::OnCloseDocument()
{
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;  // the views going away must not delete us meanwhile
    // Frames are gathered as handles first, because destroying a frame destroys its views and so
    // shrinks m_views while it would be iterated.
    std::vector<HWND> frames;
    for (CView* view : m_views) {
        CFrameWnd* frame = view->GetParentFrame();
        // Several views in one frame give that frame only once.
        if (frame && frame->m_hWnd && std::find(frames.begin(), frames.end(), frame->m_hWnd) == frames.end())
            frames.push_back(frame->m_hWnd);
    }
    for (HWND h : frames)
        if (::IsWindow(h)) ::DestroyWindow(h);
    DeleteContents();
    m_bAutoDelete = autoDelete;
    // After this self-delete the caller must not touch the document.
    if (m_bAutoDelete) delete this;
}

// ---- CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView()
{
    if (m_pDocument) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // The walk up the parent chain returns the first ancestor registered as a CFrameWnd, or null
    // when the view has no window.
    for (HWND h = m_hWnd ? ::GetParent(m_hWnd) : nullptr; h; h = ::GetParent(h)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(wnd);
    }
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A window class is registered only when the caller named none. It takes double clicks,
    // redraws on resize, the arrow cursor and the window background colour.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                           ::LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    // Callers creating a view must pass a CCreateContext or null as lpCreateParams, because the
    // pointer is cast without a check.
    CCreateContext* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* frame = GetParentFrame();
    // The frame's active view is cleared so it does not keep a pointer to this dying view.
    if (frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

// By default the initial update is an OnUpdate with no sender, which repaints the whole view.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}

// Views are deleted when their window goes, so they must be allocated with new.
void CView::PostNcDestroy() { delete this; }

// ---- templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass), m_nIDResource(idResource)
{
}

CDocTemplate::~CDocTemplate() {}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    CDocument* doc = dynamic_cast<CDocument*>(object);
    // A missing class, or one that does not derive from CDocument, is deleted (a null delete does
    // nothing) and nullptr is returned.
    if (!doc) {
        delete object;
        AfxTrace("classlib: the document class cannot be created\n");
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        AfxTrace("classlib: the frame class cannot be created\n");
        return nullptr;
    }
    bool deleted = false;
    // The flag lives on this stack frame, so it is cleared before returning unless the frame
    // deleted itself, in which case the frame must not be touched.
    frame->m_pDeletedFlag = &deleted;
    BOOL made = frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    if (!deleted) frame->m_pDeletedFlag = nullptr;
    if (!made) {
        // a frame whose window was made and then failed has deleted itself in PostNcDestroy;
        // one that never got a window is still ours
        if (!deleted) delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

// The base template only sets the back pointer and keeps no list of documents.
void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* doc) { doc->m_pDocTemplate = nullptr; }

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    // Each pass restarts from the first document, since closing one removes it. If the same
    // document is still first afterwards, the loop stops instead of spinning.
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (doc) doc->OnCloseDocument();
        pos = GetFirstDocPosition();
        if (pos && GetNextDoc(pos) == doc) break;  // a document that refused to go
        // Reset because the check above advanced pos.
        pos = GetFirstDocPosition();
    }
}

CSingleDocTemplate::CSingleDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass), m_pOnlyDoc(nullptr)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        // The document's template pointer is cleared before the delete, so its destructor does not
        // call RemoveDocument on this template while it is being destroyed.
        CDocument* doc = m_pOnlyDoc;
        m_pOnlyDoc = nullptr;
        doc->m_pDocTemplate = nullptr;
        delete doc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? reinterpret_cast<POSITION>((INT_PTR)1) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const
{
    // Any non-null position yields the one document and ends the walk.
    CDocument* doc = pos ? m_pOnlyDoc : nullptr;
    pos = nullptr;
    return doc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    if (m_pOnlyDoc) {
        // one document at a time: the old one goes with its frame
        if (!m_pOnlyDoc->SaveModified()) return nullptr;
        m_pOnlyDoc->OnCloseDocument();
        // If the old document is still registered, for example because auto-delete was off, no new
        // one is opened.
        if (m_pOnlyDoc) return nullptr;
    }
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a failed frame must not take the document with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // Deleting the document runs its destructor, which calls RemoveDocument and so clears
        // m_pOnlyDoc.
        delete doc;
        return nullptr;
    }
    // A null path means a new, empty document.
    BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        // The handle is read before the frame goes, and auto-delete is turned off so that only the
        // delete below frees the document.
        HWND h = frame->m_hWnd;
        doc->m_bAutoDelete = FALSE;
        if (::IsWindow(h)) ::DestroyWindow(h);
        delete doc;
        return nullptr;
    }
    if (!path) doc->SetTitle("Untitled");
    CWinThread* thread = AfxGetThread();
    // The first frame opened becomes the thread's main window if it has none.
    if (thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// ---- command line and the application's templates

CCommandLineInfo::CCommandLineInfo()
    : m_nShellCommand(FileNew), m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE)
{
}

CCommandLineInfo::~CCommandLineInfo() {}

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL)
{
    if (!param) return;
    // Flags are matched case-insensitively; "embedding" and "automation" also turn off the splash,
    // and unknown flags are ignored.
    if (flag) {
        if (lstrcmpiA(param, "nologo") == 0)
            m_bShowSplash = FALSE;
        else if (lstrcmpiA(param, "embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(param, "automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        }
        return;
    }
    // Only the first plain argument becomes the file to open; later ones are ignored.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

namespace {
std::vector<CDocTemplate*>& Templates()
{
    // The registry owns the templates it holds; AfxDeleteDocTemplates deletes them.
    static std::vector<CDocTemplate*> templates;
    return templates;
}
}  // namespace

void AfxAddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate) Templates().push_back(docTemplate);
}

int AfxGetDocTemplateCount() { return (int)Templates().size(); }

CDocTemplate* AfxGetDocTemplate(int index)
{
    if (index < 0 || index >= (int)Templates().size()) return nullptr;
    return Templates()[(size_t)index];
}

void AfxDeleteDocTemplates()
{
    std::vector<CDocTemplate*> all;
    // The registry is emptied before the deletes, so a template destructor that queries it finds
    // nothing.
    all.swap(Templates());
    for (CDocTemplate* t : all) delete t;
}

void AfxParseCommandLine(CCommandLineInfo& info, int argc, char** argv)
{
    // argv[0] is skipped, and a leading '-' or '/' is stripped to mark a flag. "/nologo a.txt"
    // turns off the splash and sets FileOpen with a.txt.
    for (int i = 1; i < argc; ++i) {
        const char* p = argv[i];
        if (!p) continue;
        BOOL flag = (p[0] == '-' || p[0] == '/') ? TRUE : FALSE;
        info.ParseParam(flag ? p + 1 : p, flag, i == argc - 1);
    }
}

void AfxParseCommandLine(CCommandLineInfo& info) { AfxParseCommandLine(info, __argc, __argv); }

BOOL AfxProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNothing:
            return TRUE;
        case CCommandLineInfo::FileNew:
        case CCommandLineInfo::FileOpen: {
            // Only the first registered template serves new and open requests.
            CDocTemplate* t = AfxGetDocTemplate(0);
            if (!t) {
                AfxTrace("classlib: no document template\n");
                return FALSE;
            }
            const char* path = info.m_nShellCommand == CCommandLineInfo::FileOpen
                                   ? (const char*)info.m_strFileName
                                   : nullptr;
            return t->OpenDocumentFile(path, TRUE) != nullptr;
        }
        // Any other shell command fails.
        default:
            return FALSE;
    }
}
