// How a received message (a heap MessageEnvelope and MessageRecord) travels
// as WM_NET_MESSAGE from the socket's worker thread to its owner and on: the
// pair is registered in the hand-over registry for as long as it is in a
// message queue, and the bytes so held are capped.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>

#include "net/hand_over_registry.h"
#include "net/packet_codec.h"
#include "net/wire_format.h"

// Bytes of received messages handed over and not yet taken by their receiver
// (data, record and envelope). The sender chooses whether a message is
// compressed, and each one may inflate to kMaxMessageBytes from about 1 KiB on
// the wire; while the UI thread waits in a request (up to 30 s) nothing takes
// them, so without a cap a few thousand queued messages exhaust a 32-bit
// process. Eight of the largest messages: ordinary traffic (a 7180-byte game
// state, notifications of a few hundred bytes) never comes near it.
constexpr size_t kMaxPendingNetBytes = 8 * kMaxMessageBytes;

// What a message counts toward the cap.
size_t NetMessageBytes(const MessageRecord* record);
// Registers the pair as handed over. False, registering nothing, when it
// would pass kMaxPendingNetBytes (logged) or is already registered; the
// caller then still owns (and frees) both blocks.
bool HandOverNetMessage(MessageEnvelope* envelope, MessageRecord* record);
// The receiver's side: true, with the two blocks now the caller's to free
// (FreeNetMessage), only when wParam and lParam name a pair handed over and
// not yet taken; otherwise false, nothing is touched and a line is logged.
bool TakeNetMessage(WPARAM wParam, LPARAM lParam, MessageEnvelope** envelope, MessageRecord** record);
// Hands the pair over and posts it to the window, else (window null) to the
// thread. When it cannot be handed over or posted, the pair is freed here.
// True when it was posted.
bool PostNetMessage(HWND window, DWORD thread, MessageEnvelope* envelope, MessageRecord* record);
// Bytes handed over and not yet taken; the same as the registry's count.
size_t PendingNetMessageBytes();
