/*
 * Keeps a map from each handed-over block to its kind, partner and byte count, guarded by one
 * mutex shared by senders and receivers on any thread. The Post and Send wrappers take a block
 * back themselves when it was not delivered or not taken, which settles who frees it.
 */
#include "net/hand_over_registry.h"

#include "net/net_log.h"

bool HandOverRegistry::Add(uint32_t kind, const void* block, const void* partner, size_t bytes)
{
    if (!block) return false;
    std::lock_guard<std::mutex> hold(lock_);
    // emplace leaves an existing entry untouched, so a second registration is refused and the
    // block keeps its first kind and partner.
    return blocks_.emplace(block, Entry{kind, partner, bytes}).second;
}

bool HandOverRegistry::Take(uint32_t kind, const void* block, const void* partner, size_t* bytes)
{
    if (!block) return false;
    std::lock_guard<std::mutex> hold(lock_);
    auto it = blocks_.find(block);
    // A block found under another kind or partner stays registered for its own receiver.
    if (it == blocks_.end() || it->second.kind != kind || it->second.partner != partner) return false;
    if (bytes) *bytes = it->second.bytes;
    blocks_.erase(it);
    return true;
}

bool HandOverRegistry::Holds(uint32_t kind, const void* block, const void* partner) const
{
    std::lock_guard<std::mutex> hold(lock_);
    auto it = blocks_.find(block);
    return it != blocks_.end() && it->second.kind == kind && it->second.partner == partner;
}

size_t HandOverRegistry::Count(uint32_t kind) const
{
    std::lock_guard<std::mutex> hold(lock_);
    size_t n = 0;
    for (const auto& entry : blocks_)
        if (entry.second.kind == kind) ++n;
    return n;
}

size_t HandOverRegistry::Bytes(uint32_t kind) const
{
    std::lock_guard<std::mutex> hold(lock_);
    size_t n = 0;
    for (const auto& entry : blocks_)
        if (entry.second.kind == kind) n += entry.second.bytes;
    return n;
}

HandOverRegistry& HandOverRegistry::Instance()
{
    static HandOverRegistry registry;
    return registry;
}

bool HandOver(uint32_t kind, const void* block, size_t bytes)
{
    return HandOverRegistry::Instance().Add(kind, block, nullptr, bytes);
}

bool TakeHandedOver(uint32_t kind, const void* block, const char* what)
{
    // The message name is used as the drop log's kind, so each message's drop lines are bounded
    // separately.
    if (HandOverRegistry::Instance().Take(kind, block, nullptr)) return true;
    // The values are numbers from outside; they are logged as such.
    const char* name = what ? what : "message";
    // Anybody may post them as often as they like: lines bounded per message.
    WriteDropLogOf(name, "%s: dropped, it names no block handed over here (%p)", name, block);
    return false;
}

namespace {

bool Posted(BOOL posted, uint32_t kind, void* block)
{
    if (posted) return true;
    // Not posted: the caller's again, unless somebody took it meanwhile.
    return !HandOverRegistry::Instance().Take(kind, block, nullptr);
}

}  // namespace

bool PostHandedOver(HWND window, UINT message, uint32_t kind, void* block, LPARAM lParam)
{
    // A block that is already registered is not posted again, so one block is never named by two
    // messages at once.
    if (!window || !HandOver(kind, block)) return false;
    return Posted(PostMessageA(window, message, reinterpret_cast<WPARAM>(block), lParam), kind, block);
}

bool PostThreadHandedOver(DWORD threadId, UINT message, uint32_t kind, void* block, LPARAM lParam)
{
    if (!threadId || !HandOver(kind, block)) return false;
    return Posted(PostThreadMessageA(threadId, message, reinterpret_cast<WPARAM>(block), lParam), kind,
                  block);
}

LRESULT SendHandedOver(HWND window, UINT message, uint32_t kind, void* block, LPARAM lParam, bool* taken)
{
    if (taken) *taken = false;
    if (!window || !HandOver(kind, block)) return 0;
    LRESULT result = SendMessageA(window, message, reinterpret_cast<WPARAM>(block), lParam);
    // Whatever the receiver did not take during the send is removed here, so after the call the
    // registry no longer holds the block.
    bool back = HandOverRegistry::Instance().Take(kind, block, nullptr);
    if (taken) *taken = !back;
    return result;
}
