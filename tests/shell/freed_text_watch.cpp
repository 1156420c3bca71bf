/*
 * Replaces the global operator delete so that, while a FreedTextWatch lives, every block freed
 * through it is searched for the watched text before going back to free; the constructor stores
 * the text and zeroes the count, the destructor ends the search, and Hits reads the count.
 */
#include "tests/shell/freed_text_watch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A longer text is watched by its first 64 bytes only.
constexpr size_t kMaxText = 64;
std::atomic<bool> g_watching{false};
char g_text[kMaxText];
size_t g_textLength = 0;
std::atomic<int> g_hits{0};

// Operator new takes its blocks from malloc, so _msize knows their size.
void Inspect(void* block) {
    if (!block || !g_watching.load(std::memory_order_acquire)) return;
    const char* bytes = static_cast<const char*>(block);
    const size_t size = _msize(block);
    // A block smaller than the text cannot hold it, so the search is skipped.
    if (size >= g_textLength &&
        std::search(bytes, bytes + size, g_text, g_text + g_textLength) != bytes + size)
        ++g_hits;
}

}  // namespace

FreedTextWatch::FreedTextWatch(const char* text) {
    g_textLength = std::min(std::strlen(text), kMaxText);
    std::memcpy(g_text, text, g_textLength);
    g_hits = 0;
    // The release store publishes the text and its length to threads whose Inspect loads the flag
    // with acquire.
    g_watching.store(true, std::memory_order_release);
}

FreedTextWatch::~FreedTextWatch() { g_watching.store(false, std::memory_order_release); }

int FreedTextWatch::Hits() const { return g_hits.load(); }

// The program's frees of operator new's blocks, watched (nothing else changes).
void operator delete(void* block) noexcept {
    Inspect(block);
    std::free(block);
}
// The array and sized forms all pass to the plain form, so each block is inspected once.
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
