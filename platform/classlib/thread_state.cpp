/*
 * Keeps each thread's library state in one TLS slot: GetThreadState creates a zeroed record on
 * first use, FreeThreadState lets each map kind release its map, unhooks and frees the record, and
 * NextMapKind numbers map kinds process-wide.
 */
#include "platform/classlib/thread_state.h"
#include "platform/classlib/afx_core.h"

namespace afx_detail {
namespace {
DWORD TlsIndex()
{
    // The slot is allocated once per process, on the first call from any thread.
    static const DWORD index = ::TlsAlloc();
    return index;
}
LONG g_kinds = 0;
}  // namespace

ThreadState* GetThreadState()
{
    DWORD index = TlsIndex();
    ThreadState* state = static_cast<ThreadState*>(::TlsGetValue(index));
    if (!state) {
        state =
            static_cast<ThreadState*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadState)));
        if (!state) {
            AfxTrace("classlib: no memory for the thread state\n");
            ::RaiseException(STATUS_NO_MEMORY, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        }
        state->lastMovePoint.x = state->lastMovePoint.y = -1;
        ::TlsSetValue(index, state);
    }
    return state;
}

void FreeThreadState()
{
    DWORD index = TlsIndex();
    ThreadState* state = static_cast<ThreadState*>(::TlsGetValue(index));
    if (!state) return;
    for (int i = 0; i < kMaxMapKinds; ++i)
        if (state->maps[i] && state->release[i]) state->release[i](state->maps[i]);
    if (state->cbtHook) ::UnhookWindowsHookEx(state->cbtHook);
    ::TlsSetValue(index, nullptr);
    ::HeapFree(::GetProcessHeap(), 0, state);
}

int NextMapKind()
{
    // The increment returns the new count, so the first kind is 0; a thirteenth request raises a
    // noncontinuable exception.
    LONG kind = ::InterlockedIncrement(&g_kinds) - 1;
    if (kind >= kMaxMapKinds) {
        AfxTrace("classlib: too many handle-map kinds\n");
        ::RaiseException(STATUS_INVALID_PARAMETER, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    return (int)kind;
}

}  // namespace afx_detail
