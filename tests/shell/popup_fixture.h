// Popup timers that never fire: a test moves a sliding popup on by sending
// its timer messages itself.
#pragma once
#include "shell/controls/popup_notify_dlg.h"

struct NoPopupTimers : PopupTimers {
    void Start(HWND, UINT_PTR, UINT) override {}
    void Stop(HWND, UINT_PTR) override {}
};
