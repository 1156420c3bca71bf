/*
 * Builds and sends this game's own requests on top of CMJRequester: the quit request and its
 * answer, 韶, 摊 and its tiles, and the 摊风 pass. The three coded sends share SendCoded. SendCoded
 * runs one Exchange and turns the reply code into the result. The virtual overrides only pass
 * through to CMJRequester.
 */
#include "shell/final/main_requester.h"

#include <cstring>

#include "net/packet_codec.h"
#include "shell/framework/table_game_services.h"

CMainRequester::CMainRequester(GameRequesterHost* host) : CMJRequester(host) {}

CMainRequester::~CMainRequester() = default;

void CMainRequester::GetErrorText(CString* text, uint32_t code) { CMJRequester::GetErrorText(text, code); }

int CMainRequester::GetRequestTimeout(uint32_t id) { return CMJRequester::GetRequestTimeout(id); }

void CMainRequester::StoreGameState(const uint8_t* bytes, int length) {
    CMJRequester::StoreGameState(bytes, length);
}

BOOL CMainRequester::SendQuitRequest(const char* reason) {
    uint8_t body[kQuitRequestBytes] = {};
    WriteRequestHeader(body);
    // The body is zero-filled, so a reason of up to 63 bytes at offset 16 always ends before byte
    // 79, which stays NUL. A null reason leaves the field empty.
    if (reason) std::memcpy(body + kQuitReasonOffset, reason, strnlen(reason, kQuitReasonMaxBytes));
    return PostBody(kReqQuit, body, sizeof body);
}

BOOL CMainRequester::SendQuitAnswer(int32_t userId, BOOL agree) {
    // agree goes on the wire as the word 1 or 0.
    return PostHeaderAndWords(kReqQuitAnswer, kQuitAnswerBytes, userId, agree ? 1 : 0);
}

BOOL CMainRequester::SendCoded(CString* text, uint32_t id, size_t length, uint32_t echoId, uint32_t* code,
                               const uint8_t* body, bool* answered) {
    // got starts as kReplyNoCode, so no code is reported from a failed Exchange; on failure *code
    // is left untouched.
    uint32_t got = kReplyNoCode;
    bool ok = Exchange(text, id, body, length, TRUE, echoId, &got) != FALSE;
    if (answered) *answered = ok;
    if (!ok) return FALSE;
    if (code) *code = got;
    // A reply with any code but kReplySuccess yields FALSE, yet *answered is true and *code holds
    // that code.
    return got == kReplySuccess;
}

BOOL CMainRequester::SendShao(CString* text, uint32_t* code, const uint8_t* body) {
    return SendCoded(text, kReqShao, kBody229565, kEchoShao, code, body);
}

BOOL CMainRequester::Send229571(CString* text, uint32_t* code, const uint8_t* body) {
    return SendCoded(text, kReqTanTiles, kBody229571, 0, code, body);
}

BOOL CMainRequester::SendTan(CString* text, uint32_t* code, const uint8_t* body) {
    bool answered = false;
    BOOL ok = SendCoded(text, kReqTan, kBody229570, 0, code, body, &answered);
    // The 摊 flag is cleared whenever a reply arrived, even one with an error code, but not when
    // the exchange itself failed.
    if (answered) {
        if (TableSceneServices* scene = GetScene()) scene->SetTanFlag(false);
    }
    return ok;
}

BOOL CMainRequester::SendTanFengPass() {
    GameRequesterHost* host = GetHost();
    // Without a host, chair 0 is passed, but SendTanFengPassFor then refuses anyway.
    return SendTanFengPassFor(host ? host->GetMyChair() : 0);
}

BOOL CMainRequester::SendTanFengPassFor(int32_t chair) {
    GameRequesterHost* host = GetHost();
    // Lookers and a missing host send nothing and get FALSE.
    if (!host || host->IsLooker()) return FALSE;
    uint8_t body[kBody221070] = {};
    WriteRequestHeader(body);
    // Written after WriteRequestHeader, so the header step cannot overwrite the chair.
    WriteU32Le(body + kRequestHeaderChairOffset, uint32_t(chair));
    return Exchange(nullptr, kReqTanFengPass, body, sizeof body, TRUE, 0, nullptr);
}
