// "%d" of a value, for the panes' list cells.
#pragma once
#include <cstdint>

#include "platform/classlib/cstring.h"

inline CString DecimalText(int32_t value) {
    CString text;
    text.Format("%d", int(value));
    return text;
}
