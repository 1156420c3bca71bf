// Shared set-up of the resource manager tests: a temp root folder, the log
// captured, and the fatal path's message box and process exit recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/media/resource_manager.h"
#include "tests/engine/engine_test_util.h"
#include "tests/engine/resource_test_dir.h"

// Collects what the fatal path would have shown or done. Each list is a function-local static, so
// it outlives every fixture and SetUp must clear it before each test.
struct FatalRecord {
    static std::vector<std::string>& Boxes() {
        static std::vector<std::string> boxes;
        return boxes;
    }
    static std::vector<unsigned>& Exits() {
        static std::vector<unsigned> exits;
        return exits;
    }
    // Records the message text, with a null text stored as an empty string, and answers IDOK so
    // the caller carries on as if the box had been confirmed.
    static int Box(HWND, const char* text, const char*, UINT) {
        Boxes().push_back(text ? text : "");
        return IDOK;
    }
    // Records the exit code instead of ending the process, so a test can check a fatal path and
    // keep running.
    static void Exit(unsigned code) { Exits().push_back(code); }
};

class ResourceTest : public ::testing::Test {
protected:
    // The manager is emptied before the hooks go in and before the root is switched. The old root
    // is saved first so that TearDown can put it back.
    void SetUp() override {
        rm_ = ResourceManager::GetInstance();
        Empty();
        FatalRecord::Boxes().clear();
        FatalRecord::Exits().clear();
        SetMessageBoxHook(FatalRecord::Box);
        SetProcessExitHook(FatalRecord::Exit);
        savedRoot_ = rm_->GetRootDir();
        rm_->SetRootDir(dir_.Path().c_str());
    }
    // Runs in the reverse order of SetUp: release everything while the temporary root is still
    // set, then restore the saved root and remove both hooks.
    void TearDown() override {
        Empty();
        rm_->SetRootDir(savedRoot_.c_str());
        SetMessageBoxHook(nullptr);
        SetProcessExitHook(nullptr);
    }
    // Calls ReleaseAll until the reference count drops below 2, then once more. A manager that
    // earlier code referenced several times therefore ends in the same released state as one
    // referenced once.
    void Empty() {
        while (rm_->GetRefCount() >= 2) rm_->ReleaseAll();
        rm_->ReleaseAll();
    }
    // Lower-case ASCII copy, as the manager stores relative paths.
    static std::string Lower(std::string s) {
        // Changes only the bytes 'A' to 'Z'. Other bytes, including those of multibyte text, are
        // copied unchanged.
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    ResourceManager* rm_ = nullptr;
    ResourceTestDir dir_;
    LogCapture log_;
    std::string savedRoot_;
};
