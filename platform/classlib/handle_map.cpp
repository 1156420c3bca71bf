/*
 * Frees every temporary wrapper of the calling thread by calling each registered map's deleteTemp
 * callback.
 */
#include "platform/classlib/handle_map.h"

void AfxDeleteTempObjects()
{
    afx_detail::ThreadState* state = afx_detail::GetThreadState();
    // A slot is skipped unless both its map and its callback are set, which HandleMap::ForThread
    // does together on first use.
    for (int i = 0; i < afx_detail::kMaxMapKinds; ++i)
        if (state->maps[i] && state->deleteTemp[i]) state->deleteTemp[i](state->maps[i]);
}
