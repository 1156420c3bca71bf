#include "net_test_environment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/log_file.h"

namespace nettest {

const std::string& TestLogFolder() {
    static const std::string folder = [] {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        return std::string(temp) + "mrlk_net_tests_" + std::to_string(GetCurrentProcessId()) + "\\";
    }();
    return folder;
}

namespace {

class LogFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        CreateDirectoryA(TestLogFolder().c_str(), nullptr);
        SetLogFolder(TestLogFolder().c_str());
    }
    void TearDown() override {
        SetLogFolder(nullptr);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((TestLogFolder() + "*.log").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((TestLogFolder() + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(TestLogFolder().c_str());
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new LogFolderEnvironment);

}  // namespace
}  // namespace nettest
