/*
 * Each line's file path is built fresh from the folder override or the program's folder, the
 * prefix and the date, then the line is appended under one mutex that SetLogFolder also takes; the
 * clock is a plain function pointer read by LogNow.
 */
#include "base/log_file.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

LogClockFn g_clock = nullptr;
std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

// The running program's folder, ending in a separator.
bool ProgramFolder(std::string* folder)
{
    char path[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the name was cut off, so it is refused.
    if (n == 0 || n >= MAX_PATH) return false;
    const char* end = path + n;
    while (end > path && end[-1] != '\\' && end[-1] != '/') --end;
    if (end == path) return false;
    folder->assign(path, static_cast<size_t>(end - path));
    return true;
}

LogTime SystemLocalTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    LogTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    return t;
}

}  // namespace

void SetLogClock(LogClockFn clock) { g_clock = clock; }

LogTime LogNow() { return g_clock ? g_clock() : SystemLocalTime(); }

void SetLogFolder(const char* folder)
{
    std::lock_guard<std::mutex> hold(FileLock());
    FolderOverride() = folder ? folder : "";
}

bool AppendLogLine(const char* prefix, const LogTime& time, const char* line, size_t length)
{
    if (!prefix || !line) return false;
    std::lock_guard<std::mutex> hold(FileLock());
    std::string path;
    if (!FolderOverride().empty()) {
        path = FolderOverride();
    } else if (!ProgramFolder(&path)) {
        return false;
    }
    // A prefix longer than kMaxLogPrefixChars is cut there.
    path.append(prefix, strnlen(prefix, kMaxLogPrefixChars));
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d.log", time.year, time.month, time.day);
    path += date;
    // Binary mode: the line brings its own "\r\n".
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
    // A failed close also fails the line, as buffered bytes may only reach the file then.
    bool ok = std::fwrite(line, 1, length, file) == length;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

void ReplaceControlChars(char* text)
{
    if (!text) return;
    // Bytes 0x80 and above are left as they are.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
        if ((*p < 0x20 && *p != '\t') || *p == 0x7F) *p = '?';
}
