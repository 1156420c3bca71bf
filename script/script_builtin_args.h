// Readers of a built-in function's arguments: argument i is parameter i of
// the calling context.
#pragma once

#include <windows.h>

#include <cstddef>

#include "script/script_context.h"

inline int ArgInt(const ScriptContext* context, size_t index) { return context->GetParam(index).ToInt(); }

inline double ArgDouble(const ScriptContext* context, size_t index) {
    return context->GetParam(index).ToDouble();
}

inline COLORREF ArgColour(const ScriptContext* context, size_t index) {
    return static_cast<COLORREF>(context->GetParam(index).ToInt());
}
