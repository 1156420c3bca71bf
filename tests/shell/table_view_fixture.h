// A plain top-level window that the pane tests create their panes in. It is
// made once and kept (unmapping a shown window costs Wine a long wait).
#pragma once
#include <winsock2.h>

#include "platform/classlib/classlib.h"
#include "tests/harness/window_guard.h"

inline CWnd* PaneTestParent() {
    static CWnd* parent = nullptr;
    if (parent && ::IsWindow(parent->GetSafeHwnd())) return parent;
    parent = [] {
        auto* wnd = new CWnd;
        const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
        wnd->CreateEx(0, cls, "pane test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 800, 600,
                      nullptr, nullptr);
        ::SetPropA(wnd->GetSafeHwnd(), kKeptTestWindow, reinterpret_cast<HANDLE>(1));
        return wnd;
    }();
    return parent;
}

inline void PumpPaneMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The pane's rectangle in its parent's client coordinates.
inline RECT PaneRectInParent(CWnd* pane) {
    RECT r = {};
    ::GetWindowRect(pane->GetSafeHwnd(), &r);
    ::MapWindowPoints(nullptr, ::GetParent(pane->GetSafeHwnd()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Creates a pane (a view: it deletes itself when destroyed) in the cell.
template <class Pane>
bool CreatePaneIn(Pane* pane, const RECT& cell, UINT id = AFX_IDW_PANE_FIRST) {
    return pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, cell, PaneTestParent(), id, nullptr) !=
           FALSE;
}

#include <map>
#include <string>
#include <vector>

#include "shell/framework/skin_library.h"

// A skin library that hands out the test's bitmaps by name and records the
// calls the panes make. Installed while it lives.
struct PaneSkinLibrary : SkinLibrary {
    PaneSkinLibrary() { SetSkinLibrary(this); }
    ~PaneSkinLibrary() override { SetSkinLibrary(nullptr); }
    BOOL LoadSkin(const char*, int) override { return TRUE; }
    BOOL ChangeSkin(const char*, int) override { return TRUE; }
    BOOL EndSkin() override { return TRUE; }
    BOOL SkinFrame(HWND, int) override { return TRUE; }
    BOOL PrepareButton(HWND button, int) override {
        prepared.push_back(::GetDlgCtrlID(button));
        return TRUE;
    }
    BOOL BeforeHideChild(HWND child) override {
        hidden.push_back({child, ::IsWindowVisible(child) != FALSE});
        return TRUE;
    }
    HBITMAP GetBitmapRes(const char* name) override {
        auto it = bitmaps.find(name ? name : "");
        return it == bitmaps.end() ? nullptr : it->second;
    }
    BOOL SetBackgroundDC(HWND window, HDC dc) override {
        backgrounds.push_back({window, dc});
        return TRUE;
    }
    BOOL SetDialogEraseBkgnd(HWND, BOOL) override { return TRUE; }

    struct Hide {
        HWND child;
        bool wasVisible;
    };
    std::map<std::string, HBITMAP> bitmaps;
    std::vector<int> prepared;
    std::vector<Hide> hidden;
    std::vector<std::pair<HWND, HDC>> backgrounds;
};
