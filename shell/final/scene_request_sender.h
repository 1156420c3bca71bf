// SceneRequestSender: the table scene's request sender (the engine's
// GameRequester), carried out by this game's requester. Bodies come from
// the scene; the requester adds nothing but the transport.
#pragma once
#include <winsock2.h>

#include "engine/core/app_services.h"

// Declared only, since this header uses nothing but the pointer.
class CMainRequester;

// Each override forwards to the same-named CMainRequester call. Those with err hand the
// requester's error text back to the scene.
class SceneRequestSender : public GameRequester {
public:
    // requester must be non-null and outlive the sender, because no call checks it.
    explicit SceneRequestSender(CMainRequester* requester) : requester_(requester) {}

    // Returns 1 when sent. With wait, the reply is copied into replyBody up to replyCapacity, and
    // *replySize gives the bytes copied.
    int SendRequest(std::string* err, int id, const void* body, uint32_t bodySize, int* replyCode,
                    void* replyBody, uint32_t replyCapacity, uint32_t* replySize, bool wait) override;
    int Send229080(std::string* err, const void* body) override;
    int Send229000(std::string* err, const void* body, void* reply) override;
    int Send229060(std::string* err, const void* body, void* reply) override;
    int Send229015(std::string* err, const void* body, void* reply) override;
    int Send229025(std::string* err, const void* body, int* code) override;
    int Send229030(std::string* err, const void* body, int* code) override;
    int SendRequest64(std::string* err, int id, const void* body, void* reply, int* code) override;
    // Returns the requester's code, or kReplySendFailed when the body's tile count does not fit
    // bodySize.
    int Send221080GetCode(std::string* err, const void* body, uint32_t bodySize) override;
    int Post221080(std::string* err, const void* body, uint32_t bodySize) override;
    int Post229000(std::string* err, const void* body) override;
    int Post229005(std::string* err, const void* body) override;
    int Post229010(std::string* err, const void* body) override;
    int Post229020(std::string* err, const void* body) override;
    int Post229500(int type) override;
    int AskLookCard() override;
    int SendReady() override;
    int SendShao(std::string* err, const void* body, int* code) override;
    int Send229571(std::string* err, const void* body, int* code) override;
    int SendTan(std::string* err, const void* body, int* code) override;
    int SendTanFengPass() override;
    int SendTanFengPassFor(int chair) override;

private:
    // Not owned: the sender never deletes it.
    CMainRequester* requester_;
};
