#include "engine/core/engine_command.h"

#include <cstdlib>
#include <cstring>

namespace {
long g_liveBlocks = 0;
}

void* AllocCommandData(size_t size) {
    void* block = std::calloc(1, size ? size : 1);
    if (block) ++g_liveBlocks;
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
    --g_liveBlocks;
    std::free(data);
}

long CommandDataLiveCount() { return g_liveBlocks; }
