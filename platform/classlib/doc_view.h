// Documents, views and the single-document template: the template creates a
// document, a frame (LoadFrame with a creation context) and the frame's view
// from their run-time classes; the frame then sends every view its initial
// update.
#pragma once
#include <vector>
#include "platform/classlib/wnd.h"
#include "platform/classlib/collections.h"

class CDocument;
class CView;
class CFrameWnd;
class CDocTemplate;

// First id of a frame's panes (the view, a splitter and the splitter's panes).
const UINT AFX_IDW_PANE_FIRST = 0xE900;
const UINT AFX_IDW_PANE_LAST = 0xE9FF;
// Sent by the frame to each of its descendants once the frame is complete (no parameters).
const UINT WM_INITIALUPDATE = 0x0364;

// What the template hands to the frame's creation, and the frame to its panes.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;  // pos becomes null after the last view
    int GetViewCount() const { return (int)m_views.size(); }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // ---- overridables
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    virtual void
    OnCloseDocument();  // destroys the frames of its views, then deletes itself when m_bAutoDelete
    virtual void DeleteContents() {}
    virtual BOOL SaveModified() { return TRUE; }
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void OnChangedViewList();

    BOOL m_bAutoDelete;

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate;
    BOOL m_bModified;
    std::vector<CView*> m_views;
    friend class CDocTemplate;
    friend class CSingleDocTemplate;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    // ---- overridables
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();  // OnUpdate(nullptr, 0, nullptr)
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override;  // a view deletes itself

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument* m_pDocument;
    friend class CDocument;
    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    ~CDocTemplate() override;
    UINT GetResourceId() const { return m_nIDResource; }

    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
    virtual void CloseAllDocuments(BOOL endSession);

    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    CDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    UINT m_nIDResource;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    // null path: a new document (OnNewDocument); the frame becomes the thread's main window when it has none
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& pos) const override;

protected:
    CDocument* m_pOnlyDoc;
};

// The program's command line as the shell commands see it.
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    CCommandLineInfo();
    ~CCommandLineInfo() override;
    // One argument: flag is true when it began with '-' or '/' (which is then left out).
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    int m_nShellCommand;
    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    CString m_strFileName;
};

// The application's document templates (owned from here on; deleted by AfxDeleteDocTemplates).
void AfxAddDocTemplate(CDocTemplate* docTemplate);
int AfxGetDocTemplateCount();
CDocTemplate* AfxGetDocTemplate(int index);
void AfxDeleteDocTemplates();
// Splits the program's command line into arguments and hands each to info.ParseParam.
void AfxParseCommandLine(CCommandLineInfo& info);
// The same over a given argument list (argv[0], the program, is not passed on).
void AfxParseCommandLine(CCommandLineInfo& info, int argc, char** argv);
// FileNew: the first template's new document (frame and views); FileOpen: the same with the file's
// name; FileNothing: nothing. FALSE when the command failed.
BOOL AfxProcessShellCommand(CCommandLineInfo& info);
