/*
 * Builds a child dialog from a dialog template resource. AfxCreateChildDialog copies the template
 * and rewrites its style word so the dialog is a plain child rather than a popup, then creates it
 * modelessly under the parent. The CWnd is hooked to the new window inside WM_INITDIALOG through
 * ChildDialogProc, and again after creation if that did not happen. The CreateParams on the
 * caller's stack carry the object and whether the attach succeeded. The control id and extra
 * styles are applied last.
 */
#include "platform/classlib/child_dialog.h"
#include "platform/classlib/afx_core.h"
#include <vector>
#include <string.h>

namespace {

// Styles stripped from the template, so a template drawn as a popup or modal frame comes out as a
// bare child; WS_VISIBLE is stripped so the pane stays hidden until addStyle asks for it, and
// WS_DISABLED so the pane takes input.
const DWORD kPopupStyles = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME |
                           WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE | WS_DISABLED;
// A DLGTEMPLATEEX begins with version 1 and the signature 0xFFFF; its style is at byte 12.
const size_t kExStyleOffset = 12;
// Fixed header sizes checked before the style is read: DLGTEMPLATE is 18 bytes (style 4, extended
// style 4, item count 2, four coordinates 8), and DLGTEMPLATEEX adds version 2, signature 2 and
// help id 4, giving 26.
const size_t kExHeaderSize = 26;
const size_t kHeaderSize = 18;

struct CreateParams {
    CWnd* self;
    bool attached;
};

// Used only to attach the CWnd at WM_INITDIALOG, whose lParam is the CreateParams pointer passed
// to CreateDialogIndirectParamA; it returns FALSE for every message.
INT_PTR CALLBACK ChildDialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG) return FALSE;
    CreateParams* params = reinterpret_cast<CreateParams*>(lParam);
    if (params && params->self && !params->attached)
        params->attached = params->self->SubclassWindow(hwnd) != FALSE;
    return FALSE;  // a pane does not take the focus when it is made
}

}  // namespace

BOOL AfxCreateChildDialog(CWnd* self, const char* templateName, HWND parent, UINT id, DWORD addStyle)
{
    // A CWnd that already owns a window is refused, since it can be subclassed to only one.
    if (!self || self->m_hWnd || !templateName || !parent) return FALSE;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(module, templateName, (LPCSTR)RT_DIALOG);
    if (!res) {
        AfxTrace("classlib: child dialog template not found\n");
        return FALSE;
    }
    DWORD size = ::SizeofResource(module, res);
    HGLOBAL block = ::LoadResource(module, res);
    const BYTE* src = block ? static_cast<const BYTE*>(::LockResource(block)) : nullptr;
    if (!src || size < kHeaderSize) return FALSE;
    // The locked resource is not written to; the style is patched in this private copy, which
    // lives until the dialog is created.
    std::vector<BYTE> copy(src, src + size);
    const WORD* words = reinterpret_cast<const WORD*>(copy.data());
    // In a plain DLGTEMPLATE the style is the first DWORD, at offset 0.
    bool extended = words[0] == 1 && words[1] == 0xFFFF;
    if (extended && size < kExHeaderSize) return FALSE;
    size_t offset = extended ? kExStyleOffset : 0;
    DWORD style;
    memcpy(&style, copy.data() + offset, sizeof style);
    // Example: WS_POPUP|WS_CAPTION|WS_VISIBLE|DS_SETFONT becomes WS_CHILD|DS_SETFONT; styles
    // outside kPopupStyles are kept.
    style = (style & ~kPopupStyles) | WS_CHILD;
    memcpy(copy.data() + offset, &style, sizeof style);

    CreateParams params = {self, false};
    HWND hwnd = ::CreateDialogIndirectParamA(module, reinterpret_cast<const DLGTEMPLATE*>(copy.data()),
                                             parent, &ChildDialogProc, reinterpret_cast<LPARAM>(&params));
    if (!hwnd) return FALSE;
    // Covers the case where the attach in WM_INITDIALOG did not happen; a window that cannot be
    // attached is destroyed so no child without an object remains.
    if (!params.attached && !self->SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    ::SetWindowLongPtrA(hwnd, GWLP_ID, (LONG_PTR)id);
    // Styles other than WS_VISIBLE are added with a frame change so borders take effect;
    // visibility comes last, with SW_SHOWNA, so showing the pane does not activate it.
    if (addStyle & ~WS_VISIBLE) self->ModifyStyle(0, addStyle & ~WS_VISIBLE, SWP_FRAMECHANGED);
    if (addStyle & WS_VISIBLE) ::ShowWindow(hwnd, SW_SHOWNA);
    return TRUE;
}
