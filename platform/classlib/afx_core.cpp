/*
 * Keeps the instance and resource handles in file-scope globals, falling back to the running
 * program's module, and sends formatted trace lines to the debugger output.
 */
#include "platform/classlib/afx_core.h"
#include <stdio.h>
#include <stdarg.h>

namespace {
HINSTANCE g_instance = nullptr;
HINSTANCE g_resources = nullptr;
}  // namespace

HINSTANCE AfxGetInstanceHandle() { return g_instance ? g_instance : GetModuleHandleA(nullptr); }
void AfxSetInstanceHandle(HINSTANCE instance) { g_instance = instance; }
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE resources) { g_resources = resources; }

void AfxTrace(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The explicit terminator keeps the line a valid string even when formatting truncates or
    // fails.
    line[sizeof line - 1] = 0;
    OutputDebugStringA(line);
}
