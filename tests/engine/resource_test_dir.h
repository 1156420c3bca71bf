// A throwaway folder under the system's temp folder for resource and sound
// tests; its files are removed with it.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// Owns one uniquely named folder under the temp folder, plus every file and subfolder made through
// it, and deletes them all when destroyed.
class ResourceTestDir {
public:
    // The name joins the process id with a counter shared by all instances, so two folders in one
    // process or in two processes differ. The trailing backslash lets names be appended directly.
    // If GetTempPathA fails, temp stays empty and the folder is made relative to the current
    // directory.
    ResourceTestDir() {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        char name[64];
        std::snprintf(name, sizeof name, "mrlk_res_%lu_%u\\", GetCurrentProcessId(), ++Counter());
        path_ = std::string(temp) + name;
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    // Entries go newest first, so files written into a MakeDir folder go before that folder. Each
    // entry gets both calls because the vector does not record whether it is a file or a folder.
    ~ResourceTestDir() {
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
            DeleteFileA(it->c_str());
            RemoveDirectoryA(it->c_str());
        }
        RemoveDirectoryA(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    // The path is recorded even when fopen fails, and an empty vector gives an empty file.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string full = path_ + name;
        FILE* f = std::fopen(full.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        files_.push_back(full);
        return full;
    }
    std::string Write(const std::string& name, const std::string& text) {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The returned path ends with a backslash so it can be passed straight back as a Write name
    // prefix.
    std::string MakeDir(const std::string& name) {
        const std::string full = path_ + name;
        CreateDirectoryA(full.c_str(), nullptr);
        files_.push_back(full);
        return full + "\\";
    }

private:
    // A function-local static, so the header needs no separate definition of the counter.
    static unsigned& Counter() {
        static unsigned n = 0;
        return n;
    }
    std::string path_;
    std::vector<std::string> files_;
};
