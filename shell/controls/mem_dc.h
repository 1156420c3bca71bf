// CMemDC: a device context that collects painting off-screen
// and copies it to its target when it is destroyed. The caller paints in the
// target's coordinates (the window origin is the rectangle's top-left). On a
// printer it takes over the target's contexts and paints straight through.
#pragma once
#include "platform/classlib/classlib.h"

class CMemDC : public CDC {
public:
    CMemDC(CDC* target, const CRect& rect);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }
    // True when the painting goes off-screen (the target is no printer).
    bool IsOffScreen() const { return offScreen_ != FALSE; }
    const CRect& GetRect() const { return rect_; }

private:
    CBitmap bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
    CDC* target_;
    CRect rect_;
    BOOL offScreen_;
};
