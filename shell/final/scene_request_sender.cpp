/*
 * Implements the scene's GameRequester by forwarding each call to CMainRequester. Each call gets a
 * fresh CString for the error text. Keep copies that text into the caller's std::string when one
 * is given. BOOL results become 1 or 0 and reply codes become int; Relay and RelayCoded hold this
 * pattern. The two discard calls check the body's tile count against its size before anything is
 * sent.
 */
#include "shell/final/scene_request_sender.h"

#include <cstring>

#include "net/packet_codec.h"
#include "shell/final/main_requester.h"

namespace {

// Byte views of the scene's untyped bodies, as the requester's calls take them.
const uint8_t* Bytes(const void* body) { return static_cast<const uint8_t*>(body); }
uint8_t* Bytes(void* body) { return static_cast<uint8_t*>(body); }

// The error text for the scene, when it asks for one.
void Keep(std::string* err, const CString& text) {
    // A null err means the scene does not want the text.
    if (err) *err = static_cast<const char*>(text);
}

// A discard body holds its tile count at offset 100; the count must fit the
// bytes the scene holds.
bool DiscardFits(const void* body, uint32_t bodySize) {
    // A null body, or one shorter than the fixed part, is refused.
    if (!body || bodySize < kBody221080Fixed) return false;
    int32_t count = int32_t(ReadU32Le(Bytes(body) + kBody221080CountOffset));
    // A negative or too-large count is refused, as is one whose 4-byte tiles run past bodySize; 5
    // tiles need kBody221080Fixed + 20 bytes.
    return count >= 0 && count <= kBody221080MaxTiles && kBody221080Fixed + 4 * uint32_t(count) <= bodySize;
}

// A reply code of the requester as the scene reads it.
int Code(uint32_t code) { return static_cast<int>(code); }

// Runs one requester call with a text of its own, handed to the scene after.
template <typename Call>
int Relay(std::string* err, Call call) {
    CString text;
    // The result is whatever the call returns; the text is kept even on failure.
    int result = call(&text);
    Keep(err, text);
    return result;
}

// The same for a call that writes a reply code.
template <typename Call>
int RelayCoded(std::string* err, int* code, Call call) {
    // got starts at 0, so a code the call never writes reaches the scene as 0.
    uint32_t got = 0;
    int result = Relay(err, [&](CString* text) { return call(text, &got) ? 1 : 0; });
    // The code is written out even when the call failed.
    if (code) *code = Code(got);
    return result;
}

}  // namespace

int SceneRequestSender::SendRequest(std::string* err, int id, const void* body, uint32_t bodySize,
                                    int* replyCode, void* replyBody, uint32_t replyCapacity,
                                    uint32_t* replySize, bool wait) {
    CString text;
    int length = int(bodySize);
    uint32_t code = 0;
    uint8_t* reply = nullptr;
    // Without wait no reply pointer is passed, so no reply body can come back.
    BOOL sent = requester_->SendRequest(&text, uint32_t(id), &length, body, &code, wait ? &reply : nullptr,
                                        wait ? TRUE : FALSE);
    uint32_t copied = 0;
    // A reply is copied only when the send succeeded and the scene gave a buffer. The copy is cut
    // to replyCapacity: a 300-byte reply into 256 bytes copies 256.
    if (sent && reply && replyBody && length > 0) {
        copied = uint32_t(length) < replyCapacity ? uint32_t(length) : replyCapacity;
        std::memcpy(replyBody, reply, copied);
    }
    // The reply buffer is released whether or not it was copied; delete[] of null does nothing.
    delete[] reply;
    // replySize reports the bytes copied, or 0 when nothing was copied.
    if (replySize) *replySize = copied;
    if (replyCode) *replyCode = Code(code);
    Keep(err, text);
    return sent ? 1 : 0;
}

int SceneRequestSender::Send229080(std::string* err, const void* body) {
    // Send229080 yields a code, which is passed on as the result instead of 1 or 0.
    return Relay(err, [&](CString* t) { return Code(requester_->Send229080(t, Bytes(body))); });
}

int SceneRequestSender::Send229000(std::string* err, const void* body, void* reply) {
    return Relay(err,
                 [&](CString* t) { return requester_->Send229000(t, Bytes(body), Bytes(reply)) ? 1 : 0; });
}

int SceneRequestSender::Send229060(std::string* err, const void* body, void* reply) {
    return Relay(err,
                 [&](CString* t) { return requester_->Send229060(t, Bytes(body), Bytes(reply)) ? 1 : 0; });
}

int SceneRequestSender::Send229015(std::string* err, const void* body, void* reply) {
    return Relay(err,
                 [&](CString* t) { return requester_->Send229015(t, Bytes(body), Bytes(reply)) ? 1 : 0; });
}

int SceneRequestSender::Send229025(std::string* err, const void* body, int* code) {
    return RelayCoded(err, code,
                      [&](CString* t, uint32_t* c) { return requester_->Send229025(t, c, Bytes(body)); });
}

// Send229030 takes its code argument after the body, unlike Send229025.
int SceneRequestSender::Send229030(std::string* err, const void* body, int* code) {
    return RelayCoded(err, code,
                      [&](CString* t, uint32_t* c) { return requester_->Send229030(t, Bytes(body), c); });
}

int SceneRequestSender::SendRequest64(std::string* err, int id, const void* body, void* reply, int* code) {
    return RelayCoded(err, code, [&](CString* t, uint32_t* c) {
        return requester_->SendRequest64(t, uint32_t(id), Bytes(body), Bytes(reply), c);
    });
}

int SceneRequestSender::Send221080GetCode(std::string* err, const void* body, uint32_t bodySize) {
    // An ill-formed discard body is rejected with kReplySendFailed, and no error text is set.
    if (!DiscardFits(body, bodySize)) return kReplySendFailed;
    return Relay(err, [&](CString* t) { return Code(requester_->Send221080GetCode(t, Bytes(body))); });
}

int SceneRequestSender::Post221080(std::string* err, const void* body, uint32_t bodySize) {
    // Here an ill-formed body gives 0, the same as a failed post.
    if (!DiscardFits(body, bodySize)) return 0;
    return Relay(err, [&](CString* t) { return requester_->Post221080(t, Bytes(body)) ? 1 : 0; });
}

int SceneRequestSender::Post229000(std::string* err, const void* body) {
    return Relay(err, [&](CString* t) { return requester_->Post229000(t, Bytes(body)) ? 1 : 0; });
}

int SceneRequestSender::Post229005(std::string* err, const void* body) {
    return Relay(err, [&](CString* t) { return requester_->Post229005(t, Bytes(body)) ? 1 : 0; });
}

int SceneRequestSender::Post229010(std::string* err, const void* body) {
    return Relay(err, [&](CString* t) { return requester_->Post229010(t, Bytes(body)) ? 1 : 0; });
}

int SceneRequestSender::Post229020(std::string* err, const void* body) {
    return Relay(err, [&](CString* t) { return requester_->Post229020(t, Bytes(body)) ? 1 : 0; });
}

int SceneRequestSender::Post229500(int type) { return requester_->Post229500(type) ? 1 : 0; }

int SceneRequestSender::AskLookCard() { return requester_->AskLookCard() ? 1 : 0; }

// SendReady is given no text buffer, so no error text reaches the scene.
int SceneRequestSender::SendReady() { return requester_->SendReady(nullptr) ? 1 : 0; }

int SceneRequestSender::SendShao(std::string* err, const void* body, int* code) {
    return RelayCoded(err, code,
                      [&](CString* t, uint32_t* c) { return requester_->SendShao(t, c, Bytes(body)); });
}

int SceneRequestSender::Send229571(std::string* err, const void* body, int* code) {
    return RelayCoded(err, code,
                      [&](CString* t, uint32_t* c) { return requester_->Send229571(t, c, Bytes(body)); });
}

int SceneRequestSender::SendTan(std::string* err, const void* body, int* code) {
    return RelayCoded(err, code,
                      [&](CString* t, uint32_t* c) { return requester_->SendTan(t, c, Bytes(body)); });
}

// Gives 0 without sending for a looker or when there is no host.
int SceneRequestSender::SendTanFengPass() { return requester_->SendTanFengPass() ? 1 : 0; }

int SceneRequestSender::SendTanFengPassFor(int chair) {
    return requester_->SendTanFengPassFor(chair) ? 1 : 0;
}
