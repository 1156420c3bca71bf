// CDialog: a dialog from a template in the program's resources, modal
// (DoModal runs the library's own loop, so PreTranslateMessage of the dialog
// and its controls runs as for any window) or modeless (Create).
#pragma once
#include "platform/classlib/wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // modeless
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(const char* templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);
    // modal: the EndDialog value, -1 when the template cannot be loaded or the dialog not made
    virtual INT_PTR DoModal();

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* msg) override;

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* control)
    {
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)control->GetSafeHwnd(), 1);
    }
    void SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
    DWORD GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
    void MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }
    BOOL IsModal() const { return (m_nFlags & kFlagModal) != 0; }

    UINT m_nIDHelp;
    const char* m_lpszTemplateName;
    CWnd* m_pParentWnd;

protected:
    int m_nModalResult;
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    const DLGTEMPLATE* LoadTemplate(const char* name) const;
    HWND CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND parent);
    void RunModalLoop();

    DECLARE_MESSAGE_MAP()
};
