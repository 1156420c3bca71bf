// The blocks of memory that one thread hands to another in a window message
// (a pointer in wparam or lparam, posted or sent). Any process on the desktop
// may post any message to the program's windows and threads, so a receiver
// never reads or frees a pointer it was given until this registry confirms
// that the program itself handed that block over: the sender adds the block
// just before the post, the receiver takes it (exactly once) before it reads
// or frees it, and a message naming a block the registry does not hold is
// dropped. A kind (one per message) keeps one use's blocks apart from
// another's, and a partner (the second block of a pair, such as a message
// record beside its envelope) must match as well.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

class HandOverRegistry {
public:
    // Registers block (not null) of kind with its partner (or null); bytes is
    // what it counts toward Bytes(kind). False when the block is already
    // registered: nothing changes.
    bool Add(uint32_t kind, const void* block, const void* partner, size_t bytes = 0);
    // Removes the block when it is registered with this kind and partner, and
    // gives its byte count; false (nothing changes) otherwise.
    bool Take(uint32_t kind, const void* block, const void* partner, size_t* bytes = nullptr);
    bool Holds(uint32_t kind, const void* block, const void* partner) const;
    // Blocks and bytes registered under kind.
    size_t Count(uint32_t kind) const;
    size_t Bytes(uint32_t kind) const;

    // The program's one registry.
    static HandOverRegistry& Instance();

private:
    struct Entry {
        uint32_t kind;
        const void* partner;
        size_t bytes;
    };
    mutable std::mutex lock_;
    std::unordered_map<const void*, Entry> blocks_;
};

// Shorthands on the program's registry for a single block. TakeHandedOver
// writes a log line naming what (the message) when the block is not held.
bool HandOver(uint32_t kind, const void* block, size_t bytes = 0);
bool TakeHandedOver(uint32_t kind, const void* block, const char* what);
// Hands block over and posts message (wparam the block) to the window or the
// thread. False when it was not posted: the block is then still the caller's
// to free. True when it is no longer the caller's.
bool PostHandedOver(HWND window, UINT message, uint32_t kind, void* block, LPARAM lParam = 0);
bool PostThreadHandedOver(DWORD threadId, UINT message, uint32_t kind, void* block, LPARAM lParam = 0);
// Hands block over for the time of a SendMessage to window and returns its
// result; the block stays the caller's. *taken says whether the receiver
// took it (then it is the receiver's, and the caller must not free it).
LRESULT SendHandedOver(HWND window, UINT message, uint32_t kind, void* block, LPARAM lParam, bool* taken);

// Kinds of the blocks the network library itself hands over.
constexpr uint32_t kHandOverNetMessage = 0x4E45544D;  // "NETM": envelope, record partner
