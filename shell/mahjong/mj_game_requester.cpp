/*
 * Wraps the base requester with the Mahjong game's requests. Most request methods hand a body
 * built by the table scene to Exchange, choosing the id, length, whether to wait, the echo id and
 * the reply size. Exchange sends through SendRequest, copies any successful reply, reports the
 * code and echoes the sent body to the scene's move record. The look-card and header-only requests
 * build their small bodies here and post without waiting. SendRequest turns a failed waiting game
 * request on a live connection into the application's network recovery.
 */
#include "shell/mahjong/mj_game_requester.h"

#include <cstring>

#include "net/packet_codec.h"
#include "shell/mahjong/mj_game_app.h"

CMJRequester::CMJRequester(GameRequesterHost* host) : CGameRequester(host) {}

CMJRequester::~CMJRequester() = default;

CMJGameApp* CMJRequester::GetMJApp() { return dynamic_cast<CMJGameApp*>(GetHost()); }

TableSceneServices* CMJRequester::GetScene() {
    CMJGameApp* app = GetMJApp();
    return app ? app->GetTableScene() : nullptr;
}

BOOL CMJRequester::SendRequest(CString* text, uint32_t id, int* length, const void* body, uint32_t* code,
                               uint8_t** reply, BOOL wait) {
    BOOL ok = CGameRequester::SendRequest(text, id, length, body, code, reply, wait);
    // Requests at or below the floor, and every success, return exactly what the base reported.
    if (id <= kGameRequestIdFloor || ok) return ok;
    // A lost connection is the frame's business; a failure on a live one
    // asks for the game state again.
    if (!wait || !IsAlive()) return TRUE;
    if (CMJGameApp* app = GetMJApp()) app->OnNetworkException();
    return FALSE;
}

int CMJRequester::GetRequestTimeout(uint32_t id) {
    // Discards and 229000 claims get a timeout of 10; every other id keeps the base value.
    if (id == kReqDiscard || id == kReqMJ229000) return 10;
    return CGameRequester::GetRequestTimeout(id);
}

BOOL CMJRequester::Exchange(CString* text, uint32_t id, const uint8_t* body, size_t length, BOOL wait,
                            uint32_t echoId, uint32_t* replyCode, uint8_t* out, size_t outBytes) {
    if (text) text->Empty();
    if (!body) return FALSE;  // the scene always builds one
    int n = int(length);
    uint32_t code = kReplyNoCode;
    uint8_t* answer = nullptr;
    // A reply buffer is asked for only when waiting, so posts never receive a reply body.
    BOOL ok = SendRequest(text, id, &n, body, &code, wait ? &answer : nullptr, wait);
    // On return n holds the reply length, and the copy takes the smaller of it and outBytes: a
    // 30-byte reply into 64 copies 30, and a 100-byte reply copies 64.
    if (ok && out && code == kReplySuccess && answer && n > 0)
        std::memcpy(out, answer, size_t(n) < outBytes ? size_t(n) : outBytes);
    // The reply buffer from SendRequest belongs to this method and is freed on every path.
    delete[] answer;
    // The code is reported even when the send failed, as kReplyNoCode unless a code came.
    if (replyCode) *replyCode = code;
    // The scene records the body as sent, with its original length, only after a successful send.
    if (ok && echoId) {
        if (TableSceneServices* scene = GetScene()) scene->AppendMoveRecord(echoId, body, length);
    }
    return ok;
}

BOOL CMJRequester::PostHeaderOnly(uint32_t id) {
    uint8_t body[kHeaderRequestBytes] = {};
    WriteRequestHeader(body);
    return PostBody(id, body, sizeof body);
}

BOOL CMJRequester::PostHeaderAndWords(uint32_t id, size_t length, int32_t first, int32_t second) {
    uint8_t body[kBody64] = {};
    // The length must fit the buffer and still cover the header and both words; otherwise nothing
    // is posted.
    if (length > sizeof body || length < kRequestHeaderBytes + 8) return FALSE;
    WriteRequestHeader(body);
    // The two words follow the header in little-endian order, and any bytes after them stay zero.
    WriteU32Le(body + kRequestHeaderBytes, uint32_t(first));
    WriteU32Le(body + kRequestHeaderBytes + 4, uint32_t(second));
    return PostBody(id, body, length);
}

size_t CMJRequester::DiscardLength(const uint8_t* body) {
    if (!body) return 0;
    // The tile count is a little-endian word inside the body itself.
    int32_t count = int32_t(ReadU32Le(body + kBody221080CountOffset));
    if (count < 0 || count > kBody221080MaxTiles) return 0;
    // For example, 13 tiles give kBody221080Fixed + 52 bytes; a negative count or one above
    // kBody221080MaxTiles gives 0.
    return kBody221080Fixed + 4 * size_t(count);
}

BOOL CMJRequester::AskLookCard() { return PostHeaderOnly(kReqAskLookCard); }

BOOL CMJRequester::AnswerLookCard(int32_t userId, BOOL allow) {
    return PostHeaderAndWords(kReqAnswerLookCard, kAnswerLookCardBytes, userId, allow ? 1 : 0);
}

BOOL CMJRequester::Post229005(CString* text, const uint8_t* body) {
    return Exchange(text, kReqMJ229005, body, kBody229005, FALSE, 0, nullptr);
}

uint32_t CMJRequester::Send229080(CString* text, const uint8_t* body) {
    uint32_t code = kReplyNoCode;
    // A failure returns 0, the same value as kReplyNoCode, so callers cannot tell a failure from a
    // missing code.
    if (!Exchange(text, kReqMJ229080, body, kBody229080, TRUE, kEcho229080, &code)) return 0;
    return code;
}

BOOL CMJRequester::SendRequest64(CString* text, uint32_t id, const uint8_t* body, uint8_t* reply,
                                 uint32_t* code) {
    uint32_t got = kReplyNoCode;
    // Waits for a reply of up to kReply229000 bytes under any id; it is TRUE only for a sent
    // request answered with kReplySuccess.
    BOOL ok = Exchange(text, id, body, kBody64, TRUE, 0, &got, reply, kReply229000);
    if (code) *code = got;
    return ok && got == kReplySuccess;
}

BOOL CMJRequester::Send229025(CString* text, uint32_t* code, const uint8_t* body) {
    uint32_t got = kReplyNoCode;
    // Unlike Send229030, this leaves *code untouched when the exchange fails.
    if (!Exchange(text, kReqMJ229025, body, kBody64, TRUE, kEcho229025, &got)) return FALSE;
    if (code) *code = got;
    return got == kReplySuccess;
}

BOOL CMJRequester::Send229030(CString* text, const uint8_t* body, uint32_t* code) {
    uint32_t got = kReplyNoCode;
    BOOL ok = Exchange(text, kReqMJ229030, body, kBody64, TRUE, kEcho229030, &got);
    if (code) *code = got;
    return ok && got == kReplySuccess;
}

BOOL CMJRequester::Post229020(CString* text, const uint8_t* body) {
    return Exchange(text, kReqMJ229020, body, kBody64, FALSE, 0, nullptr);
}

BOOL CMJRequester::Post229010(CString* text, const uint8_t* body) {
    return Exchange(text, kReqMJ229010, body, kBody64, FALSE, 0, nullptr);
}

BOOL CMJRequester::Send229015(CString* text, const uint8_t* body, uint8_t* reply) {
    uint32_t got = kReplyNoCode;
    BOOL ok = Exchange(text, kReqMJ229015, body, kBody64, TRUE, 0, &got, reply, kReply229015);
    return ok && got == kReplySuccess;
}

BOOL CMJRequester::Send221080(CString* text, const uint8_t* body) {
    size_t length = DiscardLength(body);
    if (!length) return FALSE;
    // The checked length keeps a body with a bad tile count off the wire; this variant echoes
    // under kEchoDiscard, while Send221080GetCode does not echo.
    return Exchange(text, kReqDiscard, body, length, TRUE, kEchoDiscard, nullptr);
}

uint32_t CMJRequester::Send221080GetCode(CString* text, const uint8_t* body) {
    size_t length = DiscardLength(body);
    uint32_t code = kReplyNoCode;
    if (!length || !Exchange(text, kReqDiscard, body, length, TRUE, 0, &code))
        return uint32_t(kReplySendFailed);
    return code;
}

BOOL CMJRequester::Post221080(CString* text, const uint8_t* body) {
    size_t length = DiscardLength(body);
    if (!length) return FALSE;
    return Exchange(text, kReqDiscard, body, length, FALSE, 0, nullptr);
}

BOOL CMJRequester::SendClaim(CString* text, uint32_t id, size_t length, uint32_t echoId, const uint8_t* body,
                             uint8_t* reply) {
    uint32_t got = kReplyNoCode;
    if (!Exchange(text, id, body, length, TRUE, echoId, &got, reply, kReply229000)) return FALSE;
    if (got == kReplySuccess) return TRUE;
    // A refusal writes -1 into the reply at kRefusedWordOffset; any other failing code leaves the
    // reply untouched.
    if (got == uint32_t(kReplyRefused) && reply) WriteU32Le(reply + kRefusedWordOffset, uint32_t(-1));
    return FALSE;
}

BOOL CMJRequester::Send229000(CString* text, const uint8_t* body, uint8_t* reply) {
    return SendClaim(text, kReqMJ229000, kBody229000, kEcho229000, body, reply);
}

BOOL CMJRequester::Post229000(CString* text, const uint8_t* body) {
    return Exchange(text, kReqMJ229000, body, kBody229000, FALSE, 0, nullptr);
}

BOOL CMJRequester::Send229060(CString* text, const uint8_t* body, uint8_t* reply) {
    return SendClaim(text, kReqMJ229060, kBody229060, kEcho229060, body, reply);
}

BOOL CMJRequester::Post229405() { return PostHeaderOnly(kReqMJ229405); }

BOOL CMJRequester::Post229500(int32_t kind) {
    // The length given is kHeaderRequestBytes, so the size check in PostHeaderAndWords also
    // governs this post.
    return PostHeaderAndWords(kReqMJ229500, kHeaderRequestBytes, kind, 0);
}

BOOL CMJRequester::Post229505() { return PostHeaderOnly(kReqMJ229505); }
