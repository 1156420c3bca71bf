/*
 * Construction selects a bitmap sized to the rectangle into a compatible DC; destruction blits it
 * to the same spot on the target, then frees it.
 */
#include "shell/controls/mem_dc.h"

CMemDC::CMemDC(CDC* target, const CRect& rect)
    : target_(target), rect_(rect), offScreen_(!target->IsPrinting()) {
    if (offScreen_) {
        CreateCompatibleDC(target_);
        bitmap_.CreateCompatibleBitmap(target_, rect_.Width(), rect_.Height());
        oldBitmap_ = ::SelectObject(m_hDC, bitmap_.m_hObject);
        // Maps the rectangle's top-left to bitmap pixel 0,0: for a rectangle at (100,50), drawing
        // at (100,50) lands in the bitmap's corner.
        SetWindowOrg(rect_.left, rect_.top);
    } else {
        // Borrowed, never deleted here.
        m_bPrinting = target_->m_bPrinting;
        m_hDC = target_->m_hDC;
        m_hAttribDC = target_->m_hAttribDC;
    }
}

CMemDC::~CMemDC() {
    if (offScreen_) {
        target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), this, rect_.left, rect_.top,
                        SRCCOPY);
        if (oldBitmap_) ::SelectObject(m_hDC, oldBitmap_);
        oldBitmap_ = nullptr;
        bitmap_.DeleteObject();
        DeleteDC();
    } else {
        m_hDC = m_hAttribDC = nullptr;
    }
}
