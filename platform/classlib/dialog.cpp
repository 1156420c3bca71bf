/*
 * Loads dialog templates from the resource module and builds dialog windows from them, either
 * modeless through Create and CreateIndirect or modal through DoModal, which disables the root
 * owner and pumps messages itself until EndDialog clears the continue flag. Both paths go through
 * CreateFromTemplate, which wraps the system call in HookCreation and UnhookCreation so the window
 * can be tied to this object. DialogProc then finds the object by its handle, runs OnInitDialog
 * and may centre the dialog. The modal bits in m_nFlags and m_nModalResult are the state that
 * DoModal, RunModalLoop and EndDialog share.
 */
#include "platform/classlib/dialog.h"
#include "platform/classlib/win_thread.h"
#include "platform/classlib/afx_core.h"
#include <exception>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() : m_nIDHelp(0), m_lpszTemplateName(nullptr), m_pParentWnd(nullptr), m_nModalResult(-1) {}

// The template id doubles as the help id; MAKEINTRESOURCEA turns the id into a name that
// LoadTemplate can pass to FindResourceA unchanged.
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId),
      m_lpszTemplateName(MAKEINTRESOURCEA(templateId)),
      m_pParentWnd(parent),
      m_nModalResult(-1)
{
}

CDialog::CDialog(const char* templateName, CWnd* parent)
    : m_nIDHelp(0), m_lpszTemplateName(templateName), m_pParentWnd(parent), m_nModalResult(-1)
{
}

CDialog::~CDialog()
{
    // The IsWindow check skips a handle that is stale because its window was already destroyed.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

const DLGTEMPLATE* CDialog::LoadTemplate(const char* name) const
{
    // A default-constructed dialog has no template name, so DoModal gets nullptr here and returns
    // -1.
    if (!name) return nullptr;
    HINSTANCE module = AfxGetResourceHandle();
    // The search uses the module from AfxGetResourceHandle, which need not be the executable.
    HRSRC res = ::FindResourceA(module, name, (LPCSTR)RT_DIALOG);
    if (!res) return nullptr;
    HGLOBAL block = ::LoadResource(module, res);
    return block ? static_cast<const DLGTEMPLATE*>(::LockResource(block)) : nullptr;
}

namespace {

// A pop-up dialog that was hidden and did not move or show itself during its
// initialisation is centred over its owner (over the work area without one).
void CentreAfterInit(CDialog* dialog, HWND hwnd, const RECT& before, DWORD styleBefore)
{
    // Centring is skipped if OnInitDialog destroyed the window or the object no longer owns this
    // handle.
    if (!::IsWindow(hwnd) || dialog->GetSafeHwnd() != hwnd) return;
    if (styleBefore & WS_VISIBLE) return;
    if (::GetWindowLongA(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_CHILD)) return;
    RECT after;
    ::GetWindowRect(hwnd, &after);
    // A dialog that positioned itself during initialisation keeps its own position.
    if (after.left != before.left || after.top != before.top) return;
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    // Centring is also skipped when the owner is hidden.
    if (owner && !::IsWindowVisible(owner)) return;
    dialog->CenterWindow();
}

}  // namespace

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    // Only WM_INITDIALOG is handled here. Returning FALSE for every other message leaves it to the
    // dialog manager's default processing.
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* dialog = static_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    // TRUE lets the system give focus to the first control even when no CDialog is attached to the
    // handle.
    if (!dialog || !dialog->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
    RECT before;
    ::GetWindowRect(hwnd, &before);
    const DWORD styleBefore = DWORD(::GetWindowLongA(hwnd, GWL_STYLE));
    BOOL result = TRUE;
    // Exceptions are caught so they never unwind through the system callback. In that case result
    // stays TRUE and the dialog still appears.
    try {
        result = dialog->OnInitDialog();
    } catch (const std::exception& e) {
        AfxTrace("classlib: OnInitDialog threw: %s\n", e.what());
    } catch (...) {
        AfxTrace("classlib: OnInitDialog threw\n");
    }
    CentreAfterInit(dialog, hwnd, before, styleBefore);
    // TRUE asks the system to set the focus; FALSE means OnInitDialog set it itself.
    return result;
}

HWND CDialog::CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND parent)
{
    HookCreation(this);
    HWND hwnd =
        ::CreateDialogIndirectParamA(AfxGetResourceHandle(), dialogTemplate, parent, &CDialog::DialogProc, 0);
    UnhookCreation();
    if (!hwnd) return nullptr;
    if (!m_hWnd) AttachAndSubclass(hwnd);  // not seen by the hook (should not happen)
    return hwnd;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    // Only an integer resource id replaces m_nIDHelp; a string name leaves it unchanged.
    if (IS_INTRESOURCE(templateName)) m_nIDHelp = (UINT)(UINT_PTR)templateName;
    const DLGTEMPLATE* t = LoadTemplate(templateName);
    if (!t) {
        AfxTrace("classlib: dialog template not found\n");
        return FALSE;
    }
    return CreateIndirect(t, parent);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    if (m_hWnd || !dialogTemplate) return FALSE;
    // Without a parent the dialog is owned by the thread's main window, so it stays above it.
    if (!parent) parent = AfxGetMainWnd();
    m_pParentWnd = parent;
    // With the modal bits cleared, a later EndDialog takes the modeless branch and only hides the
    // window.
    m_nFlags &= ~(kFlagModal | kFlagContinueModal);
    return CreateFromTemplate(dialogTemplate, parent->GetSafeHwnd()) != nullptr;
}

INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE* t = LoadTemplate(m_lpszTemplateName);
    if (!t || m_hWnd) return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        parent = main ? main->GetSafeHwnd() : nullptr;
    }
    // The top-level ancestor is the window that gets disabled, so passing a child window as parent
    // still blocks input to the whole window.
    if (parent) parent = ::GetAncestor(parent, GA_ROOT);
    bool reenable = false;
    // Only a parent this call disabled is re-enabled later; one already disabled by an outer modal
    // dialog stays disabled.
    if (parent && ::IsWindowEnabled(parent)) {
        ::EnableWindow(parent, FALSE);
        reenable = true;
    }
    m_nModalResult = -1;
    m_nFlags |= kFlagModal | kFlagContinueModal;
    HWND hwnd = CreateFromTemplate(t, parent);
    // If OnInitDialog already called EndDialog, the continue flag is clear and the loop never
    // runs.
    if (hwnd && (m_nFlags & kFlagContinueModal)) {
        if (!::IsWindowVisible(hwnd)) ::ShowWindow(hwnd, SW_SHOWNORMAL);
        RunModalLoop();
    }
    // The parent is re-enabled and reactivated before the dialog is hidden and destroyed, so
    // activation returns to the parent rather than moving to another window.
    if (reenable) ::EnableWindow(parent, TRUE);
    if (parent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    m_nFlags &= ~(kFlagModal | kFlagContinueModal);
    // The result stays -1 when the window could not be made or was destroyed without EndDialog.
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    HWND self = m_hWnd;
    // The loop ends when EndDialog clears the flag or when the window is destroyed by some other
    // route.
    while ((m_nFlags & kFlagContinueModal) && ::IsWindow(self)) {
        MSG msg;
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage((int)msg.wParam);  // the outer loop must see the quit too
            break;
        }
        // A negative result from GetMessageA is an error, which also ends the loop.
        if (got < 0) break;
        BOOL taken = FALSE;
        try {
            // If pretranslation throws, the message counts as handled and is dropped.
            taken = AfxPreTranslateMessage(&msg);
        } catch (...) {
            taken = TRUE;
        }
        if (!taken) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

BOOL CDialog::OnInitDialog()
{
    // UpdateData(FALSE) copies member values into the controls.
    UpdateData(FALSE);
    return TRUE;  // the system sets the focus
}

void CDialog::OnOK()
{
    // When validation fails the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    // In the modal case the window itself is destroyed later by DoModal, once the loop has
    // returned.
    if (m_nFlags & kFlagModal) {
        m_nFlags &= ~kFlagContinueModal;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, result);  // a modeless dialog is only hidden
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd) return FALSE;
    // Only keyboard messages are routed to IsDialogMessageA, which handles Tab, arrow and
    // default-button keys.
    bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    if (!keyboard) return FALSE;
    // Keys meant for windows outside this dialog are not handled here.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}
