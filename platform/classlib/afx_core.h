// Module-wide handles of the class library: the instance and the module whose
// resources (dialog templates, strings, menus, bitmaps) are loaded.
#pragma once
#include <windows.h>

HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE instance);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);

// Writes one diagnostic line (a handler that threw, a failed creation) to the
// debugger output; the class library has no log file of its own.
void AfxTrace(const char* format, ...);
