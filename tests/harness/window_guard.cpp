// Linked into every test program: a window that a test shows and leaves shown
// is hidden when the test ends (and named on the output), so no later test of
// the program finds it on its screen. A window that a fixture keeps on purpose
// for many tests carries the property kKeptTestWindow and is left alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <set>

#include "tests/harness/window_guard.h"

namespace {

BOOL CALLBACK CollectShown(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(window) && !GetPropA(window, kKeptTestWindow))
        reinterpret_cast<std::set<HWND>*>(param)->insert(window);
    return TRUE;
}

std::set<HWND> ShownWindows() {
    std::set<HWND> shown;
    EnumWindows(CollectShown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

class WindowGuard : public ::testing::EmptyTestEventListener {
    std::set<HWND> before_;

    void OnTestStart(const ::testing::TestInfo&) override { before_ = ShownWindows(); }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        for (HWND window : ShownWindows()) {
            if (before_.count(window)) continue;
            char cls[128] = {}, title[128] = {};
            GetClassNameA(window, cls, sizeof cls);
            GetWindowTextA(window, title, sizeof title);
            std::printf("[window guard] %s.%s left a window shown (class \"%s\", title \"%s\"): hidden\n",
                        test.test_suite_name(), test.name(), cls, title);
            ShowWindow(window, SW_HIDE);
        }
    }
};

struct Install {
    Install() { ::testing::UnitTest::GetInstance()->listeners().Append(new WindowGuard); }
} install;

}  // namespace
