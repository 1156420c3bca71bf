// CMJRequester: the Mahjong layer's requester. Adds the Mahjong game's
// requests (bodies built by the table scene) and turns a failed waiting game
// request on a live connection into the application's network recovery.
#pragma once
#include "shell/framework/game_requester.h"

class CMJGameApp;
class TableSceneServices;

// ---- request ids
constexpr uint32_t kReqAskLookCard = 221050;
constexpr uint32_t kReqAnswerLookCard = 221052;
constexpr uint32_t kReqTanFengPass = 221070;
constexpr uint32_t kReqDiscard = 221080;
constexpr uint32_t kReqMJ229000 = 229000;
constexpr uint32_t kReqMJ229005 = 229005;
constexpr uint32_t kReqMJ229010 = 229010;
constexpr uint32_t kReqMJ229015 = 229015;
constexpr uint32_t kReqMJ229020 = 229020;
constexpr uint32_t kReqMJ229025 = 229025;
constexpr uint32_t kReqMJ229030 = 229030;
constexpr uint32_t kReqMJ229060 = 229060;
constexpr uint32_t kReqMJ229080 = 229080;
constexpr uint32_t kReqMJ229405 = 229405;
constexpr uint32_t kReqMJ229500 = 229500;
constexpr uint32_t kReqMJ229505 = 229505;

// Ids above this one are game requests: their failure starts the recovery.
constexpr uint32_t kGameRequestIdFloor = 220000;

// ---- echo ids handed back to the scene with the sent body
constexpr uint32_t kEchoDiscard = 221170;
constexpr uint32_t kEcho229000 = 229160;
constexpr uint32_t kEcho229025 = 229185;
constexpr uint32_t kEcho229030 = 229190;
constexpr uint32_t kEcho229060 = 229210;
constexpr uint32_t kEcho229080 = 229080;

// The code a waiting request reports when the send failed without a time-out.
constexpr uint32_t kReplyNoCode = 0;

// Body and reply sizes the table game shares (engine/core/app_services.h), and:
constexpr size_t kAnswerLookCardBytes = 40;
constexpr size_t kRefusedWordOffset = 4;  // set to -1 on a 229101 refusal

class CMJRequester : public CGameRequester {
public:
    explicit CMJRequester(GameRequesterHost* host = nullptr);
    ~CMJRequester() override;

    BOOL SendRequest(CString* text, uint32_t id, int* length, const void* body, uint32_t* code,
                     uint8_t** reply, BOOL wait) override;
    int GetRequestTimeout(uint32_t id) override;

    virtual BOOL AskLookCard();
    virtual BOOL AnswerLookCard(int32_t userId, BOOL allow);
    virtual BOOL Post229005(CString* text, const uint8_t* body);
    // The reply code; 0 when the request failed.
    virtual uint32_t Send229080(CString* text, const uint8_t* body);
    virtual BOOL SendRequest64(CString* text, uint32_t id, const uint8_t* body, uint8_t* reply,
                               uint32_t* code);
    virtual BOOL Send229025(CString* text, uint32_t* code, const uint8_t* body);
    virtual BOOL Send229030(CString* text, const uint8_t* body, uint32_t* code);
    virtual BOOL Post229020(CString* text, const uint8_t* body);
    virtual BOOL Post229010(CString* text, const uint8_t* body);
    virtual BOOL Send229015(CString* text, const uint8_t* body, uint8_t* reply);
    virtual BOOL Send221080(CString* text, const uint8_t* body);
    virtual uint32_t Send221080GetCode(CString* text, const uint8_t* body);
    virtual BOOL Post221080(CString* text, const uint8_t* body);
    virtual BOOL Send229000(CString* text, const uint8_t* body, uint8_t* reply);
    virtual BOOL Post229000(CString* text, const uint8_t* body);
    virtual BOOL Send229060(CString* text, const uint8_t* body, uint8_t* reply);
    virtual BOOL Post229405();
    virtual BOOL Post229500(int32_t kind);
    virtual BOOL Post229505();

protected:
    // The application behind the host; null when the host is not one.
    CMJGameApp* GetMJApp();
    TableSceneServices* GetScene();
    // Empties *text, then sends. *replyCode gets the code (kReplyNoCode
    // when none came); out, when given, the first outBytes of a code-10
    // reply body (only the bytes the body has). Echoes the sent body to the
    // scene under echoId (0: none) once the send succeeded.
    BOOL Exchange(CString* text, uint32_t id, const uint8_t* body, size_t length, BOOL wait, uint32_t echoId,
                  uint32_t* replyCode, uint8_t* out = nullptr, size_t outBytes = 0);
    // A request of the RequestHeader and 16 zero bytes, not waiting.
    BOOL PostHeaderOnly(uint32_t id);
    // A two-word request after the RequestHeader, not waiting.
    BOOL PostHeaderAndWords(uint32_t id, size_t length, int32_t first, int32_t second);

private:
    // 104 + 4 x the body's tile count; 0 when the count is out of range.
    static size_t DiscardLength(const uint8_t* body);
    // Send229000 and Send229060: code 10 fills the reply, 229101 marks it.
    BOOL SendClaim(CString* text, uint32_t id, size_t length, uint32_t echoId, const uint8_t* body,
                   uint8_t* reply);
};
