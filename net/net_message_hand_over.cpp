/*
 * Hands a received envelope and record pair to a window or thread through the registry, with a cap
 * on the bytes of messages handed over but not yet taken. Each message's byte count is stored with
 * its envelope and subtracted when the message is taken or taken back.
 */
#include "net/net_message_hand_over.h"

#include <atomic>

#include "net/net_log.h"

static_assert(WM_NET_MESSAGE == WM_USER + 1001, "WM_NET_MESSAGE is WM_USER + 1001");

namespace {

std::atomic<size_t> g_pendingBytes{0};
// Messages dropped at the cap since the last one that was let through: the
// first of a run is logged, and the run's length when it ends.
std::atomic<unsigned long> g_droppedRun{0};

}  // namespace

size_t NetMessageBytes(const MessageRecord* record)
{
    // A record with 100 data bytes counts 100 plus both structure sizes. A null data pointer or a
    // length of zero or less counts only the structures.
    size_t data = record && record->data && record->length > 0 ? size_t(record->length) : 0;
    return sizeof(MessageEnvelope) + sizeof(MessageRecord) + data;
}

bool HandOverNetMessage(MessageEnvelope* envelope, MessageRecord* record)
{
    if (!envelope || !record) return false;
    size_t bytes = NetMessageBytes(record);
    // Adding first and undoing on failure reserves the bytes atomically, so two threads cannot
    // both pass the cap when there is room for only one.
    size_t before = g_pendingBytes.fetch_add(bytes);
    if (before + bytes > kMaxPendingNetBytes) {
        g_pendingBytes.fetch_sub(bytes);
        if (g_droppedRun.fetch_add(1) == 0)
            WriteLog("message %u dropped: %u bytes of received messages wait to be taken (limit %u)",
                     unsigned(record->id), unsigned(before), unsigned(kMaxPendingNetBytes));
        return false;
    }
    if (!HandOverRegistry::Instance().Add(kHandOverNetMessage, envelope, record, bytes)) {
        g_pendingBytes.fetch_sub(bytes);
        return false;
    }
    // The first message let through after a run of drops logs the run's length and restarts the
    // count.
    if (unsigned long dropped = g_droppedRun.exchange(0))
        WriteLog("%lu received messages were dropped at the limit of waiting bytes", dropped);
    return true;
}

bool TakeNetMessage(WPARAM wParam, LPARAM lParam, MessageEnvelope** envelope, MessageRecord** record)
{
    auto* e = reinterpret_cast<MessageEnvelope*>(wParam);
    auto* r = reinterpret_cast<MessageRecord*>(lParam);
    size_t bytes = 0;
    if (!HandOverRegistry::Instance().Take(kHandOverNetMessage, e, r, &bytes)) {
        WriteDropLog("WM_NET_MESSAGE dropped: it names no message handed over here (%p, %p)",
                     static_cast<void*>(e), static_cast<void*>(r));
        return false;
    }
    g_pendingBytes.fetch_sub(bytes);
    if (envelope) *envelope = e;
    if (record) *record = r;
    return true;
}

bool PostNetMessage(HWND window, DWORD thread, MessageEnvelope* envelope, MessageRecord* record)
{
    // On every early failure the pair is freed here, so the caller never frees it after this call.
    if (!envelope || !record || (!window && !thread) || !HandOverNetMessage(envelope, record)) {
        FreeNetMessage(envelope, record);
        return false;
    }
    WPARAM w = reinterpret_cast<WPARAM>(envelope);
    LPARAM l = reinterpret_cast<LPARAM>(record);
    BOOL posted = window ? PostMessageA(window, WM_NET_MESSAGE, w, l)
                         : PostThreadMessageA(thread, WM_NET_MESSAGE, w, l);
    if (posted) return true;
    size_t bytes = 0;
    // A failed take means the receiver already took the pair, and it is then the receiver's. Only
    // a pair that is still registered is freed here, and its bytes released.
    if (HandOverRegistry::Instance().Take(kHandOverNetMessage, envelope, record, &bytes)) {
        g_pendingBytes.fetch_sub(bytes);
        FreeNetMessage(envelope, record);
    }
    return false;
}

size_t PendingNetMessageBytes() { return g_pendingBytes.load(); }
