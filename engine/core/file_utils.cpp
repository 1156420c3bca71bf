/*
 * Gives the engine helpers for the program's folder and file paths, message boxes and main-window
 * control. Message boxes go through a hook that can be swapped out. It also reads a whole file,
 * splits paths, lower-cases and splits text while stepping over double-byte GBK characters, and
 * grows heap arrays. GetProgramDir fills a static buffer once, and ProgramPath and
 * FileExistsInProgramDir share another static buffer that each call overwrites. MemPool keeps a
 * singly linked list of blocks: Init frees every block and then makes the first, NewBlock appends
 * at the tail, and FreeBlocks cuts the list at a given block.
 */
#include "engine/core/file_utils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/engine_log.h"
#include "platform/classlib/win_thread.h"
#include "platform/classlib/wnd.h"

namespace {

// While this is null, ShowMessageBox calls MessageBoxA.
MessageBoxFn g_messageBox = nullptr;

// A byte that starts a double-byte GBK character.
bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Offset just past the last '\' or '/' outside double-byte characters.
size_t NameStart(const char* path) {
    size_t start = 0;
    for (size_t i = 0; path[i];) {
        // A lead byte skips its trail byte too, so a trail byte of 0x5C is not taken for '\'. The
        // path[i + 1] check keeps a lone lead byte at the end from stepping past the NUL. For
        // example, "a\b.txt" gives 2.
        if (IsLeadByte(path[i]) && path[i + 1]) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/') start = i + 1;
        ++i;
    }
    return start;
}

// Offset of the last '.' in the file name, or npos.
size_t DotInName(const char* path, size_t start) {
    // The search starts at the name, so a dot in a folder name does not count. For example,
    // "dir.v1\file" gives npos.
    size_t dot = std::string::npos;
    for (size_t i = start; path[i];) {
        if (IsLeadByte(path[i]) && path[i + 1]) {
            i += 2;
            continue;
        }
        if (path[i] == '.') dot = i;
        ++i;
    }
    return dot;
}

void CopyBounded(char* out, size_t outSize, const char* a, const char* b) {
    // snprintf cuts the result to outSize - 1 bytes and ends it with a NUL. A null part is treated
    // as empty.
    std::snprintf(out, outSize, "%s%s", a ? a : "", b ? b : "");
}

}  // namespace

void SetMessageBoxHook(MessageBoxFn fn) { g_messageBox = fn; }

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (g_messageBox) return g_messageBox(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

void ShowLastErrorBox(const char* operation) {
    // The error code is read first, before FormatMessageA or anything else can change it.
    const DWORD error = GetLastError();
    char system[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, sizeof system, nullptr);
    char text[kEngineLogMessageMax + 1];
    std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %s", operation ? operation : "", system);
    ShowMessageBox(nullptr, text, "错误", MB_OK | MB_ICONERROR);
}

HWND GetMainWindowHandle() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

void PostMainWindowQuit() {
    if (HWND main = GetMainWindowHandle())
        AfxPostQuitMessageTo(main, 0);
    else
        AfxPostQuitMessage(0);
}

bool IsMainWindowVisible() {
    HWND main = GetMainWindowHandle();
    return main && IsWindowVisible(main);
}

const char* GetProgramDir() {
    static char dir[kEnginePathMax + 1] = "";
    static bool found = false;
    if (!found) {
        char path[MAX_PATH] = "";
        DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        // A return equal to the buffer size means the path was cut, so it is treated as a failure
        // and gives an empty folder. found is still set, so the call is not retried.
        if (n >= sizeof path) n = 0;
        path[n] = 0;
        // The name is cut after the last backslash, keeping that backslash. For example,
        // "C:\Game\run.exe" gives "C:\Game\".
        char* slash = std::strrchr(path, '\\');
        if (slash)
            slash[1] = 0;
        else
            path[0] = 0;
        CopyBounded(dir, sizeof dir, path, nullptr);
        found = true;
    }
    return dir;
}

const char* ProgramPath(const char* name) {
    static char path[kEnginePathMax + 1];
    // Each call overwrites the same buffer, so a result must be used before the next call.
    CopyBounded(path, sizeof path, GetProgramDir(), name);
    return path;
}

bool FileExistsInProgramDir(const char* name) {
    WIN32_FIND_DATAA data;
    // FindFirstFileA also finds a folder of that name.
    HANDLE find = FindFirstFileA(ProgramPath(name), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

char* ReadWholeFile(const char* path, size_t* length) {
    // The length is zeroed first, so it reads 0 after any failure.
    if (length) *length = 0;
    if (!path || !*path) return nullptr;
    std::string fixed(path);
    for (char& c : fixed)
        if (c == '/') c = '\\';
    FILE* file = std::fopen(fixed.c_str(), "rb");
    if (!file) {
        WriteGameLogF("文件%s 打开失败!", fixed.c_str());
        return nullptr;
    }
    char* buffer = nullptr;
    long size = -1;
    // The size comes from ftell after seeking to the end. It stays -1 if either call fails, which
    // leaves the buffer null.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        // The extra byte holds the closing NUL. With nothrow, running out of memory ends in the
        // same log line as a failed open.
        buffer = new (std::nothrow) char[static_cast<size_t>(size) + 1];
        // A short read drops the buffer.
        if (buffer && std::fread(buffer, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
            delete[] buffer;
            buffer = nullptr;
        }
    }
    std::fclose(file);
    if (!buffer) {
        WriteGameLogF("文件%s 打开失败!", fixed.c_str());
        return nullptr;
    }
    // An empty file gives a one-byte buffer that holds only the NUL.
    buffer[size] = 0;
    if (length) *length = static_cast<size_t>(size);
    return buffer;
}

std::string GetPathExtension(const char* path) {
    if (!path) return std::string();
    const size_t start = NameStart(path);
    const size_t dot = DotInName(path, start);
    if (dot == std::string::npos) return std::string();
    // The extension keeps its dot. For example, "Data\Intro.PPS" gives ".pps".
    std::string ext(path + dot);
    if (ext.size() > kEnginePathMax) ext.resize(kEnginePathMax);
    ToLowerGbk(&ext[0]);
    return ext;
}

std::string GetPathTitle(const char* path) {
    if (!path) return std::string();
    const size_t start = NameStart(path);
    const size_t dot = DotInName(path, start);
    // The last dot splits the name. For example, "a\b.c.txt" gives the title "b.c".
    std::string title =
        dot == std::string::npos ? std::string(path + start) : std::string(path + start, dot - start);
    if (title.size() > kEnginePathMax) title.resize(kEnginePathMax);
    return title;
}

void ToLowerGbk(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p) {
        // A GBK trail byte can fall in 'A'..'Z', so it is skipped. A lead byte at the end of the
        // text stops the loop.
        if (IsLeadByte(*p)) {
            if (!p[1]) break;
            ++p;
        } else if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
}

int ParseInt(const char* text) { return text ? std::atoi(text) : 0; }

int SplitByComma(const char* text, std::vector<std::string>* parts) {
    if (!text || !*text || !parts) return 0;
    int count = 0;
    const char* start = text;
    // Empty parts between commas are kept, but a trailing one is dropped. For example, "a,,b,"
    // gives "a", "" and "b", a count of 3.
    for (const char* p = text;; ++p) {
        if (*p == ',') {
            parts->emplace_back(start, p);
            ++count;
            start = p + 1;
        } else if (!*p) {
            if (p != start) {
                parts->emplace_back(start, p);
                ++count;
            }
            break;
        }
    }
    return count;
}

std::string QuotedPart(const std::string& value) {
    const size_t first = value.find('"');
    const size_t last = value.rfind('"');
    // With a single quote, first equals last and the value comes back whole. For example, x"hi"y
    // gives hi.
    if (first == std::string::npos || first == last) return value;
    return value.substr(first + 1, last - first - 1);
}

void* GrowArrayHeap(void* block, size_t elementSize, uint32_t* capacity, uint32_t extra) {
    if (!capacity || elementSize == 0) return block;
    const uint64_t old = *capacity;
    // For example, capacity 8 grows to 16 when extra is 0, and to 11 when extra is 3. Capacity 0
    // with extra 0 gives 0, which leaves the block unchanged.
    const uint64_t count = extra != 0 ? old + extra : old * 2;
    // The count is worked out in 64 bits, so these checks catch a byte size too large for size_t
    // and a count too large for uint32_t.
    if (count == 0 || count > SIZE_MAX / elementSize || count > UINT32_MAX) return block;
    // The () zero-fills the new elements past the old ones.
    uint8_t* grown = new (std::nothrow) uint8_t[static_cast<size_t>(count) * elementSize]();
    if (!grown) return block;
    if (block && old) std::memcpy(grown, block, static_cast<size_t>(old) * elementSize);
    // The block must come from new[] as bytes, from here or from a caller that pairs with
    // FreeArrayHeap. A null block is allowed.
    delete[] static_cast<uint8_t*>(block);
    *capacity = static_cast<uint32_t>(count);
    return grown;
}

void FreeArrayHeap(void* block) { delete[] static_cast<uint8_t*>(block); }

bool MemPool::Init(int elementSize, int count) {
    // Init first frees every block, so calling it again throws away all earlier blocks.
    FreeAll();
    allocated_ = allocated2_ = 0;
    blockCount_ = 0;
    if (elementSize <= 0 || count <= 0) return false;
    // For example, elementSize 16 and count 10 give 10 * (16 + 8) = 240 bytes per block.
    const int64_t size = static_cast<int64_t>(count) * (static_cast<int64_t>(elementSize) + kChunkHeader);
    if (size > INT32_MAX / 2) return false;
    blockSize_ = static_cast<int>(size);
    return NewBlock(-1) != nullptr;
}

MemPool::Block* MemPool::NewBlock(int size) {
    if (size == -1) size = blockSize_;
    if (size < static_cast<int>(sizeof(Chunk))) return nullptr;
    // The Block header comes first and the zeroed block bytes follow it.
    uint8_t* raw = new (std::nothrow) uint8_t[sizeof(Block) + static_cast<size_t>(size)]();
    if (!raw) return nullptr;
    Block* block = reinterpret_cast<Block*>(raw);
    block->size = size;
    Chunk* chunk = reinterpret_cast<Chunk*>(block->Bytes());
    // One free chunk covers the whole block except its own header.
    chunk->length = size - kChunkHeader;
    chunk->next = nullptr;
    block->freeList = chunk;
    block->next = nullptr;
    // Each new block is appended at the tail by walking the whole list.
    Block** tail = &first_;
    while (*tail) tail = &(*tail)->next;
    *tail = block;
    ++blockCount_;
    allocated_ += size;
    allocated2_ += size;
    return block;
}

void MemPool::FreeBlocks(Block* block) {
    if (!block) return;
    Block** link = &first_;
    while (*link && *link != block) link = &(*link)->next;
    // The link that points at the block is found first, so the blocks before it stay in the list.
    if (!*link) return;  // not one of ours
    *link = nullptr;
    // Each freed block's size is taken off the counters.
    while (block) {
        Block* next = block->next;
        --blockCount_;
        allocated_ -= block->size;
        allocated2_ -= block->size;
        delete[] reinterpret_cast<uint8_t*>(block);
        block = next;
    }
}

void MemPool::FreeAll() { FreeBlocks(first_); }
