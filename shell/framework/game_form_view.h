// CGameFormView: the base of every pane of the frame's splitter. A pane has
// no border (it is placed 1 pixel beyond its splitter cell on every side),
// erases no background (it paints all of it) and remembers its last size.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include "platform/classlib/classlib.h"

class CGameApp;

// Holds one COM interface pointer and releases it when destroyed.
class CInterfaceHolder {
public:
    CInterfaceHolder() = default;
    ~CInterfaceHolder() { Release(); }
    CInterfaceHolder(const CInterfaceHolder&) = delete;
    CInterfaceHolder& operator=(const CInterfaceHolder&) = delete;

    IUnknown* Get() const { return pointer_; }
    // Takes over one reference; the pointer held before is released.
    void Attach(IUnknown* pointer) {
        if (pointer == pointer_) return;
        Release();
        pointer_ = pointer;
    }
    void Release() {
        if (pointer_) pointer_->Release();
        pointer_ = nullptr;
    }

private:
    IUnknown* pointer_ = nullptr;
};

class CGameFormView : public CFormView {
    DECLARE_DYNAMIC(CGameFormView)
public:
    explicit CGameFormView(UINT templateId);
    ~CGameFormView() override;

    // Hides or shows a child; before hiding, the skin library is told of it.
    // Returns the previous visibility.
    virtual BOOL ShowControl(CWnd* child, int show);
    // Invalidates the whole client area (with erasing) and paints it now.
    virtual void Redraw();
    virtual CGameApp* GetApp();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

protected:
    void OnWindowPosChanging(WINDOWPOS* pos);
    BOOL OnEraseBkgnd(CDC* dc);
    // TRUE when the size is new (and not 0); derived panes act only then.
    BOOL OnSize(UINT type, int cx, int cy);

    int width_ = 0;
    int height_ = 0;
    CDC memoryDc_;
    CBitmap memoryBitmap_;
    CInterfaceHolder interfaceHolder_;

    DECLARE_MESSAGE_MAP()
};
