// CFormView: a view whose content is a child dialog made from a template.
// DoDataExchange binds its controls (DDX_Control) at the initial update.
#pragma once
#include "platform/classlib/doc_view.h"

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT templateId);
    explicit CFormView(const char* templateName);
    ~CFormView() override;

    // Makes the child dialog at rect under parent with control id id; WS_VISIBLE and WS_BORDER of
    // style are applied, and the view joins the context's document.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;

    void OnInitialUpdate() override;  // UpdateData(FALSE), then the view's update
    void OnDraw(CDC* dc) override;    // the dialog paints itself
    BOOL PreTranslateMessage(MSG* msg) override;

    const char* m_lpszTemplateName;
    UINT m_nIDHelp;
};
