#include "engine/core/engine_command.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "engine/core/engine_log.h"

namespace {

// The blocks handed out and not yet freed: a pointer that is not among them
// (a static text, a member of an object) is never passed to free. Never
// destroyed, so that objects going at process exit may still free theirs.
std::unordered_set<const void*>& LiveBlocks() {
    static auto* blocks = new std::unordered_set<const void*>;
    return *blocks;
}
long g_foreignFrees = 0;

}  // namespace

void* AllocCommandData(size_t size) {
    void* block = std::calloc(1, size ? size : 1);
    if (block) LiveBlocks().insert(block);
    return block;
}

void* CopyCommandData(const void* source, size_t size) {
    void* block = AllocCommandData(size);
    if (block && source && size) std::memcpy(block, source, size);
    return block;
}

char* CopyCommandText(const char* text) {
    if (!text) text = "";
    return static_cast<char*>(CopyCommandData(text, std::strlen(text) + 1));
}

void FreeCommandData(void* data) {
    if (!data) return;
    if (LiveBlocks().erase(data) == 0) {
        ++g_foreignFrees;
        WriteGameLogF("命令数据 %p 不是引擎分配的内存块，未释放", data);
        return;
    }
    std::free(data);
}

long CommandDataLiveCount() { return static_cast<long>(LiveBlocks().size()); }

long CommandDataForeignFreeCount() { return g_foreignFrees; }
