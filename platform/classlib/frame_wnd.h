// Frame windows and control bars. The frame lays out its control bars along
// its top edge and gives the rest of its client area to the pane with id
// AFX_IDW_PANE_FIRST (a view or a splitter).
#pragma once
#include "platform/classlib/doc_view.h"

// Frame styles, removed before the window is made.
const DWORD FWS_ADDTOTITLE = 0x00008000L;
const DWORD FWS_PREFIXTITLE = 0x00004000L;
const DWORD FWS_SNAPTOBARS = 0x00002000L;
const DWORD AFX_FWS_MASK_ = FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS;

// Control-bar styles (the bar's own style word, not the window's).
const DWORD CBRS_ALIGN_LEFT = 0x1000;
const DWORD CBRS_ALIGN_TOP = 0x2000;
const DWORD CBRS_ALIGN_RIGHT = 0x4000;
const DWORD CBRS_ALIGN_BOTTOM = 0x8000;
const DWORD CBRS_ALIGN_ANY = 0xF000;
const DWORD CBRS_BORDER_BOTTOM = 0x0800;
const DWORD CBRS_TOOLTIPS = 0x0010;
const DWORD CBRS_FLYBY = 0x0020;
const DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
const DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    // The bar's size along a docked edge: full width (stretch) by its own height.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);

    CSize m_sizeDefault;  // the bar's own size (a dialog bar: its template's)

protected:
    DWORD m_dwStyle;
    CFrameWnd* m_pDockSite;
    DECLARE_MESSAGE_MAP()
};

// A control bar whose content is a child dialog made from a template.
class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;
    // style: CBRS_ flags; the bar is visible and docked at the edge CBRS_ALIGN_ names.
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    virtual BOOL Create(CWnd* parent, const char* templateName, UINT style, UINT id);
    BOOL PreTranslateMessage(MSG* msg) override;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the frame with the resources of id (the title from the string of that id up to
    // its first '\n', the icon and the menu of that id when they exist).
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(const char* className, const char* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

    // ---- overridables
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void GetMessageString(UINT id, CString& message) const;
    void PostNcDestroy() override;  // a frame deletes itself
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    static const CRect rectDefault;
    UINT m_nIDHelp;
    BOOL m_bAutoMenuEnable;
    HACCEL m_hAccelTable;
    bool* m_pDeletedFlag;  // set when PostNcDestroy deletes the frame (creation failure checks)

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSetFocus(CWnd* old);

    CView* m_pViewActive;
    CString m_strTitle;
    DWORD m_dwFrameStyle;  // the FWS_ bits taken out in PreCreateWindow
    bool m_inLayout;
    DECLARE_MESSAGE_MAP()
};
