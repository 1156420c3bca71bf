// Per-thread state of the class library, kept in one Win32 TLS slot (no
// compiler thread-locals: their run-time support at thread exit is avoided in
// the library's threads).
#pragma once
#include <windows.h>

class CWinThread;
class CWnd;

namespace afx_detail {

// Wrapper kinds with a handle map: GDI objects, DCs, image lists, windows, menus, and spares.
const int kMaxMapKinds = 12;

struct ThreadState {
    CWinThread* thread;        // the library's object of this thread
    MSG current;               // the message the window procedure is handling
    CWnd* pendingCreate;       // the CWnd whose window is being created
    HHOOK cbtHook;             // the creation hook of this thread
    void* maps[kMaxMapKinds];  // handle maps by kind
    void (*deleteTemp[kMaxMapKinds])(void* map);
    void (*release[kMaxMapKinds])(void* map);
    POINT lastMovePoint;  // idle detection: the last mouse move seen
    UINT lastMoveMessage;
    BOOL quitPosted;  // AfxPostQuitMessage ran on this thread; its WM_QUIT is not yet taken
};

// The calling thread's state, made on first use.
ThreadState* GetThreadState();
// Frees the calling thread's state and everything in its maps (end of a library thread).
void FreeThreadState();
// A new map kind (once per wrapper kind, process-wide).
int NextMapKind();

}  // namespace afx_detail
