// CSortHeaderCtrl: the report list's header. Owner-drawn cells show their
// caption clipped to the cell and, for the sort column, a bevelled triangle.
#pragma once
#include "platform/classlib/classlib.h"

class CSortHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CSortHeaderCtrl)
public:
    CSortHeaderCtrl();
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    int sortColumn_ = -1;
    bool ascending_ = true;
};
