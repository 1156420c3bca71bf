// CMainRequester: this game's requester: the Mahjong requests plus the
// variant's own (韶 and 摊, the pass of the 摊风 phase) and the quit request
// with its answer.
#pragma once
#include "shell/mahjong/mj_game_requester.h"

constexpr uint32_t kReqShao = 229565;
constexpr uint32_t kReqTan = 229570;
constexpr uint32_t kReqTanTiles = 229571;
constexpr uint32_t kReqQuit = 400006;
constexpr uint32_t kReqQuitAnswer = 400007;

constexpr uint32_t kEchoShao = 229565;

constexpr size_t kRequestHeaderChairOffset = 12;
constexpr size_t kQuitRequestBytes = 80;
constexpr size_t kQuitReasonOffset = 16;
constexpr size_t kQuitReasonMaxBytes = 63;  // and its NUL
constexpr size_t kQuitAnswerBytes = 40;

class CMainRequester : public CMJRequester {
public:
    explicit CMainRequester(GameRequesterHost* host = nullptr);
    ~CMainRequester() override;

    void GetErrorText(CString* text, uint32_t code) override;
    int GetRequestTimeout(uint32_t id) override;
    void StoreGameState(const uint8_t* bytes, int length) override;

    BOOL SendQuitRequest(const char* reason);
    BOOL SendQuitAnswer(int32_t userId, BOOL agree);
    // False when the request failed (*code untouched); else *code is the
    // reply code and the result true exactly for success.
    BOOL SendShao(CString* text, uint32_t* code, const uint8_t* body);
    BOOL Send229571(CString* text, uint32_t* code, const uint8_t* body);
    // As SendShao; after the reply the scene's 摊 flag is cleared.
    BOOL SendTan(CString* text, uint32_t* code, const uint8_t* body);
    // False without sending while I only look on.
    BOOL SendTanFengPass();
    BOOL SendTanFengPassFor(int32_t chair);

private:
    // *answered: a reply came (whatever its code).
    BOOL SendCoded(CString* text, uint32_t id, size_t length, uint32_t echoId, uint32_t* code,
                   const uint8_t* body, bool* answered = nullptr);
};
