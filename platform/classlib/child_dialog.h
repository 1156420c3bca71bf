// Child dialogs as window content (form views, dialog bars): the dialog is
// made from its template as a child of the parent, whatever popup styles the
// template carries, and its window is subclassed to the given CWnd.
#pragma once
#include "platform/classlib/wnd.h"

// Makes the child dialog of template name under parent with control id id and the extra
// window styles addStyle (WS_VISIBLE, WS_BORDER...). FALSE when the template is missing or the
// window cannot be made.
BOOL AfxCreateChildDialog(CWnd* self, const char* templateName, HWND parent, UINT id, DWORD addStyle);
