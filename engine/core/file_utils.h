// Program-relative paths, whole-file reads and small text helpers shared by
// the engine, plus the heap array growth rule and a block memory pool.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Longest path the engine's path buffers hold, without the NUL.
constexpr size_t kEnginePathMax = 259;

// Message box seam (MessageBoxA by default; null restores it).
using MessageBoxFn = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxFn fn);
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The system's text for the thread's last error in "<operation> 由于以下错误而失败: <text>",
// shown in an error box without owner.
void ShowLastErrorBox(const char* operation);

// The calling thread's main window (the class library's), null when none.
HWND GetMainWindowHandle();
// Ends the message loop as the program's own quit: WM_QUIT posted to the main
// window, or the thread's quit when there is none.
void PostMainWindowQuit();
bool IsMainWindowVisible();

// The program file's folder with its trailing backslash, asked for once.
const char* GetProgramDir();
// GetProgramDir() + name in a shared buffer overwritten by the next call;
// a result longer than kEnginePathMax is cut there.
const char* ProgramPath(const char* name);
bool FileExistsInProgramDir(const char* name);

// The whole file in a new[] buffer with a NUL after the data, or null (empty
// path; a file that cannot be opened logs "文件%s 打开失败!"). '/' is read as
// '\' (on a copy: the caller's string stays). The caller delete[]s the buffer.
char* ReadWholeFile(const char* path, size_t* length);

// The extension with its dot, lower-cased (".pps"); empty when none.
std::string GetPathExtension(const char* path);
// The file name without folder and extension.
std::string GetPathTitle(const char* path);

// In place: 'A'-'Z' to 'a'-'z'; the byte after a byte 0x80 or above is kept.
void ToLowerGbk(char* text);
// atoi rules.
int ParseInt(const char* text);
// Parts between commas; a last part is kept only when not empty. Returns the count.
int SplitByComma(const char* text, std::vector<std::string>* parts);
// The text between the first and the last '"' when there are two, else the value.
std::string QuotedPart(const std::string& value);

// GrowArray's rule on new[] blocks: capacity + extra (extra != 0) or twice
// the capacity; zeroed, the old elements copied, the old block deleted.
// On failure the old block and capacity stay.
void* GrowArrayHeap(void* block, size_t elementSize, uint32_t* capacity, uint32_t extra);
void FreeArrayHeap(void* block);

// Blocks of count * (element_size + 8) bytes; each new block holds one free
// chunk covering it.
class MemPool {
public:
    struct Chunk {
        int length;
        Chunk* next;
    };
    struct Block {
        int size;
        Chunk* freeList;
        Block* next;
        // the block's bytes follow
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
    };
    // Bytes a chunk header takes (length and link on 32 bits).
    static constexpr int kChunkHeader = 8;

    MemPool() = default;
    ~MemPool() { FreeAll(); }
    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    // False when the sizes are not positive, too large or memory runs out.
    bool Init(int elementSize, int count);
    // size -1: the block size. Null when the size is not positive or memory runs out.
    Block* NewBlock(int size = -1);
    // Frees the block and every block after it.
    void FreeBlocks(Block* block);
    void FreeAll();

    int GetAllocated() const { return allocated_; }
    int GetBlockSize() const { return blockSize_; }
    int GetBlockCount() const { return blockCount_; }
    Block* GetFirstBlock() const { return first_; }

private:
    int allocated_ = 0;
    int allocated2_ = 0;
    int blockSize_ = 0;
    int blockCount_ = 0;
    Block* first_ = nullptr;
};
